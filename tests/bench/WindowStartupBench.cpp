// From exec to the first frame on the screen: Tolm started on a private
// Xvfb (no window manager) ten times, the screen watched at two points of
// its content area until the button's face shows. Prints each run, the
// median and the spread. With --steps, one more run under strace shows
// when each step of the start began (strace's own cost included).
//
//	window_startup_bench [--steps] [path/to/Tolm] [runs]

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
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

// The first line of the trace that holds each marker, as milliseconds
// after the exec.
void
print_steps(const std::string& log)
{
	const struct {
		const char*	marker;
		const char*	step;
	} kSteps[] = {
		{ "execve(", "exec" },
		{ "libSDL2", "shared libraries loading" },
		{ "libdbus", "libdbus loaded (SDL's D-Bus)" },
		{ "dbus-launch", "D-Bus helper forked" },
		{ "X11-unix", "X server connected" },
		{ "/Compose", "compose table read" },
		{ "clone3(", "window thread started" },
		{ "shmat(", "first frame on its way to X" },
	};
	std::ifstream file(log);
	std::vector<std::string> lines;
	for (std::string line; std::getline(file, line);)
		lines.push_back(line);

	double start = -1;
	for (const auto& step : kSteps) {
		for (const std::string& line : lines) {
			if (line.find(step.marker) == std::string::npos)
				continue;
			// "[pid N] seconds.micros call(...)" or "N seconds.micros ..."
			size_t dot = line.find('.');
			size_t begin = line.rfind(' ', dot);
			double time = atof(line.c_str()
				+ (begin == std::string::npos ? 0 : begin + 1));
			if (start < 0)
				start = time;
			printf("  %7.1f ms  %s\n", (time - start) * 1000, step.step);
			break;
		}
	}
}

}	// namespace


int
main(int argc, char** argv)
{
	bool steps = argc > 1 && strcmp(argv[1], "--steps") == 0;
	if (steps) {
		argc--;
		argv++;
	}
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
	if (!steps)
		return 0;

	char log[] = "/tmp/window-startup-XXXXXX";
	int fd = mkstemp(log);
	if (fd < 0)
		return 1;
	close(fd);
	ChildProcess traced;
	if (!traced.Start({ "strace", "-f", "--seccomp-bpf", "-ttt", "-o", log,
			"-e", "trace=execve,openat,connect,clone3,shmat", binary },
			{ "DISPLAY=" + server.Name(), "WAYLAND_DISPLAY",
				"TOLM_DISPLAY" })) {
		fprintf(stderr, "window_startup_bench: cannot run strace\n");
		return 1;
	}
	WaitFor([&]() {
		Image image;
		return x.Capture(points[0], image) && is_face(image.At(0, 0));
	}, 10.0);
	usleep(200000);
	traced.Stop();
	printf("steps, one run under strace:\n");
	print_steps(log);
	unlink(log);
	return 0;
}
