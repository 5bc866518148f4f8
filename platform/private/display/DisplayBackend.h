#ifndef _DISPLAY_BACKEND_H
#define _DISPLAY_BACKEND_H

// The boundary between the kits and whatever shows their windows. One
// backend serves the whole process; it is chosen once, on first use: the
// one set before (tests set a headless one of their own), SDL otherwise.
//
// Threads. The thread that calls RunLoop (the application's thread, inside
// BApplication::Run) owns the backend's event loop. Every window operation
// below may be called from any thread; a backend that must make its window
// system calls on the loop thread (SDL) queues the call and wakes the loop.
// Every callback (DisplayClient, DisplayLoopHandler) runs on the loop
// thread, one at a time. Callbacks must not block on window locks: the kits
// only post messages from them.
//
// Units. Sizes, positions and coordinates are whole pixels: a content area
// of width w spans w pixels (the toolkit's measure of the same area is
// w - 1). Mouse positions are in content coordinates, (0, 0) being the
// content area's top-left pixel.
//
// Frames are rows of B,G,R,A bytes (B_RGBA32 in memory, straight alpha),
// top row first, at the given stride.

#include <vector>

#include <SupportDefs.h>

namespace BPrivate {

typedef int32 display_window_id;

enum {
	DISPLAY_PRIMARY_BUTTON = 0x01,
	DISPLAY_SECONDARY_BUTTON = 0x02,
	DISPLAY_TERTIARY_BUTTON = 0x04
};

enum {
	// display_window_setup::flags
	DISPLAY_WINDOW_RESIZABLE = 0x01,
	// The user's resizing reaches the client once, when the drag ends (see
	// kDisplaySettleTime); meanwhile the last frame stays at the top left,
	// the rest shows the background, and a one-pixel outline marks the
	// new size.
	DISPLAY_WINDOW_OUTLINE_RESIZE = 0x02
};

// X11 does not say when a window manager's drag ends: a drag is taken as
// ended once the size has held this long with no pointer button down
// (where the backend can see the buttons). A hand on a mouse pauses for
// less than this between moves; a person hardly notices it after letting
// go.
const int32 kDisplaySettleTime = 100;	// milliseconds

// Keyboard modifiers in the platform's bits (B_SHIFT_KEY and the others of
// InterfaceDefs.h); the backends map the window system's keys onto them.
enum {
	DISPLAY_KEY_REPEAT = 0x01	// display_key::flags: held down, repeated
};

struct display_key {
	uint32				key;			// the platform's raw key code
	uint32				modifiers;		// B_*_KEY bits held
	uint32				flags;			// DISPLAY_KEY_*
	char				bytes[8];		// UTF-8, NUL-terminated; may be ""
};

struct display_window_setup {
	const char*			title;			// UTF-8; copied by CreateWindow
	int32				left;			// content area in screen pixels
	int32				top;
	int32				width;
	int32				height;
	uint32				flags;			// DISPLAY_WINDOW_*
	int32				minWidth;		// size limits of the content area
	int32				minHeight;
	int32				maxWidth;
	int32				maxHeight;
	uint8				background[3];	// red, green, blue: where no frame
										// covers the content area
};

// One size of a window's icon: size x size pixels, 0xAARRGGBB (straight
// alpha), rows top first.
struct display_icon {
	int32				size;
	const uint32*		pixels;
};

// One per window, implemented by the kits. Called on the loop thread only,
// never after DestroyWindow for its window has returned.
class DisplayClient {
public:
	virtual						~DisplayClient() {}

	// The user (or the window system) gave the content area a new size.
	// Several may come in a burst; the kits coalesce them.
	virtual	void				DisplayResized(int32 width, int32 height) = 0;
	// The content area's top-left corner moved to this screen position.
	virtual	void				DisplayMoved(int32 left, int32 top) = 0;
	// buttons: DISPLAY_*_BUTTON bits held after the change.
	virtual	void				DisplayMouseDown(int32 x, int32 y,
									uint32 buttons) = 0;
	virtual	void				DisplayMouseUp(int32 x, int32 y,
									uint32 buttons) = 0;
	virtual	void				DisplayMouseMoved(int32 x, int32 y,
									uint32 buttons) = 0;
	// The user asked to close the window. The backend does not close it:
	// the kits decide and call DestroyWindow.
	virtual	void				DisplayCloseRequested() = 0;
	virtual	void				DisplayFocusChanged(bool focused) = 0;
	// A key went down or up in the window, which has the keyboard focus.
	virtual	void				DisplayKeyDown(const display_key&) {}
	virtual	void				DisplayKeyUp(const display_key&) {}
};

// Implemented by the application object; called on the loop thread.
class DisplayLoopHandler {
public:
	virtual						~DisplayLoopHandler() {}

