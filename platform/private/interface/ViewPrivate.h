#ifndef _VIEW_PRIVATE_H
#define _VIEW_PRIVATE_H

#include <GraphicsDefs.h>
#include <Point.h>

namespace BPrivate {

// The frame a window renders into: rows of B,G,R,A bytes.
struct render_target {
	uint8*		bits;
	int32		width;
	int32		height;
	int32		bytesPerRow;
};

struct view_state {
	rgb_color		highColor;
	rgb_color		lowColor;
	drawing_mode	drawingMode;
	source_alpha	sourceAlpha;
	alpha_function	alphaFunction;
	float			penSize;
	BPoint			penLocation;
	view_state*		previous;
};

// Straight alpha over an opaque frame, rounded to nearest.
inline uint8
blend_channel(uint8 destination, uint8 source, uint8 alpha)
{
	int32 delta = ((int32)source - (int32)destination) * alpha;
	delta = delta >= 0 ? (delta + 127) / 255 : -((-delta + 127) / 255);
	return (uint8)(destination + delta);
}

}	// namespace BPrivate

#endif // _VIEW_PRIVATE_H
