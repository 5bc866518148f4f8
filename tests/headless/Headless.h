#ifndef TESTS_HEADLESS_H
#define TESTS_HEADLESS_H

// The headless display for tests: windows live on a virtual screen in
// memory, input is injected, and the frames the windows hand over can be
// read back. Every function may be called from any thread; injected events
// reach the windows through the display loop like real ones.

#include <string>
#include <vector>

#include <SupportDefs.h>

#include "DisplayBackend.h"

namespace BPrivate {
namespace headless {

// Use the headless display in this process. Call before anything opens a
// window.
void Select();

struct window_state {
	display_window_id	id;
	std::string			title;
	int32				left;
	int32				top;
	int32				width;
	int32				height;
	bool				visible;
	uint32				flags;
	int32				minWidth;
	int32				minHeight;
	int32				maxWidth;
	int32				maxHeight;
	uint64				frames;		// frames presented so far
};

struct frame {
	std::vector<uint8>	bits;		// B,G,R,A, top row first
	int32				width = 0;
	int32				height = 0;
	int32				bytesPerRow = 0;
	uint64				serial = 0;	// how many frames the window had then
};

// The windows that exist now, oldest first.
std::vector<display_window_id> Windows();
bool GetWindowState(display_window_id id, window_state* state);
// Waits until a window is visible; it is the newest visible one.
bool WaitForVisibleWindow(display_window_id* id, int timeoutMs = 5000);
// Waits until the window no longer exists.
bool WaitForWindowGone(display_window_id id, int timeoutMs = 5000);

// The user's actions. A resize keeps within the window's size limits, as a
// window manager would, and reports the size it applied. A window with
// DISPLAY_WINDOW_OUTLINE_RESIZE hears of resizes once they have settled
// (kDisplaySettleTime after the last).
void InjectResize(display_window_id id, int32 width, int32 height,
	int32* appliedWidth = NULL, int32* appliedHeight = NULL);
void InjectMove(display_window_id id, int32 left, int32 top);
void InjectMouseDown(display_window_id id, int32 x, int32 y,
	uint32 buttons = DISPLAY_PRIMARY_BUTTON);
void InjectMouseUp(display_window_id id, int32 x, int32 y,
	uint32 buttons = 0);
void InjectMouseMoved(display_window_id id, int32 x, int32 y,
	uint32 buttons = 0);
void InjectClose(display_window_id id);
void InjectFocus(display_window_id id, bool focused);
// bytes: what the key types, UTF-8 (B_TAB, B_SPACE, "a", ...).
void InjectKeyDown(display_window_id id, uint32 key, uint32 modifiers,
	const char* bytes, bool repeat = false);
void InjectKeyUp(display_window_id id, uint32 key, uint32 modifiers,
	const char* bytes);

// Waits until every injected event has been handed to its window; a resize
// still settling is not waited for.
void Flush();

// Waits for a frame presented after the one numbered afterSerial, of the
// given size (any size for -1).
bool WaitForFrame(display_window_id id, uint64 afterSerial, int32 width,
	int32 height, frame* result, int timeoutMs = 5000);
// The last frame presented; false when there is none.
bool CaptureFrame(display_window_id id, frame* result);

}	// namespace headless
}	// namespace BPrivate

#endif // TESTS_HEADLESS_H
