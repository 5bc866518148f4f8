#include "SdlBackend.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <SDL.h>

#include "LatinKeys.h"
#include "X11Window.h"

namespace BPrivate {

namespace {

enum {
	kWakeUp = 1,
	kCommands,
	kQuit
};

// While an outline drag settles, how often the pointer buttons are looked
// at again once the size has held.
const int kButtonPollTime = 20;	// milliseconds

// Size limits the window system can take; the layouts ask at most 10000.
const int32 kMaxExtent = 16384;

const char*
program_name()
{
	return program_invocation_short_name;
}

// The window system cannot show a window the kits have made: the program
// cannot go on unseen, and its threads are mid-way, so it ends at once.
__attribute__((format(printf, 1, 2), noreturn)) void
fail_without_window(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	fprintf(stderr, "%s: ", program_name());
	vfprintf(stderr, format, args);
	fputc('\n', stderr);
	va_end(args);
	fflush(stderr);
	_exit(1);
}


// Frame buffers go round between the window and the display; one that
// comes back from a larger size gives its memory back, or a window that
// was large once keeps several frames of that size for good.
void
give_back_if_oversized(std::vector<uint8>& buffer, size_t needed)
{
	if (buffer.capacity() > needed + needed / 2)
		std::vector<uint8>().swap(buffer);
}


int32
clamp_extent(int32 value)
{
	if (value < 1)
		return 1;
	if (value > kMaxExtent)
		return kMaxExtent;
	return value;
}

bool
is_set(const char* value)
{
	return value != NULL && value[0] != '\0';
}

}	// namespace


struct SdlBackend::Window {
	display_window_id	id = 0;
	std::string			title;
	int32				left = 0;
	int32				top = 0;
	int32				width = 1;
	int32				height = 1;
	bool				resizable = false;
	int32				minWidth = 1;
	int32				minHeight = 1;
	int32				maxWidth = kMaxExtent;
	int32				maxHeight = kMaxExtent;
	// shown where no frame covers the content area
	uint8				background[3] = { 216, 216, 216 };
	bool				outline = false;

	// guarded by fLock
	DisplayClient*		client = NULL;
	std::vector<uint8>	pending;
	int32				pendingWidth = 0;
	int32				pendingHeight = 0;
	bool				framePending = false;

	// guarded by fLock: _NET_WM_ICON's data, until the loop sets it
	std::vector<uint32>	icon;

	// loop thread only
	SDL_Window*			sdl = NULL;
	X11Window			x11;
	// the server may have lost the window's content, or it has a new
	// frame to show (X11 drags)
	bool				exposed = false;
	bool				newFrame = false;
	uint32				sdlId = 0;
	bool				visible = false;
	bool				placed = false;
	int32				reportedWidth = 0;
	int32				reportedHeight = 0;
	std::vector<uint8>	shown;
	int32				shownWidth = 0;
	int32				shownHeight = 0;
	// the screen is out of date: copied at the end of the event batch
	bool				dirty = false;
	// an outline drag under way, reported once it has settled
	bool				resizePending = false;
	uint64				settleAt = 0;
};


struct SdlBackend::Command {
	enum Kind {
		kCreate,
		kShow,
		kHide,
		kLimits,
		kSize,
		kPresent,
		kIcon,
		kDestroy
	};

