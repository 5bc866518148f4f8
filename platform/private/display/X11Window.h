#ifndef _X11_WINDOW_H
#define _X11_WINDOW_H

// What the SDL backend does to an SDL window on X11 beyond SDL: its icon
// at several sizes, and the picture of an outline drag drawn by the X
// server, so that a drag costs the program next to nothing. Loop thread
// only; every call does nothing where the window is not on X11.

#include <vector>

#include <SupportDefs.h>

struct SDL_Window;
typedef struct _XDisplay Display;

namespace BPrivate {

class X11Window {
public:
								X11Window();
								~X11Window();

			bool				SetTo(SDL_Window* window);
			bool				IsValid() const { return fDisplay != NULL; }
	// Whether DrawDragStep can draw on this window's visual.
			bool				CanDrawDrag() const
									{ return fDisplay != NULL && fMasked; }

	// _NET_WM_ICON: width, height, then the pixels, for each size.
			void				SetIcon(const std::vector<uint32>& icon);

	// The background the server fills what the window newly uncovers
	// with; the content it has stays at the top left as the window
	// grows or shrinks.
			void				KeepContentOnResize(const uint8 background[3]);

	// One step of an outline drag, in place of a new window surface:
	// the server fills what lies beyond the last frame with the
	// background, the frame's pixels under the last outline are put back
	// (all of the frame when it is new, or after an exposure that was not
	// the growth's), and a line along the new edges marks the size to
	// come.
			void				DrawDragStep(const uint8* frame, int32 frameWidth,
									int32 frameHeight, int32 width,
									int32 height, const uint8 background[3],
									bool exposed, bool newFrame);
	// The drag is over: the next present goes through SDL again.
			void				EndDrag();

private:
			void				_PutFrame(const uint8* frame, int32 frameWidth,
									int32 x, int32 y, int32 width,
									int32 height);
			unsigned long		_Pixel(uint8 red, uint8 green, uint8 blue);

			Display*			fDisplay;
			unsigned long		fWindow;
			void*				fGC;
			int32				fOutlineWidth;
			int32				fOutlineHeight;
			bool				fGrew;
			bool				fMasked;
			int					fDepth;
			void*				fVisual;
};

}	// namespace BPrivate

#endif // _X11_WINDOW_H
