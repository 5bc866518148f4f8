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

// Straight alpha over an opaque frame: d + (s - d) * a / 255, rounded to
// nearest, written as (d * (255 - a) + s * a) / 255 so that it stays
// unsigned. 255 is odd, so there are no ties to break.
inline uint8
blend_channel(uint8 destination, uint8 source, uint8 alpha)
{
	uint32 sum = (uint32)destination * (255 - alpha) + (uint32)source * alpha;
	return (uint8)((sum + 127) / 255);
}

}	// namespace BPrivate

#endif // _VIEW_PRIVATE_H
