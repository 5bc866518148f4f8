/*
 * Turns a key's place on the keyboard into the Latin character a shortcut should use. Find looks
 * the scancode up in a fixed table, asks _FromKeymap what the display's keymap has at that
 * keycode, and falls back to the US character. Use picks the keymap source from the first window
 * it is given: the X11 display, or on Wayland a second keyboard object whose registry, seat,
 * keyboard and keymap events arrive in a chain on a private queue. Unset drops that source and
 * must run while the display connection is still open.
 */
#include "LatinKeys.h"

#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace BPrivate {

namespace {

// The character keys by place: the key's code in the Linux input layer
// (X11 and Wayland keycodes are these plus 8) and what a US keyboard has
// on it.
const struct {
	SDL_Scancode	code;
	uint8			evdev;
	char			us;
} kKeys[] = {
	{ SDL_SCANCODE_A, 30, 'a' }, { SDL_SCANCODE_B, 48, 'b' },
	{ SDL_SCANCODE_C, 46, 'c' }, { SDL_SCANCODE_D, 32, 'd' },
	{ SDL_SCANCODE_E, 18, 'e' }, { SDL_SCANCODE_F, 33, 'f' },
	{ SDL_SCANCODE_G, 34, 'g' }, { SDL_SCANCODE_H, 35, 'h' },
	{ SDL_SCANCODE_I, 23, 'i' }, { SDL_SCANCODE_J, 36, 'j' },
	{ SDL_SCANCODE_K, 37, 'k' }, { SDL_SCANCODE_L, 38, 'l' },
	{ SDL_SCANCODE_M, 50, 'm' }, { SDL_SCANCODE_N, 49, 'n' },
	{ SDL_SCANCODE_O, 24, 'o' }, { SDL_SCANCODE_P, 25, 'p' },
	{ SDL_SCANCODE_Q, 16, 'q' }, { SDL_SCANCODE_R, 19, 'r' },
	{ SDL_SCANCODE_S, 31, 's' }, { SDL_SCANCODE_T, 20, 't' },
	{ SDL_SCANCODE_U, 22, 'u' }, { SDL_SCANCODE_V, 47, 'v' },
	{ SDL_SCANCODE_W, 17, 'w' }, { SDL_SCANCODE_X, 45, 'x' },
	{ SDL_SCANCODE_Y, 21, 'y' }, { SDL_SCANCODE_Z, 44, 'z' },
	{ SDL_SCANCODE_1, 2, '1' }, { SDL_SCANCODE_2, 3, '2' },
	{ SDL_SCANCODE_3, 4, '3' }, { SDL_SCANCODE_4, 5, '4' },
	{ SDL_SCANCODE_5, 6, '5' }, { SDL_SCANCODE_6, 7, '6' },
	{ SDL_SCANCODE_7, 8, '7' }, { SDL_SCANCODE_8, 9, '8' },
	{ SDL_SCANCODE_9, 10, '9' }, { SDL_SCANCODE_0, 11, '0' },
	{ SDL_SCANCODE_MINUS, 12, '-' }, { SDL_SCANCODE_EQUALS, 13, '=' },
	{ SDL_SCANCODE_LEFTBRACKET, 26, '[' },
	{ SDL_SCANCODE_RIGHTBRACKET, 27, ']' },
	{ SDL_SCANCODE_SEMICOLON, 39, ';' }, { SDL_SCANCODE_APOSTROPHE, 40, '\'' },
	{ SDL_SCANCODE_GRAVE, 41, '`' }, { SDL_SCANCODE_BACKSLASH, 43, '\\' },
	{ SDL_SCANCODE_COMMA, 51, ',' }, { SDL_SCANCODE_PERIOD, 52, '.' },
	{ SDL_SCANCODE_SLASH, 53, '/' },
	{ SDL_SCANCODE_NONUSBACKSLASH, 86, '\\' },
};

const uint32 kEvdevToKeycode = 8;


// Space (0x20) falls outside the range, and so does "no symbol" (0). A Cyrillic keysym such as
// 0x6c3 fails too, which sends the search on to the next layout.
bool
is_latin(uint32 keysym)
{
	// Printable ASCII keysyms are the characters themselves.
	return keysym >= 0x21 && keysym <= 0x7e;
}

}	// namespace