	Kind				kind;
	display_window_id	id;
	int32				minWidth = 0;
	int32				minHeight = 0;
	int32				maxWidth = 0;
	int32				maxHeight = 0;
	int32				width = 0;		// kSize
	int32				height = 0;
};


namespace {

// The platform's modifier bits (B_SHIFT_KEY and the others); this file
// stays below the kits' headers.
enum {
	kShiftKey = 0x0001,
	kCommandKey = 0x0002,
	kControlKey = 0x0004,
	kCapsLock = 0x0008,
	kScrollLock = 0x0010,
	kNumLock = 0x0020,
	kOptionKey = 0x0040,
	kLeftShiftKey = 0x0100,
	kRightShiftKey = 0x0200,
	kLeftCommandKey = 0x0400,
	kRightCommandKey = 0x0800,
	kLeftControlKey = 0x1000,
	kRightControlKey = 0x2000,
	kLeftOptionKey = 0x4000,
	kRightOptionKey = 0x8000
};


// The modifiers, Linux style (as the platform's own "Windows/Linux"
// keyboard setting has them): Ctrl is the Command key of the shortcuts,
// Alt the Control key, the logo key the Option key.
uint32
platform_modifiers(uint16 mod)
{
	static const struct {
		uint16	sdl;
		uint32	modifiers;
	} kModifiers[] = {
		{ KMOD_LSHIFT, kShiftKey | kLeftShiftKey },
		{ KMOD_RSHIFT, kShiftKey | kRightShiftKey },
		{ KMOD_LCTRL, kCommandKey | kLeftCommandKey },
		{ KMOD_RCTRL, kCommandKey | kRightCommandKey },
		{ KMOD_LALT, kControlKey | kLeftControlKey },
		{ KMOD_RALT, kControlKey | kRightControlKey },
		{ KMOD_LGUI, kOptionKey | kLeftOptionKey },
		{ KMOD_RGUI, kOptionKey | kRightOptionKey },
		{ KMOD_CAPS, kCapsLock },
		{ KMOD_NUM, kNumLock },
		{ KMOD_SCROLL, kScrollLock },
	};
	uint32 modifiers = 0;
	for (const auto& entry : kModifiers) {
		if ((mod & entry.sdl) != 0)
			modifiers |= entry.modifiers;
	}
	return modifiers;
}


// The platform's raw key code of a key, by its place on the keyboard;
// 0 for keys it has none for.
uint32
platform_key(SDL_Scancode code)
{
	if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
		return 0x02 + (code - SDL_SCANCODE_F1);
	if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
		return 0x12 + (code - SDL_SCANCODE_1);

	static const struct {
		SDL_Scancode	code;
		uint32			key;
	} kKeys[] = {
		{ SDL_SCANCODE_ESCAPE, 0x01 }, { SDL_SCANCODE_PRINTSCREEN, 0x0e },
		{ SDL_SCANCODE_SCROLLLOCK, 0x0f }, { SDL_SCANCODE_PAUSE, 0x10 },
		{ SDL_SCANCODE_GRAVE, 0x11 }, { SDL_SCANCODE_0, 0x1b },
		{ SDL_SCANCODE_MINUS, 0x1c }, { SDL_SCANCODE_EQUALS, 0x1d },
		{ SDL_SCANCODE_BACKSPACE, 0x1e }, { SDL_SCANCODE_INSERT, 0x1f },
		{ SDL_SCANCODE_HOME, 0x20 }, { SDL_SCANCODE_PAGEUP, 0x21 },
		{ SDL_SCANCODE_NUMLOCKCLEAR, 0x22 }, { SDL_SCANCODE_KP_DIVIDE, 0x23 },
		{ SDL_SCANCODE_KP_MULTIPLY, 0x24 }, { SDL_SCANCODE_KP_MINUS, 0x25 },
		{ SDL_SCANCODE_TAB, 0x26 }, { SDL_SCANCODE_Q, 0x27 },
		{ SDL_SCANCODE_W, 0x28 }, { SDL_SCANCODE_E, 0x29 },
		{ SDL_SCANCODE_R, 0x2a }, { SDL_SCANCODE_T, 0x2b },
		{ SDL_SCANCODE_Y, 0x2c }, { SDL_SCANCODE_U, 0x2d },
		{ SDL_SCANCODE_I, 0x2e }, { SDL_SCANCODE_O, 0x2f },
		{ SDL_SCANCODE_P, 0x30 }, { SDL_SCANCODE_LEFTBRACKET, 0x31 },
		{ SDL_SCANCODE_RIGHTBRACKET, 0x32 }, { SDL_SCANCODE_BACKSLASH, 0x33 },
		{ SDL_SCANCODE_DELETE, 0x34 }, { SDL_SCANCODE_END, 0x35 },
		{ SDL_SCANCODE_PAGEDOWN, 0x36 }, { SDL_SCANCODE_KP_7, 0x37 },
		{ SDL_SCANCODE_KP_8, 0x38 }, { SDL_SCANCODE_KP_9, 0x39 },
		{ SDL_SCANCODE_KP_PLUS, 0x3a }, { SDL_SCANCODE_CAPSLOCK, 0x3b },
		{ SDL_SCANCODE_A, 0x3c }, { SDL_SCANCODE_S, 0x3d },
		{ SDL_SCANCODE_D, 0x3e }, { SDL_SCANCODE_F, 0x3f },
		{ SDL_SCANCODE_G, 0x40 }, { SDL_SCANCODE_H, 0x41 },
		{ SDL_SCANCODE_J, 0x42 }, { SDL_SCANCODE_K, 0x43 },
		{ SDL_SCANCODE_L, 0x44 }, { SDL_SCANCODE_SEMICOLON, 0x45 },
		{ SDL_SCANCODE_APOSTROPHE, 0x46 }, { SDL_SCANCODE_RETURN, 0x47 },
		{ SDL_SCANCODE_KP_4, 0x48 }, { SDL_SCANCODE_KP_5, 0x49 },
		{ SDL_SCANCODE_KP_6, 0x4a }, { SDL_SCANCODE_LSHIFT, 0x4b },
		{ SDL_SCANCODE_Z, 0x4c }, { SDL_SCANCODE_X, 0x4d },
		{ SDL_SCANCODE_C, 0x4e }, { SDL_SCANCODE_V, 0x4f },
		{ SDL_SCANCODE_B, 0x50 }, { SDL_SCANCODE_N, 0x51 },
		{ SDL_SCANCODE_M, 0x52 }, { SDL_SCANCODE_COMMA, 0x53 },
		{ SDL_SCANCODE_PERIOD, 0x54 }, { SDL_SCANCODE_SLASH, 0x55 },
		{ SDL_SCANCODE_RSHIFT, 0x56 }, { SDL_SCANCODE_UP, 0x57 },
		{ SDL_SCANCODE_KP_1, 0x58 }, { SDL_SCANCODE_KP_2, 0x59 },
		{ SDL_SCANCODE_KP_3, 0x5a }, { SDL_SCANCODE_KP_ENTER, 0x5b },
		{ SDL_SCANCODE_LCTRL, 0x5c }, { SDL_SCANCODE_LALT, 0x5d },
		{ SDL_SCANCODE_SPACE, 0x5e }, { SDL_SCANCODE_RALT, 0x5f },
		{ SDL_SCANCODE_RCTRL, 0x60 }, { SDL_SCANCODE_LEFT, 0x61 },
		{ SDL_SCANCODE_DOWN, 0x62 }, { SDL_SCANCODE_RIGHT, 0x63 },
		{ SDL_SCANCODE_KP_0, 0x64 }, { SDL_SCANCODE_KP_PERIOD, 0x65 },
		{ SDL_SCANCODE_LGUI, 0x66 }, { SDL_SCANCODE_RGUI, 0x67 },
		{ SDL_SCANCODE_APPLICATION, 0x68 },
	};
	for (const auto& entry : kKeys) {
		if (entry.code == code)
			return entry.key;
	}
	return 0;
}


// A character key's byte: letters in upper case with Shift or Caps Lock.
char
character_byte(char byte, uint32 modifiers)
{
	bool upper = ((modifiers & kShiftKey) != 0)
		!= ((modifiers & kCapsLock) != 0);
	if (upper && byte >= 'a' && byte <= 'z')
		byte = (char)(byte - 'a' + 'A');
	return byte;
}


// What the key types, in the platform's bytes: control bytes for the
// editing and navigation keys, the key's own ASCII character for the
// others, letters in upper case with Shift or Caps Lock. Without text input
// (no keymap beyond SDL's, no compose) Shift does not turn '1' into '!'.
void
platform_bytes(const SDL_Keysym& keysym, uint32 modifiers, char* bytes)
{
	bytes[0] = '\0';
	bytes[1] = '\0';
	SDL_Keycode sym = keysym.sym;
	char byte = 0;
	switch (sym) {
		case SDLK_BACKSPACE: byte = 0x08; break;
		case SDLK_RETURN:
		case SDLK_KP_ENTER: byte = 0x0a; break;
		case SDLK_TAB: byte = 0x09; break;
		case SDLK_ESCAPE: byte = 0x1b; break;
		case SDLK_LEFT: byte = 0x1c; break;
		case SDLK_RIGHT: byte = 0x1d; break;
		case SDLK_UP: byte = 0x1e; break;
		case SDLK_DOWN: byte = 0x1f; break;
		case SDLK_INSERT: byte = 0x05; break;
		case SDLK_DELETE: byte = 0x7f; break;
		case SDLK_HOME: byte = 0x01; break;
		case SDLK_END: byte = 0x04; break;
		case SDLK_PAGEUP: byte = 0x0b; break;
		case SDLK_PAGEDOWN: byte = 0x0c; break;
		default:
			if (keysym.scancode >= SDL_SCANCODE_F1
				&& keysym.scancode <= SDL_SCANCODE_F12) {
				byte = 0x10;
			} else if (sym >= 0x20 && sym < 0x7f)
				byte = character_byte((char)sym, modifiers);
			break;
	}
	bytes[0] = byte;
}

}	// namespace


SdlBackend::SdlBackend()
	:
	fNextId(1),
	fInitialized(false),
	fQuit(false),
	fWakePending(false),
	fCommandsPending(false),
	fLoopThread(std::thread::id()),
	fLatinKeys(new LatinKeys),
	fWayland(false),
	fEventType(0),
	fButtons(0)
{
}


SdlBackend::~SdlBackend()
{
	if (!fInitialized)
		return;

	for (auto& entry : fWindows) {
		if (entry.second->sdl != NULL)
			SDL_DestroyWindow(entry.second->sdl);
	}
	fWindows.clear();
	fDead.clear();
	fLatinKeys->Unset();
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
}


void
SdlBackend::SetApplicationId(const char* id)
{
	fApplicationId = id != NULL ? id : "";
}


status_t
SdlBackend::Init()
{
	if (fInitialized)
		return B_OK;

	const char* x11 = getenv("DISPLAY");
	const char* wayland = getenv("WAYLAND_DISPLAY");

	// The user's choice of driver stands. Otherwise only the drivers that
	// have a display to talk to, X11 first: SDL would fall back to its
	// offscreen or dummy driver and run, unseen, forever.
	std::vector<std::string> drivers;
	const char* asked = getenv("SDL_VIDEODRIVER");
	if (is_set(asked)) {
		std::string list = asked;
		size_t start = 0;
		while (start <= list.size()) {
			size_t end = list.find(',', start);
			if (end == std::string::npos)
				end = list.size();
			if (end > start)
				drivers.push_back(list.substr(start, end - start));
			start = end + 1;
		}
	} else {
		if (is_set(x11))
			drivers.push_back("x11");
		if (is_set(wayland))
			drivers.push_back("wayland");
	}
	if (drivers.empty()) {
		fprintf(stderr, "%s: no display available (neither DISPLAY nor "
			"WAYLAND_DISPLAY is set)\n", program_name());
		return B_NO_INIT;
	}

	// Signals are the kits' business, and a closed window is the kits'
	// decision: neither should turn into SDL_QUIT behind their back.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
	// Whether the click that activates a window reaches its views is the
	// kits' business (B_WILL_ACCEPT_FIRST_CLICK).
	SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
	SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
	// SDL after 2.26 takes the app id from a hint; 2.26 from the
	// environment, set below for the start only.
	if (!fApplicationId.empty())
		SDL_SetHint("SDL_APP_ID", fApplicationId.c_str());

	std::string failures;
	for (const std::string& driver : drivers) {
		SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(),
			SDL_HINT_OVERRIDE);
		if (_InitDriver(driver))
			break;
		if (!failures.empty())
			failures += "; ";
		if (driver == "x11") {
			failures += std::string("cannot open display ")
				+ (is_set(x11) ? x11 : "(DISPLAY is not set)");
		} else if (driver == "wayland") {
			failures += std::string("cannot open Wayland display ")
				+ (is_set(wayland) ? wayland : "wayland-0");
			if (!is_set(getenv("XDG_RUNTIME_DIR")))
				failures += " (XDG_RUNTIME_DIR is not set)";
		} else {
			failures += "cannot start video driver " + driver + ": "
				+ SDL_GetError();
		}
	}
	if (!failures.empty() && SDL_WasInit(SDL_INIT_VIDEO) == 0) {
		fprintf(stderr, "%s: %s\n", program_name(), failures.c_str());
		return B_NO_INIT;
	}

