// Tolm on a private Xvfb (no window manager), as the desktop drives it:
//
// - memory: resident size at the start, after a stay at a large size, and
//   back at the start's size, for a 4K screen's maximise, 4000 x 4000 and
//   12000 x 12000 (above the window's limits); the goal back at the start
//   is at most 1.5 x the start + 8 MB.
// - drag: the CPU time of one outline resize at 4000 x 4000, and of a drag
//   of 50 sizes from there at the pace of pointer motion (16 ms apart),
//   which renders once; the goal is at most 3 x one resize.
//
//	window_desktop_bench [path/to/Tolm]

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "XHarness.h"

using namespace xharness;

namespace {

long
resident_kilobytes(pid_t pid)
{
	std::string path = "/proc/" + std::to_string(pid) + "/status";
	FILE* status = fopen(path.c_str(), "r");
	if (status == NULL)
		return -1;
	char line[256];
	long kilobytes = -1;
	while (fgets(line, sizeof(line), status) != NULL) {
		if (strncmp(line, "VmRSS:", 6) == 0) {
			kilobytes = strtol(line + 6, NULL, 10);
			break;
		}
	}
	fclose(status);
	return kilobytes;
}


// User and system time of the process and all its threads, in seconds.
double
cpu_seconds(pid_t pid)
{
	std::string path = "/proc/" + std::to_string(pid) + "/stat";
	FILE* stat = fopen(path.c_str(), "r");
	if (stat == NULL)
		return -1;
	char text[1024];
	size_t length = fread(text, 1, sizeof(text) - 1, stat);
	fclose(stat);
	text[length] = '\0';
	// Fields after the command's closing parenthesis: utime is the 14th
	// field of the line, stime the 15th.
	const char* field = strrchr(text, ')');
	if (field == NULL)
		return -1;
	unsigned long utime = 0;
	unsigned long stime = 0;
	if (sscanf(field + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
			&utime, &stime) != 2)
		return -1;
	return (double)(utime + stime) / sysconf(_SC_CLK_TCK);
}


// Resizes and waits until the size has been taken and the process has
// done its work for it: its CPU time and its memory have held for 300 ms.
// (The screen shows only the top-left of the larger sizes.)
bool
resize_and_settle(XClient& x, Window window, pid_t pid, int width,
	int height)
{
	XResizeWindow(x.Connection(), window, width, height);
	XSync(x.Connection(), False);
	bool sized = WaitFor([&]() {
		Geometry geometry;
		return x.GetGeometry(window, geometry) && geometry.width <= width
			&& geometry.height <= height
			&& (geometry.width != 851 || width == 851);
	}, 60.0);
	double cpu = -1;
	long memory = -1;
	int held = 0;
	for (int i = 0; i < 600 && held < 3; i++) {
		usleep(100000);
		double nowCpu = cpu_seconds(pid);
		long nowMemory = resident_kilobytes(pid);
		held = nowCpu == cpu && nowMemory == memory ? held + 1 : 0;
		cpu = nowCpu;
		memory = nowMemory;
	}
	return sized && held == 3;
}

}	// namespace


int
main(int argc, char** argv)
{
	std::string binary = argc > 1 ? argv[1] : TOLM_BINARY;

	Xvfb server;
	XClient x;
	if (!server.Start() || !x.Open(server.Name())) {
		fprintf(stderr, "window_desktop_bench: cannot start Xvfb\n");
		return 1;
	}

	const struct {
		const char*	name;
		int			width;
		int			height;
	} kSizes[] = {
		{ "4K maximise", 3840, 2160 },
		{ "4000 x 4000", 4000, 4000 },
		{ "12000 x 12000", 12000, 12000 },
	};

	bool allMet = true;
	printf("memory (resident, MB): start / large / back, goal back <= "
		"1.5 x start + 8\n");
	for (const auto& size : kSizes) {
		ChildProcess program;
		if (!program.Start({ binary }, { "DISPLAY=" + server.Name(),
				"WAYLAND_DISPLAY", "TOLM_DISPLAY" })) {
			fprintf(stderr, "window_desktop_bench: cannot start %s\n",
				binary.c_str());
			return 1;
		}
		Window window = None;
		WaitFor([&]() {
			window = x.FindWindow("test", program.Pid());
			return window != None;
		});
		if (window == None
			|| !resize_and_settle(x, window, program.Pid(), 851, 601)) {
			fprintf(stderr, "window_desktop_bench: no window\n");
			return 1;
		}
		long start = resident_kilobytes(program.Pid());
		bool large = resize_and_settle(x, window, program.Pid(), size.width,
			size.height);
		long atLarge = resident_kilobytes(program.Pid());
		bool back = resize_and_settle(x, window, program.Pid(), 851, 601);
		long after = resident_kilobytes(program.Pid());
		double goal = 1.5 * start / 1024 + 8;
		bool met = large && back && after / 1024.0 <= goal;
		allMet = allMet && met;
		printf("  %-14s %6.1f / %6.1f / %6.1f  (goal %.1f)%s\n", size.name,
			start / 1024.0, atLarge / 1024.0, after / 1024.0, goal,
			met ? "" : "  NOT MET");
		program.Stop();
	}

	// The drag: one resize first, then 50 sizes at the pace of a hand.
	ChildProcess program;
	if (!program.Start({ binary }, { "DISPLAY=" + server.Name(),
			"WAYLAND_DISPLAY", "TOLM_DISPLAY" })) {
		return 1;
	}
	Window window = None;
	WaitFor([&]() {
		window = x.FindWindow("test", program.Pid());
		return window != None;
	});
	if (window == None
		|| !resize_and_settle(x, window, program.Pid(), 3950, 3950)) {
		fprintf(stderr, "window_desktop_bench: no window\n");
		return 1;
	}
	const int kRuns = 3;
	double resize = 0;
	double drag = 0;
	for (int run = 0; run < kRuns; run++) {
		double before = cpu_seconds(program.Pid());
		resize_and_settle(x, window, program.Pid(), 4000, 4000);
		resize += cpu_seconds(program.Pid()) - before;
		resize_and_settle(x, window, program.Pid(), 3950, 3950);

		before = cpu_seconds(program.Pid());
		for (int step = 1; step <= 50; step++) {
			XResizeWindow(x.Connection(), window, 3950 + step, 3950 + step);
			XSync(x.Connection(), False);
			usleep(16000);
		}
		resize_and_settle(x, window, program.Pid(), 4000, 4000);
		drag += cpu_seconds(program.Pid()) - before;
		resize_and_settle(x, window, program.Pid(), 3950, 3950);
	}
	resize /= kRuns;
	drag /= kRuns;
	bool dragMet = drag <= 3 * resize;
	allMet = allMet && dragMet;
	printf("outline drag at 4000 x 4000 (CPU, mean of %d): one resize "
		"%.0f ms, 50-size drag %.0f ms = %.1f x (goal <= 3 x)%s\n", kRuns,
		resize * 1000, drag * 1000, drag / resize, dragMet ? "" : "  NOT MET");
	program.Stop();
	return allMet ? 0 : 1;
}