// The compositor's keymap, through a keyboard of our own on an event queue
// of our own, so SDL's handling of its keyboard is left alone. The events
// are read whenever SDL reads the connection; Find takes them.
struct LatinKeys::Wayland {
	wl_display*			display = NULL;
	wl_event_queue*		queue = NULL;
	// A second handle on SDL's connection. The private queue is set on this one, since setting it
	// on the display itself would redirect objects SDL creates.
	wl_display*			wrapper = NULL;
	wl_registry*		registry = NULL;
	wl_seat*			seat = NULL;
	// The version the seat was bound at, which the keyboard inherits; it decides which release
	// requests may be sent.
	uint32_t			seatVersion = 0;
	wl_keyboard*		keyboard = NULL;
	xkb_context*		context = NULL;
	xkb_keymap*			keymap = NULL;

	// Also cleans up a half-built object, hence the null checks. The proxies go before the queue
	// they are attached to; the display belongs to SDL and is left open.
	~Wayland()
	{
		if (keyboard != NULL) {
			if (seatVersion >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
				wl_keyboard_release(keyboard);
			else
				wl_keyboard_destroy(keyboard);
		}
		if (seat != NULL) {
			if (seatVersion >= WL_SEAT_RELEASE_SINCE_VERSION)
				wl_seat_release(seat);
			else
				wl_seat_destroy(seat);
		}
		if (registry != NULL)
			wl_registry_destroy(registry);
		if (wrapper != NULL)
			wl_proxy_wrapper_destroy(wrapper);
		if (queue != NULL)
			wl_event_queue_destroy(queue);
		if (keymap != NULL)
			xkb_keymap_unref(keymap);
		if (context != NULL)
			xkb_context_unref(context);
	}

	// Binds the first seat announced and ignores later ones.
	static void Global(void* data, wl_registry* registry, uint32_t name,
		const char* interface, uint32_t version)
	{
		Wayland* self = (Wayland*)data;
		if (self->seat != NULL || strcmp(interface, wl_seat_interface.name) != 0)
			return;
		// Binding above the announced version is a protocol error, so an announced 4 binds 4,
		// while 9 is held to 5.
		self->seatVersion = version < 5 ? version : 5;
		self->seat = (wl_seat*)wl_registry_bind(registry, name,
			&wl_seat_interface, self->seatVersion);
		static const wl_seat_listener kSeatListener = { &Capabilities, &Name };
		wl_seat_add_listener(self->seat, &kSeatListener, self);
	}

	static void GlobalRemove(void*, wl_registry*, uint32_t) {}

	// Runs again whenever the seat's devices change; the check keeps it to one keyboard object.
	static void Capabilities(void* data, wl_seat* seat, uint32_t capabilities)
	{
		Wayland* self = (Wayland*)data;
		if (self->keyboard != NULL
			|| (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) == 0)
			return;
		self->keyboard = wl_seat_get_keyboard(seat);
		static const wl_keyboard_listener kKeyboardListener = { &Keymap,
			&Enter, &Leave, &Key, &Modifiers, &RepeatInfo };
		wl_keyboard_add_listener(self->keyboard, &kKeyboardListener, self);
	}

	static void Name(void*, wl_seat*, const char*) {}

	// Called again when the compositor changes the keymap. A new one replaces the old only once it
	// has compiled, so a bad one leaves the previous in use.
	static void Keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd,
		uint32_t size)
	{
		Wayland* self = (Wayland*)data;
		if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
			void* text = mmap(NULL, size, PROT_READ, MAP_PRIVATE, fd, 0);
			if (text != MAP_FAILED) {
				// The text ends with its NUL within size.
				xkb_keymap* keymap = xkb_keymap_new_from_buffer(self->context,
					(const char*)text, strnlen((const char*)text, size),
					XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
				munmap(text, size);
				if (keymap != NULL) {
					if (self->keymap != NULL)
						xkb_keymap_unref(self->keymap);
					self->keymap = keymap;
				}
			}
		}
		// The descriptor is ours whatever the format, so it is closed on every path.
		close(fd);
	}