	const char* driver = SDL_GetCurrentVideoDriver();
	if (driver == NULL
		|| (strcmp(driver, "x11") != 0 && strcmp(driver, "wayland") != 0)) {
		fprintf(stderr, "%s: no display available (video driver %s)\n",
			program_name(), driver != NULL ? driver : "none");
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		return B_NO_INIT;
	}
	fWayland = strcmp(driver, "wayland") == 0;

	// X11: SDL's own framebuffer (shared memory images). With acceleration
	// SDL recreates the X window for its first surface, which loses the
	// window's position and size limits. Wayland has no framebuffer of its
	// own: the surface is a streaming texture through SDL's renderer,
	// OpenGL or GLES (software rasterisers included).
	if (fWayland) {
		SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1",
			SDL_HINT_OVERRIDE);
	} else
		SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

	fEventType = SDL_RegisterEvents(1);
	if (fEventType == (uint32)-1) {
		fprintf(stderr, "%s: cannot register display events: %s\n",
			program_name(), SDL_GetError());
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		return B_NO_INIT;
	}

	fLoopThread = std::this_thread::get_id();
	fInitialized = true;
	return B_OK;
}


bool
SdlBackend::_InitDriver(const std::string& driver)
{
	// libwayland would say this on a line of its own.
	const char* wayland = getenv("WAYLAND_DISPLAY");
	if (driver == "wayland" && (!is_set(wayland) || wayland[0] != '/')
		&& !is_set(getenv("XDG_RUNTIME_DIR"))) {
		return false;
	}

	// Two lookups that cost most of a start and serve nothing here. Xlib's
	// input method parses the locale's whole compose table (about 10 ms
	// for UTF-8 locales), and nothing in the kits takes text; without a
	// session bus libdbus would fork a helper to start one. Set only for
	// the start, only where the user set nothing. xkbcommon (Wayland)
	// cannot read /dev/null and says so, so it keeps its own table.
	std::vector<const char*> set;
	if (driver == "x11" && getenv("XCOMPOSEFILE") == NULL
		&& setenv("XCOMPOSEFILE", "/dev/null", 0) == 0)
		set.push_back("XCOMPOSEFILE");
	if (!is_set(getenv("DBUS_SESSION_BUS_ADDRESS"))
		&& setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1) == 0)
		set.push_back("DBUS_SESSION_BUS_ADDRESS");
	// The desktop file's name: a Wayland compositor finds the program's
	// icon and name through it, X11 desktops through the window's class.
	if (!fApplicationId.empty()) {
		for (const char* name
				: { "SDL_VIDEO_WAYLAND_WMCLASS", "SDL_VIDEO_X11_WMCLASS" }) {
			if (getenv(name) == NULL
				&& setenv(name, fApplicationId.c_str(), 0) == 0)
				set.push_back(name);
		}
	}
	int initialized = SDL_InitSubSystem(SDL_INIT_VIDEO);
	for (const char* name : set)
		unsetenv(name);
	return initialized == 0;
}


