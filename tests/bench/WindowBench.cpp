// The program's window on the headless display, driven through resizes:
// each one goes from the display to the window thread, lays out, renders
// the icon anew, draws the frame and hands it back to the display.

#include <Application.h>

#include <stdio.h>
#include <string.h>

#include <thread>

#include <benchmark/benchmark.h>

#include "MainApplication.h"
#include "display/Headless.h"

namespace headless = BPrivate::headless;


static BPrivate::display_window_id sWindow = -1;


static long
resident_kilobytes()
{
	FILE* status = fopen("/proc/self/status", "r");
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


// One resize, waited for until its frame has been handed over.
static bool
resize(int32 width, int32 height, uint64* serial)
{
	headless::InjectResize(sWindow, width, height);
	if (!headless::WaitForFrame(sWindow, *serial, width, height, NULL, 60000))
		return false;
	headless::window_state state;
	headless::GetWindowState(sWindow, &state);
	*serial = state.frames;
	return true;
}


// Alternates between the size and one pixel less, so every resize counts.
static void
BM_Resize(benchmark::State& state)
{
	int32 width = (int32)state.range(0);
	int32 height = (int32)state.range(1);
	headless::window_state window;
	headless::GetWindowState(sWindow, &window);
	uint64 serial = window.frames;
	int64 step = 0;
	for (auto _ : state) {
		int32 delta = (int32)(step++ & 1);
		if (!resize(width - delta, height - delta, &serial)) {
			state.SkipWithError("no frame");
			break;
		}
	}
	state.counters["pixels"] = (double)width * height;
}
BENCHMARK(BM_Resize)->Args({851, 601})->Args({4000, 4000})
	->Unit(benchmark::kMillisecond)->UseRealTime();


// Resident memory after 100 resizes and after 10,000: the road keeps no
// bitmap, frame or message it does not need.
static void
BM_ResidentMemory(benchmark::State& state)
{
	const int32 sizes[][2] = {{851, 601}, {700, 500}, {600, 800},
		{1024, 768}};
	headless::window_state window;
	headless::GetWindowState(sWindow, &window);
	uint64 serial = window.frames;
	for (auto _ : state) {
		long after100 = 0;
		for (int32 i = 1; i <= 10000; i++) {
			const int32* size = sizes[i % 4];
			if (!resize(size[0], size[1], &serial)) {
				state.SkipWithError("no frame");
				return;
			}
			if (i == 100)
				after100 = resident_kilobytes();
		}
		long after10000 = resident_kilobytes();
		state.counters["rss_after_100_kB"] = after100;
		state.counters["rss_after_10000_kB"] = after10000;
		state.counters["growth_kB"] = after10000 - after100;
	}
}
BENCHMARK(BM_ResidentMemory)->Iterations(1)->Unit(benchmark::kSecond)
	->UseRealTime();


int
main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;

	headless::Select();
	new MainApplication();
	std::thread application([] { be_app->Run(); });
	if (!headless::WaitForVisibleWindow(&sWindow, 10000)) {
		fprintf(stderr, "window_bench: the window did not open\n");
		return 1;
	}

	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();

	headless::InjectClose(sWindow);
	application.join();
	delete be_app;
	return 0;
}