	// These do nothing but must exist: libwayland aborts when an event arrives for a null listener
	// entry.
	static void Enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
	static void Leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
	static void Key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t,
		uint32_t) {}
	static void Modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t,
		uint32_t, uint32_t) {}
	static void RepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
};


LatinKeys::LatinKeys()
	:
	fUsed(false),
	fX11(NULL),
	fWayland(NULL)
{
}


LatinKeys::~LatinKeys()
{
	Unset();
}


void
LatinKeys::Use(SDL_Window* window)
{
	if (fUsed || window == NULL)
		return;
	// Set before the query, so a failed attempt is not repeated and US places stay in force.
	fUsed = true;

	SDL_SysWMinfo info;
	// SDL checks this version and fails the call if it is not filled in.
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info))
		return;
	if (info.subsystem == SDL_SYSWM_X11)
		fX11 = info.info.x11.display;
	else if (info.subsystem == SDL_SYSWM_WAYLAND)
		_UseWayland(info.info.wl.display);
}


void
LatinKeys::_UseWayland(wl_display* display)
{
	if (display == NULL)
		return;

	Wayland* wayland = new Wayland;
	wayland->display = display;
	// Keymaps come without include paths or names to look up.
	wayland->context = xkb_context_new((xkb_context_flags)(
		XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
	wayland->queue = wl_display_create_queue(display);
	wayland->wrapper = wayland->queue != NULL
		? (wl_display*)wl_proxy_create_wrapper(display) : NULL;
	if (wayland->context == NULL || wayland->wrapper == NULL) {
		delete wayland;
		return;
	}
	// Must precede the registry request: the registry takes its queue from the wrapper, and the
	// seat and keyboard inherit it in turn.
	wl_proxy_set_queue((wl_proxy*)wayland->wrapper, wayland->queue);
	wayland->registry = wl_display_get_registry(wayland->wrapper);
	static const wl_registry_listener kRegistryListener = { &Wayland::Global,
		&Wayland::GlobalRemove };
	wl_registry_add_listener(wayland->registry, &kRegistryListener, wayland);
	// The globals, then the seat's capabilities, then the keymap.
	for (int i = 0; i < 3; i++) {
		// Blocks for the compositor's answer. Each pass runs the handler that sends the request
		// the next pass waits on.
		if (wl_display_roundtrip_queue(display, wayland->queue) < 0)
			break;
	}
	fWayland = wayland;
}


void
LatinKeys::Unset()
{
	// Keeps a later Use from attaching to a display that is going away.
	fUsed = true;
	fX11 = NULL;
	delete fWayland;
	fWayland = NULL;
}


char
LatinKeys::Find(SDL_Scancode code)
{
	for (const auto& key : kKeys) {
		if (key.code != code)
			continue;
		// For A, 30 + 8 asks for keycode 38.
		char latin = _FromKeymap(key.evdev + kEvdevToKeycode);
		return latin != 0 ? latin : key.us;
	}
	return 0;
}


char
LatinKeys::_FromKeymap(uint32 keycode)
{
	if (fX11 != NULL) {
		// Xlib keeps its copy of the server's keymap up to date.
		for (int group = 0; group < XkbNumKbdGroups; group++) {
			// Level 0 is the key without Shift. With Russian in group 0 and US in group 1, the W
			// key gives 0x6c3 first, then 'w', which is returned.
			KeySym keysym = XkbKeycodeToKeysym(fX11, (KeyCode)keycode, group,
				0);
			if (is_latin(keysym))
				return (char)keysym;
		}
		return 0;
	}
	if (fWayland == NULL)
		return 0;

	// Handles only events already read, so it does not block. It has to come before the keymap
	// pointer is fetched, because a Keymap event handled here may free the old keymap.
	wl_display_dispatch_queue_pending(fWayland->display, fWayland->queue);
	xkb_keymap* keymap = fWayland->keymap;
	if (keymap == NULL)
		return 0;
	xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap,
		keycode);
	for (xkb_layout_index_t layout = 0; layout < layouts; layout++) {
		const xkb_keysym_t* keysyms = NULL;
		int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, layout,
			0, &keysyms);
		// A level may hold no keysym or several; only a single one counts as the key's character.
		if (count == 1 && is_latin(keysyms[0]))
			return (char)keysyms[0];
	}
	return 0;
}

}	// namespace BPrivate
