#ifndef _GRAPHICS_DEFS_H
#define _GRAPHICS_DEFS_H

#include <SupportDefs.h>

struct rgb_color {
	uint8	red;
	uint8	green;
	uint8	blue;
	uint8	alpha;

	rgb_color&	set_to(uint8 r, uint8 g, uint8 b, uint8 a = 255)
				{ red = r; green = g; blue = b; alpha = a; return *this; }
	bool		operator==(const rgb_color& other) const
				{ return red == other.red && green == other.green
					&& blue == other.blue && alpha == other.alpha; }
	bool		operator!=(const rgb_color& other) const
				{ return !(*this == other); }
};

inline rgb_color
make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
	rgb_color color = {red, green, blue, alpha};
	return color;
}

// Eight rows of eight pixels, a byte a row with the leftmost pixel in the
// high bit. Drawing calls take the high colour where a bit is set and the
// low colour where it is clear; the pattern repeats across the drawing.
struct pattern {
	uint8	data[8];
};

inline bool
operator==(const pattern& a, const pattern& b)
{
	for (int i = 0; i < 8; i++) {
		if (a.data[i] != b.data[i])
			return false;
	}
	return true;
}

inline bool
operator!=(const pattern& a, const pattern& b)
{
	return !(a == b);
}

extern const pattern B_SOLID_HIGH;
extern const pattern B_MIXED_COLORS;
extern const pattern B_SOLID_LOW;

// Names a screen; this stand-in has one.
struct screen_id {
	int32	id;
};

extern const screen_id B_MAIN_SCREEN_ID;

extern const rgb_color B_TRANSPARENT_COLOR;
extern const rgb_color B_TRANSPARENT_32_BIT;

enum color_space {
	B_NO_COLOR_SPACE = 0x0000,
	B_GRAY1 = 0x0001,
	B_GRAY8 = 0x0002,
	B_CMAP8 = 0x0004,
	B_RGB15 = 0x0010,
	B_RGBA15 = 0x2010,
	B_RGB16 = 0x0005,
	B_RGB24 = 0x0003,
	B_RGB32 = 0x0008,
	B_RGBA32 = 0x2008,
	B_RGB32_BIG = 0x1008,
	B_RGBA32_BIG = 0x3008
};

enum drawing_mode {
	B_OP_COPY = 0,
	B_OP_OVER = 1,
	B_OP_ERASE = 2,
	B_OP_INVERT = 3,
	B_OP_ADD = 4,
	B_OP_SUBTRACT = 5,
	B_OP_BLEND = 6,
	B_OP_MIN = 7,
	B_OP_MAX = 8,
	B_OP_SELECT = 9,
	B_OP_ALPHA = 10
};

enum source_alpha {
	B_PIXEL_ALPHA = 0,
	B_CONSTANT_ALPHA = 1
};

enum alpha_function {
	B_ALPHA_OVERLAY = 0,
	B_ALPHA_COMPOSITE = 1
};

// Bytes a pixel of the colour space takes in memory, and the bytes a row of
// width pixels takes (rows are padded to 4 bytes); 0 when not known.
size_t bytes_per_pixel_of(color_space space);
size_t bytes_per_row_of(color_space space, int32 width);

#endif // _GRAPHICS_DEFS_H
