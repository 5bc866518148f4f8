#ifndef ICON_RAMP_BLEND_H
#define ICON_RAMP_BLEND_H

#include <SupportDefs.h>

namespace icon {

// Blends a run of gradient pixels over 32-bit pixels in straight alpha:
// pixel i takes ramp[indices[i]] (B, G, R, A in memory order, one uint32
// each) at coverage covers[i], or `cover` for all when covers is null. The
// arithmetic is the renderer's StraightBgra blend, pixel for pixel; with
// `opaque` (B_RGB32) every target pixel counts as opaque and must carry 255
// in its fourth byte.
//
// Two implementations give identical results: a scalar one, and one that
// looks up and blends four pixels at a time with SSE2 where every target
// pixel of the four is transparent or every one opaque (what nearly all
// pixels of an icon are), falling back to the scalar blend otherwise.
typedef void (*RampBlendFunction)(uint8* pixels, const uint8* indices,
	const uint32* ramp, const uint8* covers, uint8 cover, int32 count,
	bool opaque);

void BlendRampScalar(uint8* pixels, const uint8* indices, const uint32* ramp,
	const uint8* covers, uint8 cover, int32 count, bool opaque);

// Null where the processor (or the build's target) has no SSE2.
RampBlendFunction RampBlendSse2();

// The fastest the processor runs, chosen once.
RampBlendFunction BestRampBlend();

} // namespace icon

#endif // ICON_RAMP_BLEND_H
