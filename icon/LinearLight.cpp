/*
 * Converts colours and rows of pixels between straight sRGB and the renderer's working form,
 * linear and premultiplied. One set of tables, built on first use and then only read, serves the
 * conversions in both directions. ToWorkingRow() belongs before drawing and FromWorkingRow() after
 * it, with the same hasAlpha. The 8-bit steps round, so a trip there and back can shift a value
 * slightly.
 */
#include "icon/LinearLight.h"

#include <math.h>

namespace icon {

namespace {

struct Tables {
	uint8	toLinear[256];
	uint8	fromLinear[256];
	// Straight sRGB of a linear premultiplied value v at alpha a, for
	// 0 < a < 255: [(a - 1) * 256 + v].
	uint8	straight[254 * 256];

	Tables()
	{
		for (int i = 0; i < 256; i++) {
			// Dark values collapse: 0 to 14 all become 0, while 128 becomes 56, which fromLinear
			// takes back to 128.
			toLinear[i] = (uint8)floor(255 * pow(i / 255.0, 2.2) + 0.5);
			fromLinear[i] = (uint8)floor(255 * pow(i / 255.0, 1 / 2.2) + 0.5);
		}
		// From the gamma-encoded premultiplied value the platform leaves:
		// back to linear, divided by alpha (at most 1), encoded again.
		for (int a = 1; a < 255; a++) {
			for (int v = 0; v < 256; v++) {
				// Grey 128 at alpha 128 is 28 in working form; 28 encodes to 93, and these steps
				// turn 93 into 127.
				double encoded = fromLinear[v] / 255.0;
				double linear = pow(encoded, 2.2) * 255 / a;
				if (linear > 1)
					linear = 1;
				straight[(a - 1) * 256 + v]
					= (uint8)floor(255 * pow(linear, 1 / 2.2) + 0.5);
			}
		}
	}
};


const Tables&
TheTables()
{
	static const Tables tables;
	return tables;
}

} // namespace


const uint8*
ToLinear()
{
	return TheTables().toLinear;
}


const uint8*
FromLinear()
{
	return TheTables().fromLinear;
}


uint32
WorkingColor(const Color& color)
{
	const uint8* linear = ToLinear();
	uint32 r = linear[color.red];
	uint32 g = linear[color.green];
	uint32 b = linear[color.blue];
	uint32 a = color.alpha;
	if (a == 0)
		return 0;
	// At alpha 255 the shift would lose a step (255 * 255 >> 8 is 254), so opaque colours skip it.
	if (a < 255) {
		r = (r * a) >> 8;
		g = (g * a) >> 8;
		b = (b * a) >> 8;
	}
	return PackPixel(b, g, r, a);
}


uint32
FinalColor(uint32 c)
{
	const uint8* encode = FromLinear();
	uint8 bytes[4];
	memcpy(bytes, &c, 4);
	return PackPixel(encode[bytes[0]], encode[bytes[1]], encode[bytes[2]],
		255);
}


void
ToWorkingRow(uint8* row, int32 width, bool hasAlpha)
{
	const uint8* linear = ToLinear();
	for (int32 x = 0; x < width; x++) {
		uint8* p = row + x * 4;
		uint32 word;
		memcpy(&word, p, 4);
		// A zero word converts to zero; without alpha, the loop below still sets its fourth byte.
		if (word == 0)
			continue;
		if (!hasAlpha) {
			p[0] = linear[p[0]];
			p[1] = linear[p[1]];
			p[2] = linear[p[2]];
			p[3] = 255;
			continue;
		}
		word = WorkingColor(Color{p[2], p[1], p[0], p[3]});
		memcpy(p, &word, 4);
	}
	if (!hasAlpha) {
		for (int32 x = 0; x < width; x++)
			row[x * 4 + 3] = 255;
	}
}


void
FromWorkingRow(uint8* row, int32 width, bool hasAlpha)
{
	const Tables& tables = TheTables();
	const uint8* encode = tables.fromLinear;
	// Runs of one colour are common: each pixel like the one before takes
	// its result.
	uint32 last = 0;
	// With alpha, a zero pixel stays zero, which makes this starting pair a valid result.
	uint32 result = 0;
	for (int32 x = 0; x < width; x++) {
		uint8* p = row + x * 4;
		uint32 word;
		memcpy(&word, p, 4);
		if (word == last) {
			memcpy(p, &result, 4);
			continue;
		}
		last = word;
		uint32 a = p[3];
		if (!hasAlpha || a == 255) {
			p[0] = encode[p[0]];
			p[1] = encode[p[1]];
			p[2] = encode[p[2]];
			p[3] = 255;
		} else if (a != 0) {
			const uint8* straight = tables.straight + (a - 1) * 256;
			p[0] = straight[p[0]];
			p[1] = straight[p[1]];
			p[2] = straight[p[2]];
		}
		memcpy(&result, p, 4);
	}
}

} // namespace icon
