// The program's window on the headless display, driven through resizes:
// each one goes from the display to the window thread, lays out, renders
// the icon anew, draws the frame and hands it back to the display. The
// window is built as the program's, without B_OUTLINE_RESIZE for the single
// resizes so that the settle time stays out of the figure; the drags run
// with and without it.

#include <Application.h>
#include <Bitmap.h>
#include <GroupLayout.h>
#include <Window.h>

#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "ImageButton.h"
#include "Tools.h"
#include "MainApplication.h"
#include "Headless.h"

namespace headless = BPrivate::headless;


static BPrivate::display_window_id sWindow = -1;


// The program's window, with flags of the bench's choice.
class BenchWindow : public BWindow {
public:
	BenchWindow(BRect frame, uint32 flags)
		: BWindow(frame, "bench", B_DOCUMENT_WINDOW,
			flags | B_ASYNCHRONOUS_CONTROLS | B_AUTO_UPDATE_SIZE_LIMITS)
	{
		ImageButton* button = new ImageButton("next", 0.0, NULL, "im_button",
			B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_FRAME_EVENTS
				| B_NAVIGABLE);
		BGroupLayout* layout = new BGroupLayout(B_VERTICAL, -2.0);
		SetLayout(layout);
		layout->Owner()->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		layout->AddView(button);
	}
};


static BPrivate::display_window_id
open_window(BRect frame, uint32 flags)
{
	std::vector<BPrivate::display_window_id> before = headless::Windows();
	(new BenchWindow(frame, flags))->Show();
	for (int i = 0; i < 10000; i++) {
		for (BPrivate::display_window_id id : headless::Windows()) {
			headless::window_state state;
			if (std::find(before.begin(), before.end(), id) == before.end()
				&& headless::GetWindowState(id, &state) && state.visible
				&& state.frames > 0)
				return id;
		}
		usleep(1000);
	}
	return -1;
}


static double
cpu_seconds()
{
	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
		+ (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}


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
	double cpuStart = cpu_seconds();
	for (auto _ : state) {
		int32 delta = (int32)(step++ & 1);
		if (!resize(width - delta, height - delta, &serial)) {
			state.SkipWithError("no frame");
			break;
		}
	}
	state.counters["pixels"] = (double)width * height;
	// The process's CPU time per resize, all threads: what a drag's
	// cpu_s compares with.
	state.counters["cpu_s"] = benchmark::Counter(cpu_seconds() - cpuStart,
		benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Resize)->Args({851, 601})->Args({4000, 4000})
	->Unit(benchmark::kMillisecond)->UseRealTime();


// The renderer's part of one resize: the icon loaded and rendered at the
// size the button asks for at that window size.
static void
BM_LoadBitmap(benchmark::State& state)
{
	int32 size = (int32)state.range(0);
	for (auto _ : state) {
		BBitmap* bitmap = LoadBitmap("next", size);
		benchmark::DoNotOptimize(bitmap);
		delete bitmap;
	}
}
BENCHMARK(BM_LoadBitmap)->Arg(600)->Arg(3999)->Unit(benchmark::kMillisecond)
	->UseRealTime();


// A user's drag: 50 sizes at the pace of pointer motion (one each 16 ms),
// from 3951 to 4000 pixels a side, then the wait for the last frame. Counts
// the frames rendered and the process's CPU time; the time runs from the
// first size to the last frame (the drag itself takes 800 ms of it).
static void
BM_Drag(benchmark::State& state)
{
	bool outline = state.range(0) != 0;
	BPrivate::display_window_id id = open_window(BRect(0, 0, 3949, 3949),
		outline ? B_OUTLINE_RESIZE : 0);
	if (id < 0) {
		state.SkipWithError("no window");
		return;
	}
	double renders = 0;
	double cpu = 0;
	for (auto _ : state) {
		headless::window_state window;
		headless::GetWindowState(id, &window);
		uint64 start = window.frames;
		double cpuStart = cpu_seconds();
		auto begin = std::chrono::steady_clock::now();
		for (int32 step = 1; step <= 50; step++) {
			headless::InjectResize(id, 3950 + step, 3950 + step);
			usleep(16000);
		}
		if (!headless::WaitForFrame(id, start, 4000, 4000, NULL, 60000)) {
			state.SkipWithError("no frame");
			break;
		}
		state.SetIterationTime(std::chrono::duration<double>(
			std::chrono::steady_clock::now() - begin).count());
		// Frames still under way, to see them all counted.
		usleep(300000);
		headless::GetWindowState(id, &window);
		renders += window.frames - start;
		cpu += cpu_seconds() - cpuStart;

		headless::InjectResize(id, 3950, 3950);
		headless::WaitForFrame(id, 0, 3950, 3950, NULL, 60000);
		usleep(300000);
	}
	state.counters["renders"] = benchmark::Counter(renders,
		benchmark::Counter::kAvgIterations);
	state.counters["cpu_s"] = benchmark::Counter(cpu,
		benchmark::Counter::kAvgIterations);
	headless::InjectClose(id);
	headless::WaitForWindowGone(id);
}
BENCHMARK(BM_Drag)->ArgName("outline")->Arg(0)->Arg(1)->Iterations(3)
	->Unit(benchmark::kMillisecond)->UseManualTime();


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
	BPrivate::display_window_id program;
	if (!headless::WaitForVisibleWindow(&program, 10000)
		|| (sWindow = open_window(BRect(50, 50, 900, 650), 0)) < 0) {
		fprintf(stderr, "window_bench: the window did not open\n");
		return 1;
	}

	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();

	headless::InjectClose(sWindow);
	headless::InjectClose(program);
	application.join();
	delete be_app;
	return 0;
}
