#ifndef TESTS_HEADLESS_RUN_H
#define TESTS_HEADLESS_RUN_H

// Runs be_app in the calling thread while a driver, in a thread of its own,
// acts as the user through the headless display.

#include <Application.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "Headless.h"

namespace headless = BPrivate::headless;


// Calls be_app->Run() and returns whether Run ended by itself once the
// driver had finished; if it did not within a few seconds, the application
// is told to quit so that the test fails instead of hanging.
inline bool
run_with_driver(const std::function<void()>& driver)
{
	std::atomic<bool> returned(false);
	std::atomic<bool> endedByItself(true);
	std::thread thread([&] {
		driver();
		auto deadline = std::chrono::steady_clock::now()
			+ std::chrono::seconds(5);
		while (!returned && std::chrono::steady_clock::now() < deadline)
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		if (!returned) {
			endedByItself = false;
			be_app->PostMessage(B_QUIT_REQUESTED);
		}
	});
	be_app->Run();
	returned = true;
	thread.join();
	return endedByItself;
}


inline const uint8*
frame_pixel(const headless::frame& frame, int32 x, int32 y)
{
	return frame.bits.data() + (size_t)y * frame.bytesPerRow + (size_t)x * 4;
}

#endif // TESTS_HEADLESS_RUN_H
