// wmclose: closes a window the way a user does, by sending it
// WM_DELETE_WINDOW (xdotool's windowclose destroys it instead, which no
// program sees as a close).
//
//   wmclose [-p pid] [-t seconds] title
//
// Waits up to the given time (default 10 s) for a mapped window with that
// title (and owner pid), then asks it to close. Exit status 0 when the
// request went out, 1 when no such window showed up, 2 on bad usage or
// when the display cannot be opened.

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "XHarness.h"

static int
usage()
{
	fprintf(stderr, "usage: wmclose [-p pid] [-t seconds] title\n");
	return 2;
}


int
main(int argc, char** argv)
{
	pid_t pid = 0;
	double seconds = 10.0;
	int option;
	while ((option = getopt(argc, argv, "p:t:")) != -1) {
		switch (option) {
			case 'p':
				pid = atoi(optarg);
				break;
			case 't':
				seconds = atof(optarg);
				break;
			default:
				return usage();
		}
	}
	if (optind != argc - 1)
		return usage();
	const char* title = argv[optind];

	const char* display = getenv("DISPLAY");
	xharness::XClient client;
	if (display == NULL || !client.Open(display)) {
		fprintf(stderr, "wmclose: cannot open display %s\n",
			display != NULL ? display : "(DISPLAY is not set)");
		return 2;
	}

	Window window = None;
	xharness::WaitFor([&]() {
		window = client.FindWindow(title, pid);
		return window != None;
	}, seconds);
	if (window == None) {
		fprintf(stderr, "wmclose: no window titled \"%s\"\n", title);
		return 1;
	}
	if (!client.SendDeleteWindow(window)) {
		fprintf(stderr, "wmclose: cannot send WM_DELETE_WINDOW to 0x%lx\n",
			(unsigned long)window);
		return 1;
	}
	return 0;
}