void
SdlBackend::RunLoop(DisplayLoopHandler* handler)
{
	if (!fInitialized)
		return;

	fLoopThread = std::this_thread::get_id();
	_RunCommands();
	_BlitDirty();

	while (!fQuit) {
		SDL_Event event;
		int timeout = _Settle();
		if (timeout >= 0) {
			if (SDL_WaitEventTimeout(&event, timeout) == 0) {
				// SDL tells a timeout from a lost display only by its error.
				_BlitDirty();
				continue;
			}
		} else if (SDL_WaitEvent(&event) == 0) {
			fprintf(stderr, "%s: lost the display: %s\n", program_name(),
				SDL_GetError());
			break;
		}
		// The whole batch first: a resize brings a size change, a resized
		// and exposures, and the screen needs copying once for all of them.
		do {
			_Dispatch(event, handler);
		} while (!fQuit && SDL_PollEvent(&event) != 0);
		_BlitDirty();
		_PurgeDead();
	}
	fQuit = false;
}


void
SdlBackend::WakeUp()
{
	if (!fInitialized || fWakePending.exchange(true))
		return;

	SDL_Event event;
	memset(&event, 0, sizeof(event));
	event.type = fEventType;
	event.user.code = kWakeUp;
	if (SDL_PushEvent(&event) != 1)
		fWakePending = false;
}


void
SdlBackend::QuitLoop()
{
	fQuit = true;
	if (!fInitialized)
		return;

	SDL_Event event;
	memset(&event, 0, sizeof(event));
	event.type = fEventType;
	event.user.code = kQuit;
	SDL_PushEvent(&event);
}


display_window_id
SdlBackend::CreateWindow(const display_window_setup& setup,
	DisplayClient* client)
{
	std::unique_ptr<Window> window(new Window);
	window->title = setup.title != NULL ? setup.title : "";
	window->left = setup.left;
	window->top = setup.top;
	window->width = clamp_extent(setup.width);
	window->height = clamp_extent(setup.height);
	window->resizable = (setup.flags & DISPLAY_WINDOW_RESIZABLE) != 0;
	window->minWidth = setup.minWidth;
	window->minHeight = setup.minHeight;
	window->maxWidth = setup.maxWidth;
	window->maxHeight = setup.maxHeight;
	memcpy(window->background, setup.background,
		sizeof(window->background));
	window->outline = (setup.flags & DISPLAY_WINDOW_OUTLINE_RESIZE) != 0;
	window->client = client;

	display_window_id id;
	{
		std::lock_guard<std::mutex> lock(fLock);
		id = fNextId++;
		window->id = id;
		fWindows[id] = std::move(window);
	}

	Command command = { Command::kCreate, id };
	_Post(command);
	return id;
}


