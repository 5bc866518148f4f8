// The SDL backend on a private Xvfb: what one frame costs from the window
// thread's PresentFrame until the loop has put it on the screen. The loop
// handles its events in order, so a WakeUp posted after the frame is
// answered only once the frame is shown.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "DisplayBackend.h"
#include "XHarness.h"

using namespace BPrivate;

namespace {

class Client : public DisplayClient {
public:
	void DisplayResized(int32, int32) override {}
	void DisplayMoved(int32, int32) override {}
	void DisplayMouseDown(int32, int32, uint32) override {}
	void DisplayMouseUp(int32, int32, uint32) override {}
	void DisplayMouseMoved(int32, int32, uint32) override {}
	void DisplayCloseRequested() override {}
	void DisplayFocusChanged(bool) override {}
};


class Handler : public DisplayLoopHandler {
public:
	void DisplayWakeUp() override
	{
		std::lock_guard<std::mutex> lock(fLock);
		fWakeUps++;
		fCondition.notify_all();
	}

	void DisplayQuitRequested() override {}

	uint64_t WakeUps()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fWakeUps;
	}

	void WaitPast(uint64_t count)
	{
		std::unique_lock<std::mutex> lock(fLock);
		fCondition.wait(lock, [&]() { return fWakeUps > count; });
	}

private:
	std::mutex				fLock;
	std::condition_variable	fCondition;
	uint64_t				fWakeUps = 0;
};


DisplayBackend* sBackend;
Handler sHandler;
Client sClient;


void
BM_FrameToScreen(benchmark::State& state)
{
	int32 width = state.range(0);
	int32 height = state.range(1);

	display_window_setup setup = {};
	setup.title = "bench";
	setup.left = 0;
	setup.top = 0;
	setup.width = width;
	setup.height = height;
	setup.minWidth = 1;
	setup.minHeight = 1;
	setup.maxWidth = 10000;
	setup.maxHeight = 10000;
	display_window_id id = sBackend->CreateWindow(setup, &sClient);
	sBackend->ShowWindow(id);

	std::vector<uint8> frame((size_t)width * height * 4);
	uint8 shade = 0;
	for (auto _ : state) {
		memset(frame.data(), shade++, frame.size());
		uint64_t seen = sHandler.WakeUps();
		sBackend->PresentFrame(id, frame.data(), width, height, width * 4);
		sBackend->WakeUp();
		sHandler.WaitPast(seen);
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)frame.size());
	sBackend->DestroyWindow(id);
}
BENCHMARK(BM_FrameToScreen)
	->Args({ 851, 601 })
	->Args({ 1200, 400 })
	->Args({ 1600, 1200 })
	->Unit(benchmark::kMicrosecond)
	->UseRealTime();

}	// namespace


// The loop owns the main thread, so the benchmarks run beside it.
int
main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);

	xharness::Xvfb server;
	if (!server.Start(1600, 1200)) {
		fprintf(stderr, "display_bench: cannot start Xvfb\n");
		return 1;
	}
	setenv("DISPLAY", server.Name().c_str(), 1);
	unsetenv("WAYLAND_DISPLAY");

	std::unique_ptr<DisplayBackend> backend(CreateSdlBackend());
	if (backend->Init() != B_OK)
		return 1;
	sBackend = backend.get();

	std::thread runner([&]() {
		benchmark::RunSpecifiedBenchmarks();
		sBackend->QuitLoop();
	});
	sBackend->RunLoop(&sHandler);
	runner.join();
	benchmark::Shutdown();
	return 0;
}