	// WakeUp was called: handle whatever was posted to the application.
	virtual	void				DisplayWakeUp() = 0;
	// The system asked the whole application to quit (SDL_QUIT, a signal).
	// Per-window closes come through DisplayClient instead.
	virtual	void				DisplayQuitRequested() = 0;
};

class DisplayBackend {
public:
	virtual						~DisplayBackend() {}

	// The process's backend, chosen and initialised on first call. When
	// initialisation fails the backend has written one line naming the
	// cause to stderr, and the process exits with status 1 at once.
	static	DisplayBackend*		Default();
	// Makes backend the one Default() chooses; false, and nothing changes,
	// once Default() has chosen. The backend stays for the process's life.
	static	bool				SetDefault(DisplayBackend* backend);

	// The name the desktop knows the program by (the name of its desktop
	// file), given to the windows of the backend Default() picks. The
	// application object sets it before any window shows.
	static	void				SetDefaultApplicationId(const char* id);

	// Before Init: the id this backend's windows carry.
	virtual	void				SetApplicationId(const char*) {}

	// Opens the connection to the display. B_OK or an error; on error one
	// line naming the cause has gone to stderr.
	virtual	status_t			Init() = 0;

	// Runs the event loop in the calling thread until QuitLoop. Each WakeUp
	// leads to at least one handler->DisplayWakeUp() after it (several
	// WakeUps may fold into one call).
	virtual	void				RunLoop(DisplayLoopHandler* handler) = 0;
	// Any thread; never blocks and takes no lock that a callback may hold.
	virtual	void				WakeUp() = 0;
	// Any thread: RunLoop returns once the callbacks under way are done.
	virtual	void				QuitLoop() = 0;

	// Window operations, any thread, in order per window. The id is valid
	// at once even where the window itself is made later on the loop
	// thread. A window starts hidden.
	virtual	display_window_id	CreateWindow(
									const display_window_setup& setup,
									DisplayClient* client) = 0;
	virtual	void				ShowWindow(display_window_id id) = 0;
	virtual	void				HideWindow(display_window_id id) = 0;
	virtual	void				SetWindowSizeLimits(display_window_id id,
									int32 minWidth, int32 minHeight,
									int32 maxWidth, int32 maxHeight) = 0;
	// The program's own resize: applied as it comes, never reported back
	// through DisplayResized, and ending any drag under way.
	virtual	void				SetWindowSize(display_window_id id,
									int32 width, int32 height) = 0;
	// Hands over a finished frame. The pixels are copied before this
	// returns. A frame whose size differs from the window's current size
	// (a resize still under way) is shown from the top-left at 1:1, the
	// rest of the window in the background colour.
	virtual	void				PresentFrame(display_window_id id,
									const uint8* bits, int32 width,
									int32 height, int32 bytesPerRow) = 0;
	// The same without the copy: the backend takes the buffer, a frame of
	// bytesPerRow * height bytes, and leaves one of its own in its place,
	// of any size and content. By default it copies.
	virtual	void				PresentFrameBuffer(display_window_id id,
									std::vector<uint8>& buffer, int32 width,
									int32 height, int32 bytesPerRow)
									{ PresentFrame(id, buffer.data(), width,
										height, bytesPerRow); }
	// The icon taskbars and window switchers show, at each size given;
	// copied before this returns. Where the window system takes it from
	// the window (X11); elsewhere the desktop file that the application id
	// names gives it.
	virtual	void				SetWindowIcon(display_window_id,
									const display_icon*, int32) {}
	// Closes the window. When this returns, no callback of its client is
	// running or will start; the client may be deleted. Called on the loop
	// thread (from a callback, too) it takes effect at once.
	virtual	void				DestroyWindow(display_window_id id) = 0;
};

// Made by the SDL backend; Default() picks it unless one was set.
DisplayBackend*	CreateSdlBackend();

}	// namespace BPrivate

#endif // _DISPLAY_BACKEND_H
