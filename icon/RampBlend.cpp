#include "icon/RampBlend.h"

#include "icon/StraightAlpha.h"

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define ICON_HAVE_SSE2_CODE 1
#endif

namespace icon {

namespace {

inline void
BlendPixel(uint8* p, uint32 color, uint32 cover, bool opaque)
{
	uint32 alpha = MultiplyAlpha(color >> 24, cover);
	uint32 b = color & 0xff;
	uint32 g = (color >> 8) & 0xff;
	uint32 r = (color >> 16) & 0xff;
	if (opaque)
		BlendStraight<true>(p, r, g, b, alpha);
	else
		BlendStraight<false>(p, r, g, b, alpha);
}


#ifdef ICON_HAVE_SSE2_CODE

__attribute__((target("sse2"))) void
BlendRampSse2(uint8* pixels, const uint8* indices, const uint32* ramp,
	const uint8* covers, uint8 cover, int32 count, bool opaque)
{
	const __m128i zero = _mm_setzero_si128();
	const __m128i round = _mm_set1_epi32(128);
	const __m128i round16 = _mm_set1_epi16(128);
	const __m128i full = _mm_set1_epi16(255);
	const __m128i alphaMask = _mm_set1_epi32((int)0xff000000);
	const __m128i colorMask = _mm_set1_epi32(0x00ffffff);
	const __m128i constantCover = _mm_set1_epi32(cover);
	int32 i = 0;
	for (; i + 4 <= count; i += 4) {
		uint8* p = pixels + i * 4;
		__m128i colors = _mm_set_epi32((int)ramp[indices[i + 3]],
			(int)ramp[indices[i + 2]], (int)ramp[indices[i + 1]],
			(int)ramp[indices[i]]);
		__m128i coverage = covers == nullptr ? constantCover
			: _mm_set_epi32(covers[i + 3], covers[i + 2], covers[i + 1],
				covers[i]);
		// alpha = colour alpha * coverage / 255 in 32-bit lanes; the
		// products fit the low 16 bits, whose high halves stay zero.
		__m128i t = _mm_add_epi32(_mm_mullo_epi16(_mm_srli_epi32(colors, 24),
			coverage), round);
		__m128i alpha = _mm_srli_epi32(_mm_add_epi32(t, _mm_srli_epi32(t, 8)),
			8);
		__m128i below = _mm_loadu_si128((const __m128i*)p);
		__m128i belowAlpha = _mm_and_si128(below, alphaMask);

		if (opaque || _mm_movemask_epi8(_mm_cmpeq_epi32(belowAlpha,
				alphaMask)) == 0xffff) {
			// Over opaque pixels: (s * a + d * (255 - a)) / 255, rounded,
			// per channel in 16-bit lanes; the result stays opaque. An
			// alpha of 0 keeps d, of 255 gives s, as the scalar blend does.
			__m128i alpha16 = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
			__m128i weightLow = _mm_unpacklo_epi32(alpha16, alpha16);
			__m128i weightHigh = _mm_unpackhi_epi32(alpha16, alpha16);
			__m128i sourceLow = _mm_unpacklo_epi8(colors, zero);
			__m128i sourceHigh = _mm_unpackhi_epi8(colors, zero);
			__m128i belowLow = _mm_unpacklo_epi8(below, zero);
			__m128i belowHigh = _mm_unpackhi_epi8(below, zero);
			__m128i low = _mm_add_epi16(_mm_add_epi16(
				_mm_mullo_epi16(sourceLow, weightLow),
				_mm_mullo_epi16(belowLow, _mm_sub_epi16(full, weightLow))),
				round16);
			__m128i high = _mm_add_epi16(_mm_add_epi16(
				_mm_mullo_epi16(sourceHigh, weightHigh),
				_mm_mullo_epi16(belowHigh, _mm_sub_epi16(full, weightHigh))),
				round16);
			low = _mm_srli_epi16(_mm_add_epi16(low, _mm_srli_epi16(low, 8)), 8);
			high = _mm_srli_epi16(_mm_add_epi16(high, _mm_srli_epi16(high, 8)),
				8);
			_mm_storeu_si128((__m128i*)p, _mm_or_si128(
				_mm_packus_epi16(low, high), alphaMask));
			continue;
		}
		if (_mm_movemask_epi8(_mm_cmpeq_epi32(belowAlpha, zero)) == 0xffff) {
			// Over transparent pixels the source lands as it is, with its
			// covered alpha; where that is 0 the pixel stays.
			__m128i landed = _mm_or_si128(_mm_and_si128(colors, colorMask),
				_mm_slli_epi32(alpha, 24));
			__m128i keep = _mm_cmpeq_epi32(alpha, zero);
			_mm_storeu_si128((__m128i*)p, _mm_or_si128(
				_mm_and_si128(keep, below), _mm_andnot_si128(keep, landed)));
			continue;
		}
		for (int32 k = i; k < i + 4; k++) {
			BlendPixel(pixels + k * 4, ramp[indices[k]],
				covers != nullptr ? covers[k] : cover, opaque);
		}
	}
	for (; i < count; i++) {
		BlendPixel(pixels + i * 4, ramp[indices[i]],
			covers != nullptr ? covers[i] : cover, opaque);
	}
}

#endif // ICON_HAVE_SSE2_CODE

} // namespace


void
BlendRampScalar(uint8* pixels, const uint8* indices, const uint32* ramp,
	const uint8* covers, uint8 cover, int32 count, bool opaque)
{
	for (int32 i = 0; i < count; i++) {
		BlendPixel(pixels + i * 4, ramp[indices[i]],
			covers != nullptr ? covers[i] : cover, opaque);
	}
}


RampBlendFunction
RampBlendSse2()
{
#if defined(__x86_64__) || defined(__SSE2__)
	return BlendRampSse2;
#elif defined(ICON_HAVE_SSE2_CODE)
	__builtin_cpu_init();
	return __builtin_cpu_supports("sse2") ? BlendRampSse2 : nullptr;
#else
	return nullptr;
#endif
}


RampBlendFunction
BestRampBlend()
{
	static const RampBlendFunction best = RampBlendSse2() != nullptr
		? RampBlendSse2() : BlendRampScalar;
	return best;
}

} // namespace icon
