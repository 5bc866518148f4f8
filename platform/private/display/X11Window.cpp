#include "X11Window.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace BPrivate {

namespace {

// How far a channel mask reaches up, to place an 8-bit channel in it.
unsigned long
place(uint8 value, unsigned long mask)
{
	if (mask == 0)
		return 0;
	int shift = 0;
	while ((mask & 1) == 0) {
		mask >>= 1;
		shift++;
	}
	int bits = 0;
	while ((mask & 1) != 0) {
		mask >>= 1;
		bits++;
	}
	unsigned long scaled = bits >= 8 ? (unsigned long)value << (bits - 8)
		: (unsigned long)value >> (8 - bits);
	return scaled << shift;
}

}	// namespace


X11Window::X11Window()
	:
	fDisplay(NULL),
	fWindow(0),
	fGC(NULL),
	fOutlineWidth(0),
	fOutlineHeight(0),
	fGrew(false),
	fMasked(false),
	fDepth(0),
	fVisual(NULL)
{
}


X11Window::~X11Window()
{
	if (fGC != NULL)
		XFreeGC(fDisplay, (GC)fGC);
}


bool
X11Window::SetTo(SDL_Window* window)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (window == NULL || !SDL_GetWindowWMInfo(window, &info)
		|| info.subsystem != SDL_SYSWM_X11) {
		return false;
	}
	XWindowAttributes attributes;
	if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window,
			&attributes) == 0)
		return false;

	fDisplay = info.info.x11.display;
	fWindow = info.info.x11.window;
	fDepth = attributes.depth;
	fVisual = attributes.visual;
	// Pixels by channel masks, as SDL's own images have them (Xvfb's
	// default visual is DirectColor).
	fMasked = attributes.visual->c_class == TrueColor
		|| attributes.visual->c_class == DirectColor;
	fGC = XCreateGC(fDisplay, fWindow, 0, NULL);
	return true;
}


void
X11Window::SetIcon(const std::vector<uint32>& icon)
{
	if (fDisplay == NULL || icon.empty())
		return;

	// Format 32 properties go through Xlib as longs, whatever their size.
	std::vector<long> data(icon.begin(), icon.end());
	Atom property = XInternAtom(fDisplay, "_NET_WM_ICON", False);
	XChangeProperty(fDisplay, fWindow, property, XA_CARDINAL, 32,
		PropModeReplace, (const unsigned char*)data.data(), (int)data.size());
	XFlush(fDisplay);
}


void
X11Window::KeepContentOnResize(const uint8 background[3])
{
	if (fDisplay == NULL || !fMasked)
		return;

	XSetWindowAttributes attributes;
	attributes.bit_gravity = NorthWestGravity;
	attributes.background_pixel = _Pixel(background[0], background[1],
		background[2]);
	XChangeWindowAttributes(fDisplay, fWindow, CWBitGravity | CWBackPixel,
		&attributes);
}


