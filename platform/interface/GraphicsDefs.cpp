#include <GraphicsDefs.h>

const rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
const rgb_color B_TRANSPARENT_32_BIT = {0x77, 0x74, 0x77, 0x00};

const pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
const pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa,
	0x55}};
const pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};

const screen_id B_MAIN_SCREEN_ID = {0};


// B_GRAY1 packs eight pixels into a byte, so it has no whole bytes per
// pixel and reports 0 here; bytes_per_row_of() knows it.
size_t
bytes_per_pixel_of(color_space space)
{
	switch (space) {
		case B_GRAY8:
		case B_CMAP8:
			return 1;
		case B_RGB15:
		case B_RGBA15:
		case B_RGB16:
			return 2;
		case B_RGB24:
			return 3;
		case B_RGB32:
		case B_RGBA32:
		case B_RGB32_BIG:
		case B_RGBA32_BIG:
			return 4;
		default:
			return 0;
	}
}


size_t
bytes_per_row_of(color_space space, int32 width)
{
	if (width <= 0)
		return 0;

	size_t bytes;
	if (space == B_GRAY1)
		bytes = ((size_t)width + 7) / 8;
	else {
		size_t pixel = bytes_per_pixel_of(space);
		if (pixel == 0)
			return 0;
		bytes = pixel * (size_t)width;
	}
	return (bytes + 3) & ~(size_t)3;
}
