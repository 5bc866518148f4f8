#ifndef ICON_STRAIGHT_ALPHA_H
#define ICON_STRAIGHT_ALPHA_H

// Straight (not premultiplied) alpha, one pixel at a time: the rule that
// solid spans, gradient spans and the gradient spans' SSE2 twin all give,
// byte for byte.

#include "icon/Reciprocals.h"

namespace icon {

// a * b / 255, rounded
inline uint32
MultiplyAlpha(uint32 a, uint32 b)
{
	uint32 t = a * b + 128;
	return (t + (t >> 8)) >> 8;
}


// Colour (r, g, b) at alpha over the BGRA pixel p; an opaque target keeps
// its alpha at 255.
template<bool kOpaque>
inline void
BlendStraight(uint8* p, uint32 r, uint32 g, uint32 b, uint32 alpha)
{
	if (alpha == 0)
		return;
	uint32 below = kOpaque ? 255 : p[3];
	if (alpha == 255 || below == 0) {
		p[0] = (uint8)b;
		p[1] = (uint8)g;
		p[2] = (uint8)r;
		p[3] = (uint8)(kOpaque ? 255 : alpha);
		return;
	}
	uint32 rest = 255 - alpha;
	if (below == 255) {
		p[0] = (uint8)MultiplyAlpha(1, b * alpha + p[0] * rest);
		p[1] = (uint8)MultiplyAlpha(1, g * alpha + p[1] * rest);
		p[2] = (uint8)MultiplyAlpha(1, r * alpha + p[2] * rest);
		return;
	}
	uint32 kept = MultiplyAlpha(below, rest);
	uint32 total = alpha + kept;
	p[0] = (uint8)DivideByAlpha(b * alpha + p[0] * kept + total / 2, total);
	p[1] = (uint8)DivideByAlpha(g * alpha + p[1] * kept + total / 2, total);
	p[2] = (uint8)DivideByAlpha(r * alpha + p[2] * kept + total / 2, total);
	p[3] = (uint8)total;
}

} // namespace icon

#endif // ICON_STRAIGHT_ALPHA_H
