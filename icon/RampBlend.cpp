#include "icon/RampBlend.h"

#include "icon/LinearLight.h"

namespace icon {

void
BlendRampScalar(uint8* pixels, const uint8* indices, const uint32* ramp,
	const uint8* covers, uint8 cover, int32 count)
{
	for (int32 i = 0; i < count; i++) {
		BlendPixel(pixels + i * 4, (const uint8*)&ramp[indices[i]],
			covers != nullptr ? covers[i] : cover);
	}
}


RampBlendFunction
RampBlendSse2()
{
	return nullptr;
}


RampBlendFunction
BestRampBlend()
{
	static const RampBlendFunction best = RampBlendSse2() != nullptr
		? RampBlendSse2() : BlendRampScalar;
	return best;
}

} // namespace icon
