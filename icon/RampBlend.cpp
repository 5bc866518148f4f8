#include "icon/RampBlend.h"

#include "icon/LinearLight.h"

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define ICON_HAVE_SSE2_CODE 1
#endif

namespace icon {

namespace {

#ifdef ICON_HAVE_SSE2_CODE

// BlendPixel four pixels at a time, in 16-bit lanes. With premultiplied
// colours (no component above alpha) p * rest + c * (k + 1) stays below
// 65536. Alpha takes the same lanes with p's alpha inverted and no colour:
// 255 - (rest * (255 - p.a) >> 8). Full cover of an opaque colour gives the
// colour by the same sums; a transparent colour leaves the pixel.
__attribute__((target("sse2"))) void
BlendRampSse2(uint8* pixels, const uint8* indices, const uint32* ramp,
	const uint8* covers, uint8 cover, int32 count)
{
	const __m128i zero = _mm_setzero_si128();
	const __m128i full = _mm_set1_epi32(255);
	const __m128i alphaMask = _mm_set1_epi32((int)0xff000000);
	const __m128i constantCover = _mm_set1_epi32(cover);
	int32 i = 0;
	for (; i + 4 <= count; i += 4) {
		uint8* p = pixels + i * 4;
		const __m128i colors = _mm_set_epi32((int)ramp[indices[i + 3]],
			(int)ramp[indices[i + 2]], (int)ramp[indices[i + 1]],
			(int)ramp[indices[i]]);
		const __m128i coverage = covers == nullptr ? constantCover
			: _mm_set_epi32(covers[i + 3], covers[i + 2], covers[i + 1],
				covers[i]);
		const __m128i weight = _mm_add_epi32(coverage, _mm_set1_epi32(1));
		const __m128i alpha = _mm_srli_epi32(colors, 24);
		// alpha * weight fits the low 16 bits of each 32-bit lane.
		const __m128i covered = _mm_srli_epi32(_mm_mullo_epi16(alpha, weight),
			8);
		const __m128i rest = _mm_sub_epi32(full, covered);

		const __m128i below = _mm_loadu_si128((const __m128i*)p);
		const __m128i source = _mm_andnot_si128(alphaMask, colors);
		const __m128i target = _mm_xor_si128(below, alphaMask);

		const __m128i rest16 = _mm_or_si128(rest, _mm_slli_epi32(rest, 16));
		const __m128i weight16 = _mm_or_si128(weight,
			_mm_slli_epi32(weight, 16));
		const __m128i restLow = _mm_unpacklo_epi32(rest16, rest16);
		const __m128i restHigh = _mm_unpackhi_epi32(rest16, rest16);
		const __m128i weightLow = _mm_unpacklo_epi32(weight16, weight16);
		const __m128i weightHigh = _mm_unpackhi_epi32(weight16, weight16);
		__m128i low = _mm_add_epi16(
			_mm_mullo_epi16(_mm_unpacklo_epi8(target, zero), restLow),
			_mm_mullo_epi16(_mm_unpacklo_epi8(source, zero), weightLow));
		__m128i high = _mm_add_epi16(
			_mm_mullo_epi16(_mm_unpackhi_epi8(target, zero), restHigh),
			_mm_mullo_epi16(_mm_unpackhi_epi8(source, zero), weightHigh));
		low = _mm_srli_epi16(low, 8);
		high = _mm_srli_epi16(high, 8);
		const __m128i blended = _mm_xor_si128(_mm_packus_epi16(low, high),
			alphaMask);
		const __m128i keep = _mm_cmpeq_epi32(alpha, zero);
		_mm_storeu_si128((__m128i*)p, _mm_or_si128(_mm_and_si128(keep, below),
			_mm_andnot_si128(keep, blended)));
	}
	for (; i < count; i++) {
		BlendPixel(pixels + i * 4, (const uint8*)&ramp[indices[i]],
			covers != nullptr ? covers[i] : cover);
	}
}

#endif // ICON_HAVE_SSE2_CODE

} // namespace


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
