#ifndef ICON_RECIPROCALS_H
#define ICON_RECIPROCALS_H

// Division by an alpha total (1 ... 255) as a multiplication: for the
// numerators straight-alpha blending makes (below 2^16) it gives exactly
// n / d, without the divider's latency, which otherwise dominates large
// translucent shapes over translucent pixels.

#include <SupportDefs.h>

namespace icon {

struct Reciprocals {
	uint64	values[256];

	constexpr Reciprocals()
		:
		values()
	{
		for (uint32 d = 1; d < 256; d++)
			values[d] = ((uint64)1 << 32) / d + 1;
	}
};

inline constexpr Reciprocals kReciprocals;


// n / d for n < 65536 and 1 <= d <= 255.
inline uint32
DivideByAlpha(uint32 n, uint32 d)
{
	return (uint32)((n * kReciprocals.values[d]) >> 32);
}

} // namespace icon

#endif // ICON_RECIPROCALS_H
