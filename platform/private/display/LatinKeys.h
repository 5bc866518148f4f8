#ifndef _LATIN_KEYS_H
#define _LATIN_KEYS_H

// What a key gives a shortcut when the active layout puts a non-Latin
// character on it (Russian, Greek, ...): the Latin character the key has in
// the first group of the keymap that gives it one (XKB on X11, the
// compositor's xkbcommon keymap on Wayland), else the one it has on a US
// keyboard. Desktop toolkits find shortcuts the same way, so Ctrl+W closes
// a window whatever the layout. Loop thread only.

#include <SDL_scancode.h>

#include <SupportDefs.h>

struct SDL_Window;
typedef struct _XDisplay Display;
struct wl_display;

namespace BPrivate {

class LatinKeys {
public:
								LatinKeys();
								~LatinKeys();

	// Reads the keymap of the display the window is on, from the first
	// call on; without one, US keyboard places only.
			void				Use(SDL_Window* window);
	// Before the display goes away.
			void				Unset();

	// The key's Latin character (printable ASCII, lower case where the
	// keymap has it so), or 0 when it has none.
			char				Find(SDL_Scancode code);

private:
			struct Wayland;

			void				_UseWayland(wl_display* display);
			char				_FromKeymap(uint32 keycode);

			bool				fUsed;
			Display*			fX11;
			Wayland*			fWayland;
};

}	// namespace BPrivate

#endif // _LATIN_KEYS_H