void
SdlBackend::ShowWindow(display_window_id id)
{
	Command command = { Command::kShow, id };
	_Post(command);
}


void
SdlBackend::HideWindow(display_window_id id)
{
	Command command = { Command::kHide, id };
	_Post(command);
}


void
SdlBackend::SetWindowIcon(display_window_id id, const display_icon* icons,
	int32 count)
{
	std::vector<uint32> icon;
	for (int32 i = 0; i < count; i++) {
		int32 size = icons[i].size;
		if (icons[i].pixels == NULL || size <= 0 || size > 1024)
			continue;
		icon.push_back((uint32)size);
		icon.push_back((uint32)size);
		icon.insert(icon.end(), icons[i].pixels,
			icons[i].pixels + (size_t)size * size);
	}
	{
		std::lock_guard<std::mutex> lock(fLock);
		auto found = fWindows.find(id);
		if (found == fWindows.end())
			return;
		found->second->icon.swap(icon);
	}
	Command command = { Command::kIcon, id };
	_Post(command);
}


void
SdlBackend::SetWindowSizeLimits(display_window_id id, int32 minWidth,
	int32 minHeight, int32 maxWidth, int32 maxHeight)
{
	Command command = { Command::kLimits, id, minWidth, minHeight, maxWidth,
		maxHeight };
	_Post(command);
}


void
SdlBackend::SetWindowSize(display_window_id id, int32 width, int32 height)
{
	Command command = { Command::kSize, id };
	command.width = clamp_extent(width);
	command.height = clamp_extent(height);
	_Post(command);
}


void
SdlBackend::PresentFrame(display_window_id id, const uint8* bits,
	int32 width, int32 height, int32 bytesPerRow)
{
	if (bits == NULL || width <= 0 || height <= 0 || width > kMaxExtent
		|| height > kMaxExtent || bytesPerRow < width * 4) {
		return;
	}

	bool queue;
	{
		std::lock_guard<std::mutex> lock(fLock);
		auto found = fWindows.find(id);
		if (found == fWindows.end() || found->second->client == NULL)
			return;

		Window& window = *found->second;
		size_t rowBytes = (size_t)width * 4;
		window.pending.resize(rowBytes * height);
		for (int32 y = 0; y < height; y++) {
			memcpy(window.pending.data() + rowBytes * y,
				bits + (size_t)bytesPerRow * y, rowBytes);
		}
		window.pendingWidth = width;
		window.pendingHeight = height;
		// Frames that come faster than the loop shows them fold into the
		// newest: one present queued per window at a time.
		queue = !window.framePending;
		window.framePending = true;
	}

	if (queue) {
		Command command = { Command::kPresent, id };
		_Post(command);
	}
}


void
SdlBackend::PresentFrameBuffer(display_window_id id,
	std::vector<uint8>& buffer, int32 width, int32 height, int32 bytesPerRow)
{
	if (width <= 0 || height <= 0 || width > kMaxExtent
		|| height > kMaxExtent || bytesPerRow != width * 4
		|| buffer.size() != (size_t)bytesPerRow * height) {
		PresentFrame(id, buffer.data(), width, height, bytesPerRow);
		return;
	}

	bool queue;
	{
		std::lock_guard<std::mutex> lock(fLock);
		auto found = fWindows.find(id);
		if (found == fWindows.end() || found->second->client == NULL)
			return;

		// The window's buffer becomes the pending frame; the one it
		// replaces (a frame never shown, or one shown before) goes back.
		Window& window = *found->second;
		window.pending.swap(buffer);
		window.pendingWidth = width;
		window.pendingHeight = height;
		queue = !window.framePending;
		window.framePending = true;
	}

	if (queue) {
		Command command = { Command::kPresent, id };
		_Post(command);
	}
}


void
SdlBackend::DestroyWindow(display_window_id id)
{
	{
		// Waits for a callback of this client under way on the loop
		// thread; from the loop thread itself the lock is ours already.
		std::lock_guard<std::recursive_mutex> callbacks(fCallbackLock);
		std::lock_guard<std::mutex> lock(fLock);
		auto found = fWindows.find(id);
		if (found == fWindows.end())
			return;
		found->second->client = NULL;
	}

	Command command = { Command::kDestroy, id };
	_Post(command);
}


bool
SdlBackend::_OnLoopThread() const
{
	return fLoopThread.load() == std::this_thread::get_id();
}


void
SdlBackend::_Post(const Command& command)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fCommands.push_back(command);
	}

	if (_OnLoopThread()) {
		_RunCommands();
		return;
	}

	if (!fInitialized || fCommandsPending.exchange(true))
		return;

	SDL_Event event;
	memset(&event, 0, sizeof(event));
	event.type = fEventType;
	event.user.code = kCommands;
	if (SDL_PushEvent(&event) != 1)
		fCommandsPending = false;
}


void
SdlBackend::_RunCommands()
{
	if (!fInitialized)
		return;

	fCommandsPending = false;
	while (true) {
		Command command;
		{
			std::lock_guard<std::mutex> lock(fLock);
			if (fCommands.empty())
				return;
			command = fCommands.front();
			fCommands.pop_front();
		}
		_Execute(command);
	}
}


