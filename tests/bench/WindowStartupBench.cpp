// From exec to the first frame on the screen: Tolm started on a private
// Xvfb (no window manager) ten times, the screen watched at two points of
// its content area until the button's face shows. Prints each run, the
// median and the spread.
//
//	window_startup_bench [path/to/Tolm] [runs]

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "XHarness.h"

using namespace xharness;

namespace {

double
now()
{
	timespec time;
	clock_gettime(CLOCK_MONOTONIC, &time);
	return time.tv_sec + time.tv_nsec / 1e9;
}


// A grey of the button's face, not the server's backdrop.
bool
is_face(uint32_t pixel)
{
	int red = pixel >> 16 & 0xff;
	int green = pixel >> 8 & 0xff;
	int blue = pixel & 0xff;
	return red == green && green == blue && red > 150 && red < 250;
}

}	// namespace


int
main(int argc, char** argv)
{
	std::string binary = argc > 1 ? argv[1] : TOLM_BINARY;
	int runs = argc > 2 ? atoi(argv[2]) : 10;

	Xvfb server;
	XClient x;
	if (!server.Start() || !x.Open(server.Name())) {
		fprintf(stderr, "window_startup_bench: cannot start Xvfb\n");
		return 1;
	}

	// The content area opens at (50, 50): a point near its left edge and
	// one near its bottom, both on the face beside the icon.
	const Geometry points[] = { { 60, 345, 1, 1 }, { 475, 640, 1, 1 } };

	std::vector<double> times;
	for (int run = 0; run < runs; run++) {
		ChildProcess program;
		double start = now();
		if (!program.Start({ binary }, { "DISPLAY=" + server.Name(),
				"WAYLAND_DISPLAY", "TOLM_DISPLAY" })) {
			fprintf(stderr, "window_startup_bench: cannot start %s\n",
				binary.c_str());
			return 1;
		}
		bool shown = false;
		while (now() - start < 10.0 && !shown) {
			shown = true;
			for (const Geometry& point : points) {
				Image image;
				if (!x.Capture(point, image) || !is_face(image.At(0, 0)))
					shown = false;
			}
		}
		double elapsed = now() - start;
		program.Stop();
		if (!shown) {
			fprintf(stderr, "window_startup_bench: no frame within 10 s\n");
			return 1;
		}
		times.push_back(elapsed * 1000);
		printf("run %2d: %6.1f ms\n", run + 1, elapsed * 1000);
		// The next start finds the screen as the first did.
		WaitFor([&]() {
			Image image;
			return x.Capture(points[0], image) && !is_face(image.At(0, 0));
		}, 5.0);
	}

	std::sort(times.begin(), times.end());
	double median = times.size() % 2 != 0 ? times[times.size() / 2]
		: (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
	printf("exec to first frame: median %.1f ms, min %.1f ms, max %.1f ms "
		"(%zu runs)\n", median, times.front(), times.back(), times.size());
	return 0;
}
