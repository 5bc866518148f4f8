#ifndef ICON_RAMP_BLEND_H
#define ICON_RAMP_BLEND_H

#include <SupportDefs.h>

namespace icon {

// Blends a run of gradient pixels onto pixels in working form (see
// LinearLight): pixel i takes ramp[indices[i]] (B, G, R, A in memory order,
// premultiplied, one uint32 each) at cover covers[i], or `cover` for all
// when covers is null, by BlendPixel's rule.
//
// Two implementations give identical results: a scalar one, and one that
// blends four pixels at a time with SSE2.
typedef void (*RampBlendFunction)(uint8* pixels, const uint8* indices,
	const uint32* ramp, const uint8* covers, uint8 cover, int32 count);

void BlendRampScalar(uint8* pixels, const uint8* indices, const uint32* ramp,
	const uint8* covers, uint8 cover, int32 count);

// Null where the processor (or the build's target) has no SSE2.
RampBlendFunction RampBlendSse2();

// The fastest the processor runs, chosen once.
RampBlendFunction BestRampBlend();

} // namespace icon

#endif // ICON_RAMP_BLEND_H