void
SdlBackend::_Execute(const Command& command)
{
	Window* window = _Find(command.id);
	if (window == NULL)
		return;

	switch (command.kind) {
		case Command::kCreate:
			_Create(*window);
			break;

		case Command::kShow:
			if (window->sdl == NULL || window->visible)
				break;
			window->visible = true;
			SDL_ShowWindow(window->sdl);
			window->dirty = true;
			break;

		case Command::kHide:
			if (window->sdl == NULL || !window->visible)
				break;
			window->visible = false;
			SDL_HideWindow(window->sdl);
			break;

		case Command::kLimits:
			window->minWidth = command.minWidth;
			window->minHeight = command.minHeight;
			window->maxWidth = command.maxWidth;
			window->maxHeight = command.maxHeight;
			_ApplyLimits(*window);
			break;

		case Command::kSize:
			if (window->sdl == NULL)
				break;
			// The program's size: not the user's, so not reported back.
			window->resizePending = false;
			window->x11.EndDrag();
			window->reportedWidth = command.width;
			window->reportedHeight = command.height;
			SDL_SetWindowSize(window->sdl, command.width, command.height);
			break;

		case Command::kIcon:
		{
			std::vector<uint32> icon;
			{
				std::lock_guard<std::mutex> lock(fLock);
				icon = window->icon;
			}
			window->x11.SetIcon(icon);
			break;
		}

		case Command::kPresent:
			_TakeFrame(*window);
			window->newFrame = true;
			if (window->visible)
				window->dirty = true;
			break;

		case Command::kDestroy:
		{
			if (window->sdl != NULL)
				SDL_DestroyWindow(window->sdl);
			window->sdl = NULL;
			window->sdlId = 0;

			// Events already under way may still point at the entry, so
			// it goes once the current event is through.
			std::lock_guard<std::mutex> lock(fLock);
			auto found = fWindows.find(command.id);
			fDead.push_back(std::move(found->second));
			fWindows.erase(found);
			break;
		}
	}
}


void
SdlBackend::_Create(Window& window)
{
	if (window.sdl != NULL)
		return;

	uint32 flags = SDL_WINDOW_HIDDEN;
	if (window.resizable)
		flags |= SDL_WINDOW_RESIZABLE;
	// The renderer behind the Wayland surface would otherwise make the
	// window again for OpenGL.
	if (fWayland)
		flags |= SDL_WINDOW_OPENGL;

	window.sdl = SDL_CreateWindow(window.title.c_str(), window.left,
		window.top, window.width, window.height, flags);
	if (window.sdl == NULL) {
		fail_without_window("cannot create window \"%s\": %s",
			window.title.c_str(), SDL_GetError());
	}
	window.sdlId = SDL_GetWindowID(window.sdl);
	if (!fWayland && window.x11.SetTo(window.sdl))
		window.x11.KeepContentOnResize(window.background);
	window.reportedWidth = window.width;
	window.reportedHeight = window.height;
	// Asked for now, while hidden: a window that can show nothing must
	// not run on unseen.
	if (SDL_GetWindowSurface(window.sdl) == NULL) {
		fail_without_window("cannot draw into window \"%s\": %s",
			window.title.c_str(), SDL_GetError());
	}
	_ApplyLimits(window);
}


void
SdlBackend::_ApplyLimits(Window& window)
{
	if (window.sdl == NULL)
		return;

	int32 minWidth = clamp_extent(window.minWidth);
	int32 minHeight = clamp_extent(window.minHeight);
	int32 maxWidth = max_c(clamp_extent(window.maxWidth), minWidth);
	int32 maxHeight = max_c(clamp_extent(window.maxHeight), minHeight);

	// SDL refuses a minimum above the current maximum, so widen the
	// maximum first.
	SDL_SetWindowMaximumSize(window.sdl, kMaxExtent, kMaxExtent);
	SDL_SetWindowMinimumSize(window.sdl, minWidth, minHeight);
	SDL_SetWindowMaximumSize(window.sdl, maxWidth, maxHeight);

	// New limits apply to the window as it is, not only to the next drag;
	// window managers leave a window that is already too large alone.
	int width = 0;
	int height = 0;
	SDL_GetWindowSize(window.sdl, &width, &height);
	if (_Fit(window, width, height))
		SDL_SetWindowSize(window.sdl, width, height);
}


bool
SdlBackend::_Fit(const Window& window, int& width, int& height) const
{
	int32 minWidth = clamp_extent(window.minWidth);
	int32 minHeight = clamp_extent(window.minHeight);
	int32 maxWidth = max_c(clamp_extent(window.maxWidth), minWidth);
	int32 maxHeight = max_c(clamp_extent(window.maxHeight), minHeight);
	int fitWidth = min_c(max_c(width, minWidth), maxWidth);
	int fitHeight = min_c(max_c(height, minHeight), maxHeight);
	bool changed = fitWidth != width || fitHeight != height;
	width = fitWidth;
	height = fitHeight;
	return changed;
}


void
SdlBackend::_TakeFrame(Window& window)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (!window.framePending)
		return;
	window.shown.swap(window.pending);
	give_back_if_oversized(window.pending, window.shown.size());
	window.shownWidth = window.pendingWidth;
	window.shownHeight = window.pendingHeight;
	window.framePending = false;
}


