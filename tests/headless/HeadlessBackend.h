#ifndef TESTS_HEADLESS_BACKEND_H
#define TESTS_HEADLESS_BACKEND_H

// A display without a screen: windows are records in memory, frames are
// copied into them, and events come from the test API (Headless.h), queued
// to the loop thread like a real display's.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DisplayBackend.h"
#include "Headless.h"

namespace BPrivate {

class HeadlessBackend : public DisplayBackend {
public:
								HeadlessBackend();
	virtual						~HeadlessBackend();

	static	HeadlessBackend*	Instance();

	virtual	status_t			Init();
	virtual	void				RunLoop(DisplayLoopHandler* handler);
	virtual	void				WakeUp();
	virtual	void				QuitLoop();

	virtual	display_window_id	CreateWindow(const display_window_setup& setup,
									DisplayClient* client);
	virtual	void				ShowWindow(display_window_id id);
	virtual	void				HideWindow(display_window_id id);
	virtual	void				SetWindowSizeLimits(display_window_id id,
									int32 minWidth, int32 minHeight,
									int32 maxWidth, int32 maxHeight);
	virtual	void				SetWindowSize(display_window_id id,
									int32 width, int32 height);
	virtual	void				PresentFrame(display_window_id id,
									const uint8* bits, int32 width,
									int32 height, int32 bytesPerRow);
	virtual	void				PresentFrameBuffer(display_window_id id,
									std::vector<uint8>& buffer, int32 width,
									int32 height, int32 bytesPerRow);
	virtual	void				DestroyWindow(display_window_id id);

	// test side
			std::vector<display_window_id> Windows();
			bool				GetState(display_window_id id,
									headless::window_state* state);
			bool				WaitForVisible(display_window_id* id,
									int timeoutMs);
			bool				WaitForGone(display_window_id id,
									int timeoutMs);
			void				Resize(display_window_id id, int32 width,
									int32 height, int32* appliedWidth,
									int32* appliedHeight);
			void				Move(display_window_id id, int32 left,
									int32 top);
			void				Mouse(display_window_id id, int kind,
									int32 x, int32 y, uint32 buttons);
			void				Close(display_window_id id);
			void				Focus(display_window_id id, bool focused);
			void				Key(display_window_id id, bool down,
									const display_key& key);
			bool				WaitForFrame(display_window_id id,
									uint64 afterSerial, int32 width,
									int32 height, headless::frame* result,
									int timeoutMs);
			void				Flush();
			bool				Capture(display_window_id id,
									headless::frame* result);

			enum {
				kResized,
				kMoved,
				kMouseDown,
				kMouseUp,
				kMouseMoved,
				kCloseRequested,
				kFocusChanged,
				kKeyDown,
				kKeyUp
			};

private:
			struct Window {
				headless::window_state state;
				DisplayClient*	client;
				headless::frame	frame;
				// an outline resize waiting for the drag to settle
				bool			resizePending = false;
				std::chrono::steady_clock::time_point settleAt;
			};
			struct Event {
				int				kind;
				display_window_id id;
				int32			a;
				int32			b;
				uint32			c;
				display_key		key = {};
			};

			void				_Queue(const Event& event);
			// Queues the resizes whose drag has settled; returns when the
			// next one is due (max() when none is).
			std::chrono::steady_clock::time_point _QueueSettled();
			bool				_OnLoopThread() const;

			std::mutex			fLock;
			std::condition_variable fLoopCondition;
			std::condition_variable fStateCondition;
			std::map<display_window_id, Window> fWindows;
			std::deque<Event>	fEvents;
			display_window_id	fNextId;
			bool				fWakePending;
			bool				fQuit;
			bool				fInLoop;
			std::thread::id		fLoopThread;
			// the window whose client a callback is running for, or -1
			display_window_id	fDispatching;
};

}	// namespace BPrivate

#endif // TESTS_HEADLESS_BACKEND_H
