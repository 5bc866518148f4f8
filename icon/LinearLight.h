#ifndef ICON_LINEAR_LIGHT_H
#define ICON_LINEAR_LIGHT_H

// The pixels as the renderer works on them: B, G, R, A bytes, colour in
// linear light (through the platform's 8-bit gamma-2.2 tables) and
// premultiplied by alpha, with the platform's integer blending rules. The
// bitmap is turned into this form row by row before drawing and back into
// straight sRGB afterwards.

#include "icon/Icon.h"

#include <string.h>

namespace icon {

// The two 256-entry tables: sRGB to linear and back, each
// round(255 * (i / 255)^gamma) for gamma 2.2 and 1 / 2.2.
const uint8* ToLinear();
const uint8* FromLinear();

// A colour in working form, B, G, R, A in memory order: each component
// through ToLinear(), then premultiplied, truncating (255 at alpha 128
// gives 127).
uint32 WorkingColor(const Color& color);

// What an opaque pixel of working colour c becomes in the bitmap: its
// colour back through FromLinear().
uint32 FinalColor(uint32 c);

inline uint32
PackPixel(uint32 b, uint32 g, uint32 r, uint32 a)
{
	const uint8 bytes[4] = {(uint8)b, (uint8)g, (uint8)r, (uint8)a};
	uint32 word;
	memcpy(&word, bytes, 4);
	return word;
}


// Blends the working colour c (B, G, R, A bytes) onto the pixel p at cover
// k (1 ... 255). A transparent colour leaves p; a colour whose alpha at
// that cover is full replaces it.
inline void
BlendPixel(uint8* p, const uint8* c, uint32 k)
{
	const uint32 alpha = c[3];
	if (alpha == 0)
		return;
	const uint32 weight = k + 1;
	const uint32 covered = (alpha * weight) >> 8;
	if (covered == 255) {
		memcpy(p, c, 4);
		return;
	}
	const uint32 rest = 255 - covered;
	p[0] = (uint8)((p[0] * rest + c[0] * weight) >> 8);
	p[1] = (uint8)((p[1] * rest + c[1] * weight) >> 8);
	p[2] = (uint8)((p[2] * rest + c[2] * weight) >> 8);
	p[3] = (uint8)(255 - ((rest * (255 - p[3])) >> 8));
}


// Adds the working colour c at cover k (1 ... 255) to the mix m of the
// styles that share a pixel: at full cover an opaque colour replaces the
// mix, any other adds; below it each component adds c * k / 256, rounded.
// Components stop at 255.
inline void
AddToMix(uint8* m, const uint8* c, uint32 k)
{
	if (k == 255) {
		if (c[3] == 255) {
			memcpy(m, c, 4);
			return;
		}
		for (int i = 0; i < 4; i++) {
			uint32 sum = m[i] + c[i];
			m[i] = (uint8)(sum > 255 ? 255 : sum);
		}
		return;
	}
	for (int i = 0; i < 4; i++) {
		uint32 sum = m[i] + ((c[i] * k + 127) >> 8);
		m[i] = (uint8)(sum > 255 ? 255 : sum);
	}
}


// Readies a row of straight sRGB pixels for drawing: with alpha, colours
// to working form (premultiplied); without, every pixel opaque.
void ToWorkingRow(uint8* row, int32 width, bool hasAlpha);

// Back to straight sRGB: R, G and B through FromLinear(); with alpha, then
// demultiplied in linear light (opaque and transparent pixels as they
// are), without, the fourth byte 255.
void FromWorkingRow(uint8* row, int32 width, bool hasAlpha);

} // namespace icon

#endif // ICON_LINEAR_LIGHT_H