void
SdlBackend::_Blit(Window& window)
{
	if (window.sdl == NULL)
		return;

	// A window surface is made anew for each size, and made new pages
	// cost more than the whole drag is worth: on X11 the server draws the
	// drag's steps, and SDL's surface is fetched again when it has ended.
	if (window.resizePending && window.x11.CanDrawDrag()) {
		window.dirty = false;
		window.x11.DrawDragStep(window.shown.empty() ? NULL
				: window.shown.data(), window.shownWidth, window.shownHeight,
			window.reportedWidth, window.reportedHeight, window.background,
			window.exposed, window.newFrame);
		window.exposed = false;
		window.newFrame = false;
		return;
	}
	window.exposed = false;
	window.newFrame = false;

	// The surface goes stale with every resize: fetch it for each present.
	SDL_Surface* target = SDL_GetWindowSurface(window.sdl);
	if (target == NULL) {
		fail_without_window("cannot draw into window \"%s\": %s",
			window.title.c_str(), SDL_GetError());
	}

	window.dirty = false;
	uint32 fill = SDL_MapRGB(target->format, window.background[0],
		window.background[1], window.background[2]);
	int32 covered = 0;
	int32 coveredHeight = 0;
	if (!window.shown.empty()) {
		SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
			window.shown.data(), window.shownWidth, window.shownHeight, 32,
			window.shownWidth * 4, SDL_PIXELFORMAT_BGRA32);
		if (source != NULL) {
			// The window has no alpha of its own: copy, don't blend.
			SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
			SDL_Rect place = { 0, 0, window.shownWidth, window.shownHeight };
			SDL_BlitSurface(source, NULL, target, &place);
			SDL_FreeSurface(source);
			covered = window.shownWidth;
			coveredHeight = window.shownHeight;
		}
	}

	if (covered < target->w) {
		SDL_Rect strip = { covered, 0, target->w - covered, target->h };
		SDL_FillRect(target, &strip, fill);
	}
	if (coveredHeight < target->h) {
		SDL_Rect strip = { 0, coveredHeight, min_c(covered, target->w),
			target->h - coveredHeight };
		SDL_FillRect(target, &strip, fill);
	}

	// During an outline drag a line along the edge shows the size to come.
	if (window.resizePending) {
		uint32 line = SDL_MapRGB(target->format, window.background[0] / 3,
			window.background[1] / 3, window.background[2] / 3);
		SDL_Rect edges[4] = {
			{ 0, 0, target->w, 1 },
			{ 0, target->h - 1, target->w, 1 },
			{ 0, 0, 1, target->h },
			{ target->w - 1, 0, 1, target->h },
		};
		SDL_FillRects(target, edges, 4, line);
	}

	SDL_UpdateWindowSurface(window.sdl);
}


void
SdlBackend::_BlitDirty()
{
	std::vector<Window*> dirty;
	{
		std::lock_guard<std::mutex> lock(fLock);
		for (auto& entry : fWindows) {
			if (entry.second->dirty)
				dirty.push_back(entry.second.get());
		}
	}
	for (Window* window : dirty) {
		if (window->visible)
			_Blit(*window);
		else
			window->dirty = false;
	}
}


int
SdlBackend::_Settle()
{
	std::vector<Window*> pending;
	{
		std::lock_guard<std::mutex> lock(fLock);
		for (auto& entry : fWindows) {
			if (entry.second->resizePending)
				pending.push_back(entry.second.get());
		}
	}
	if (pending.empty())
		return -1;

	uint64 now = SDL_GetTicks64();
	uint64 next = UINT64_MAX;
	bool buttonsHeld = false;
	bool buttonsRead = false;
	for (Window* window : pending) {
		if (window->settleAt > now) {
			next = min_c(next, window->settleAt);
			continue;
		}
		// The drag lasts while a button is held, wherever the pointer is:
		// the window manager has it during a drag.
		if (!buttonsRead) {
			buttonsHeld = SDL_GetGlobalMouseState(NULL, NULL) != 0;
			buttonsRead = true;
		}
		if (buttonsHeld) {
			window->settleAt = now + kButtonPollTime;
			next = min_c(next, window->settleAt);
			continue;
		}

		window->resizePending = false;
		window->x11.EndDrag();
		window->dirty = true;
		int32 width = window->reportedWidth;
		int32 height = window->reportedHeight;
		_Notify(*window, [=](DisplayClient* client) {
			client->DisplayResized(width, height);
		});
	}
	if (next == UINT64_MAX)
		return -1;
	return (int)(next - now);
}


void
SdlBackend::_PurgeDead()
{
	fDead.clear();
}


void
SdlBackend::_Dispatch(const SDL_Event& event, DisplayLoopHandler* handler)
{
	if (event.type == fEventType) {
		switch (event.user.code) {
			case kWakeUp:
				// Cleared first: a WakeUp during the handler gets its own
				// call.
				fWakePending = false;
				if (handler != NULL)
					handler->DisplayWakeUp();
				break;
			case kCommands:
				_RunCommands();
				break;
			case kQuit:
				break;
		}
		return;
	}

	switch (event.type) {
		case SDL_QUIT:
			if (handler != NULL)
				handler->DisplayQuitRequested();
			break;

		case SDL_WINDOWEVENT:
			_WindowEvent(event);
			break;

		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP:
		{
			uint32 bit = 0;
			switch (event.button.button) {
				case SDL_BUTTON_LEFT:
					bit = DISPLAY_PRIMARY_BUTTON;
					break;
				case SDL_BUTTON_RIGHT:
					bit = DISPLAY_SECONDARY_BUTTON;
					break;
				case SDL_BUTTON_MIDDLE:
					bit = DISPLAY_TERTIARY_BUTTON;
					break;
				default:
					return;
			}
			bool down = event.type == SDL_MOUSEBUTTONDOWN;
			if (down)
				fButtons |= bit;
			else
				fButtons &= ~bit;

			Window* window = _FindSdl(event.button.windowID);
			if (window == NULL)
				break;
			int32 x = event.button.x;
			int32 y = event.button.y;
			uint32 buttons = fButtons;
			_Notify(*window, [=](DisplayClient* client) {
				if (down)
					client->DisplayMouseDown(x, y, buttons);
				else
					client->DisplayMouseUp(x, y, buttons);
			});
			break;
		}

		case SDL_KEYDOWN:
		case SDL_KEYUP:
			_KeyEvent(event);
			break;

		case SDL_MOUSEMOTION:
		{
			Window* window = _FindSdl(event.motion.windowID);
			if (window == NULL)
				break;
			int32 x = event.motion.x;
			int32 y = event.motion.y;
			uint32 buttons = fButtons;
			_Notify(*window, [=](DisplayClient* client) {
				client->DisplayMouseMoved(x, y, buttons);
			});
			break;
		}
	}
}