void
X11Window::DrawDragStep(const uint8* frame, int32 frameWidth,
	int32 frameHeight, int32 width, int32 height, const uint8 background[3],
	bool exposed, bool newFrame)
{
	if (fDisplay == NULL || !fMasked)
		return;

	GC gc = (GC)fGC;
	unsigned long fill = _Pixel(background[0], background[1], background[2]);
	int32 coveredWidth = frame != NULL ? std::min(frameWidth, width) : 0;
	int32 coveredHeight = frame != NULL ? std::min(frameHeight, height) : 0;

	// Growing, the server keeps the content and exposes only what is
	// new, which the fill below covers, in this step or soon after; an
	// exposure otherwise (a window above moved away) may have lost any of
	// it.
	if (width != fOutlineWidth || height != fOutlineHeight)
		fGrew = width > fOutlineWidth || height > fOutlineHeight;
	if (newFrame || (exposed && !fGrew)) {
		_PutFrame(frame, frameWidth, 0, 0, coveredWidth, coveredHeight);
	} else if (fOutlineWidth > 0 && fOutlineHeight > 0) {
		// The last outline's lines, where the window still has them: the
		// frame's pixels where it covers them, the background elsewhere.
		int32 lastRight = fOutlineWidth - 1;
		int32 lastBottom = fOutlineHeight - 1;
		const int32 lines[4][4] = {
			{ 0, 0, fOutlineWidth, 1 },
			{ 0, lastBottom, fOutlineWidth, 1 },
			{ 0, 0, 1, fOutlineHeight },
			{ lastRight, 0, 1, fOutlineHeight },
		};
		for (const auto& line : lines) {
			int32 right = std::min(line[0] + line[2], width);
			int32 bottom = std::min(line[1] + line[3], height);
			int32 frameRight = std::min(right, coveredWidth);
			int32 frameBottom = std::min(bottom, coveredHeight);
			if (frameRight > line[0] && frameBottom > line[1]) {
				_PutFrame(frame, frameWidth, line[0], line[1],
					frameRight - line[0], frameBottom - line[1]);
			}
		}
	}

	// Beyond the frame: the background, over whatever the last step left.
	XSetForeground(fDisplay, gc, fill);
	if (coveredWidth < width) {
		XFillRectangle(fDisplay, fWindow, gc, coveredWidth, 0,
			width - coveredWidth, height);
	}
	if (coveredHeight < height && coveredWidth > 0) {
		XFillRectangle(fDisplay, fWindow, gc, 0, coveredHeight, coveredWidth,
			height - coveredHeight);
	}

	XSetForeground(fDisplay, gc, _Pixel(background[0] / 3,
		background[1] / 3, background[2] / 3));
	XRectangle edges[4] = {
		{ 0, 0, (unsigned short)width, 1 },
		{ 0, (short)(height - 1), (unsigned short)width, 1 },
		{ 0, 0, 1, (unsigned short)height },
		{ (short)(width - 1), 0, 1, (unsigned short)height },
	};
	XFillRectangles(fDisplay, fWindow, gc, edges, 4);
	fOutlineWidth = width;
	fOutlineHeight = height;
	XFlush(fDisplay);
}


void
X11Window::EndDrag()
{
	fGrew = false;
	fOutlineWidth = 0;
	fOutlineHeight = 0;
}


void
X11Window::_PutFrame(const uint8* frame, int32 frameWidth, int32 x, int32 y,
	int32 width, int32 height)
{
	if (frame == NULL || width <= 0 || height <= 0)
		return;

	Visual* visual = (Visual*)fVisual;
	bool direct = fDepth >= 24 && visual->red_mask == 0xff0000
		&& visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
	const uint8* origin = frame + ((size_t)y * frameWidth + x) * 4;
	if (direct) {
		// B, G, R, A bytes are a 32-bit pixel of this visual in the
		// client's byte order, which Xlib converts as needed.
		XImage* image = XCreateImage(fDisplay, visual, fDepth, ZPixmap, 0,
			(char*)origin, width, height, 32, frameWidth * 4);
		if (image == NULL)
			return;
		image->byte_order = LSBFirst;
		XPutImage(fDisplay, fWindow, (GC)fGC, image, 0, 0, x, y, width,
			height);
		image->data = NULL;
		XDestroyImage(image);
		return;
	}

	// Other visuals (16-bit screens): pixel by pixel into the server's
	// format; the lines of an outline are short work.
	XImage* image = XCreateImage(fDisplay, visual, fDepth, ZPixmap, 0, NULL,
		width, height, 32, 0);
	if (image == NULL)
		return;
	image->data = (char*)malloc((size_t)image->bytes_per_line * height);
	if (image->data == NULL) {
		XDestroyImage(image);
		return;
	}
	for (int32 row = 0; row < height; row++) {
		const uint8* pixel = origin + (size_t)row * frameWidth * 4;
		for (int32 column = 0; column < width; column++, pixel += 4) {
			XPutPixel(image, column, row,
				_Pixel(pixel[2], pixel[1], pixel[0]));
		}
	}
	XPutImage(fDisplay, fWindow, (GC)fGC, image, 0, 0, x, y, width, height);
	XDestroyImage(image);
}


unsigned long
X11Window::_Pixel(uint8 red, uint8 green, uint8 blue)
{
	Visual* visual = (Visual*)fVisual;
	return place(red, visual->red_mask) | place(green, visual->green_mask)
		| place(blue, visual->blue_mask);
}

}	// namespace BPrivate