void
SdlBackend::_WindowEvent(const SDL_Event& event)
{
	Window* window = _FindSdl(event.window.windowID);
	if (window == NULL)
		return;

	switch (event.window.event) {
		case SDL_WINDOWEVENT_EXPOSED:
			window->dirty = true;
			window->exposed = true;
			break;

		case SDL_WINDOWEVENT_RESIZED:
		case SDL_WINDOWEVENT_SIZE_CHANGED:
		{
			// Rapid resizes arrive merged; the current size is the truth.
			int width = 0;
			int height = 0;
			SDL_GetWindowSize(window->sdl, &width, &height);
			// Without a window manager nothing holds another client to
			// the limits: the window goes back inside them.
			if (_Fit(*window, width, height))
				SDL_SetWindowSize(window->sdl, width, height);
			window->dirty = true;
			if (width == window->reportedWidth
				&& height == window->reportedHeight) {
				break;
			}
			window->reportedWidth = width;
			window->reportedHeight = height;
			if (window->outline) {
				window->resizePending = true;
				window->settleAt = SDL_GetTicks64() + kDisplaySettleTime;
				break;
			}
			_Notify(*window, [=](DisplayClient* client) {
				client->DisplayResized(width, height);
			});
			break;
		}

		case SDL_WINDOWEVENT_MOVED:
		{
			// A window manager places a new window as it likes, frame
			// and all; put the content area back where it was asked for.
			if (!window->placed) {
				window->placed = true;
				if (event.window.data1 != window->left
					|| event.window.data2 != window->top) {
					SDL_SetWindowPosition(window->sdl, window->left,
						window->top);
					break;
				}
			}
			int32 left = event.window.data1;
			int32 top = event.window.data2;
			_Notify(*window, [=](DisplayClient* client) {
				client->DisplayMoved(left, top);
			});
			break;
		}

		case SDL_WINDOWEVENT_FOCUS_GAINED:
		case SDL_WINDOWEVENT_FOCUS_LOST:
		{
			bool focused = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
			_Notify(*window, [=](DisplayClient* client) {
				client->DisplayFocusChanged(focused);
			});
			break;
		}

		case SDL_WINDOWEVENT_CLOSE:
			_Notify(*window, [](DisplayClient* client) {
				client->DisplayCloseRequested();
			});
			break;
	}
}


void
SdlBackend::_KeyEvent(const SDL_Event& event)
{
	Window* window = _FindSdl(event.key.windowID);
	if (window == NULL) {
		// Without a window manager X gives the keys to the window under
		// the pointer, which SDL does not count as focused.
		SDL_Window* under = SDL_GetMouseFocus();
		if (under != NULL)
			window = _FindSdl(SDL_GetWindowID(under));
	}
	if (window == NULL)
		return;

	display_key key = {};
	key.key = platform_key(event.key.keysym.scancode);
	key.modifiers = platform_modifiers(event.key.keysym.mod);
	key.flags = event.key.repeat != 0 ? DISPLAY_KEY_REPEAT : 0;
	platform_bytes(event.key.keysym, key.modifiers, key.bytes);
	// A shortcut under a non-Latin layout takes the key's Latin character.
	SDL_Keycode sym = event.key.keysym.sym;
	bool nonLatin = sym == SDLK_UNKNOWN
		|| (sym >= 0x80 && (sym & SDLK_SCANCODE_MASK) == 0);
	if (key.bytes[0] == '\0' && nonLatin
		&& (key.modifiers & (kCommandKey | kControlKey | kOptionKey)) != 0) {
		fLatinKeys->Use(window->sdl);
		char latin = fLatinKeys->Find(event.key.keysym.scancode);
		if (latin != 0)
			key.bytes[0] = character_byte(latin, key.modifiers);
	}
	bool down = event.type == SDL_KEYDOWN;
	_Notify(*window, [=](DisplayClient* client) {
		if (down)
			client->DisplayKeyDown(key);
		else
			client->DisplayKeyUp(key);
	});
}


SdlBackend::Window*
SdlBackend::_FindSdl(uint32 sdlId)
{
	if (sdlId == 0)
		return NULL;

	std::lock_guard<std::mutex> lock(fLock);
	for (auto& entry : fWindows) {
		if (entry.second->sdlId == sdlId)
			return entry.second.get();
	}
	return NULL;
}


SdlBackend::Window*
SdlBackend::_Find(display_window_id id)
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fWindows.find(id);
	return found != fWindows.end() ? found->second.get() : NULL;
}


template<typename Callback>
void
SdlBackend::_Notify(Window& window, Callback callback)
{
	std::lock_guard<std::recursive_mutex> callbacks(fCallbackLock);
	DisplayClient* client;
	{
		std::lock_guard<std::mutex> lock(fLock);
		client = window.client;
	}
	if (client != NULL)
		callback(client);
}


DisplayBackend*
CreateSdlBackend()
{
	return new SdlBackend;
}

}	// namespace BPrivate
