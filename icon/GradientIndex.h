#ifndef ICON_GRADIENT_INDEX_H
#define ICON_GRADIENT_INDEX_H

// Ramp indices (0 ... 255) for runs of pixel centres, from a pixel-to-
// gradient-space map. Written here rather than taken from AGG's
// span_gradient because that one works in int and overflows for the
// far-off points a steep gradient matrix produces.

#include "icon/Icon.h"
#include "icon/SquareRoots.h"

#include "icon/Projective.h"

#include <agg_trans_affine.h>

#include <math.h>
#include <string.h>

namespace icon {


// |atan2(y, x)| in 0 ... pi from an odd polynomial on the first octant
// (error below 2e-6 radians, a seven-thousandth of a ramp step): libm's atan2
// would be most of a conic gradient's cost.
inline double
AbsoluteAngle(double x, double y)
{
	double ax = fabs(x);
	double ay = fabs(y);
	double large = ax > ay ? ax : ay;
	double small = ax > ay ? ay : ax;
	if (!(large > 0))
		return 0;
	double a = small / large;
	double s = a * a;
	double angle = a * (0.99997726 + s * (-0.33262347 + s * (0.19354346
		+ s * (-0.11643287 + s * (0.05265332 + s * -0.01172120)))));
	if (ay > ax)
		angle = M_PI / 2 - angle;
	if (x < 0)
		angle = M_PI - angle;
	return angle;
}


// Colour ramp index for a point in gradient space; roots: SquareRoots().
template<GradientKind kKind>
inline uint8
RampIndex(double x, double y, const uint8* roots)
{
	double value;
	switch (kKind) {
		case GRADIENT_LINEAR:
			value = (x + 64) * 2;
			break;
		case GRADIENT_CIRCULAR:
		{
			double scaled = (x * x + y * y) * 16;
			if (!(scaled < 65536))
				return !(scaled >= 0) ? 0 : 255;
			return roots[(int)scaled];
		}
		case GRADIENT_DIAMOND:
			value = fmax(fabs(x), fabs(y)) * 4;
			break;
		case GRADIENT_CONIC:
			value = AbsoluteAngle(x, y) * (256 / M_PI);
			break;
		case GRADIENT_XY:
			value = fabs(x) * fabs(y) / 16;
			break;
		case GRADIENT_SQRT_XY:
		default:
			value = sqrt(fabs(x) * fabs(y)) * 4;
			break;
	}
	if (!(value > 0))
		return 0;
	return value >= 255 ? 255 : (uint8)(int)value;
}


template<class Transform>
class GradientIndex {
public:
	GradientIndex(const Transform& toGradient, GradientKind kind)
		:
		fToGradient(toGradient),
		fKind(kind),
		fRoots(SquareRoots())
	{
	}

	// Of the run of total pixels from (x, y), the indices of pixels from
	// ... to - 1: exactly what generating the whole run gives there, so a
	// run can be painted in pieces (its start decides the stepping).
	void Generate(uint8* indices, int x, int y, int total, int from,
		int to) const
	{
		_Generate(IndexSink{indices, from}, x, y, total, from, to);
	}

	// The ramp's colours for the same pixels, written straight to them
	// (pixels is where pixel `from` goes): fully covered pixels of an
	// opaque ramp need no index kept between.
	void Copy(uint8* pixels, const uint32* ramp, int x, int y, int total,
		int from, int to) const
	{
		_Generate(ColorSink{pixels, ramp, from}, x, y, total, from, to);
	}

private:
	// Sinks take pixels by their place in the whole run.
	struct IndexSink {
		uint8*	indices;
		int		from;

		void Put(int i, uint8 index) const { indices[i - from] = index; }
	};

	struct ColorSink {
		uint8*			pixels;
		const uint32*	ramp;
		int				from;

		void Put(int i, uint8 index) const
		{
			memcpy(pixels + (size_t)(i - from) * 4, &ramp[index], 4);
		}
	};

	template<class Sink>
	void _Generate(Sink indices, int x, int y, int total, int from,
		int to) const
	{
		// Most runs are a shape's anti-aliased edge, a pixel or two, which
		// cost less to walk than to set up for stepping.
		const int kShortRun = 8;
		switch (fKind) {
			case GRADIENT_LINEAR:
				if (total <= kShortRun) {
					_Walk<GRADIENT_LINEAR>(fToGradient, fRoots, indices, x, y,
						from, to);
				} else {
					_Linear(fToGradient, fRoots, indices, x, y, total, from,
						to);
				}
				break;
			case GRADIENT_CIRCULAR:
				if (total <= kShortRun) {
					_Walk<GRADIENT_CIRCULAR>(fToGradient, fRoots, indices, x,
						y, from, to);
				} else {
					_Circular(fToGradient, fRoots, indices, x, y, total, from,
						to);
				}
				break;
			case GRADIENT_DIAMOND:
				_Walk<GRADIENT_DIAMOND>(fToGradient, fRoots, indices, x, y,
					from, to);
				break;
			case GRADIENT_CONIC:
				_Walk<GRADIENT_CONIC>(fToGradient, fRoots, indices, x, y, from,
					to);
				break;
			case GRADIENT_XY:
				_Walk<GRADIENT_XY>(fToGradient, fRoots, indices, x, y, from,
					to);
				break;
			case GRADIENT_SQRT_XY:
			default:
				_Walk<GRADIENT_SQRT_XY>(fToGradient, fRoots, indices, x, y,
					from, to);
				break;
		}
	}

	// Along a row an affine map moves by a constant step, added pixel by
	// pixel (also over those skipped, for the same sums).
	template<GradientKind kKind, class Sink>
	static void _Walk(const agg::trans_affine& map, const uint8* roots,
		Sink indices, int x, int y, int from, int to)
	{
		double gx = x + 0.5;
		double gy = y + 0.5;
		map.transform(&gx, &gy);
		for (int i = 0; i < from; i++) {
			gx += map.sx;
			gy += map.shy;
		}
		for (int i = from; i < to; i++) {
			indices.Put(i, RampIndex<kKind>(gx, gy, roots));
			gx += map.sx;
			gy += map.shy;
		}
	}

	template<GradientKind kKind, class Sink>
	static void _Walk(const Projective& map, const uint8* roots,
		Sink indices, int x, int y, int from, int to)
	{
		for (int i = from; i < to; i++) {
			double gx = x + i + 0.5;
			double gy = y + 0.5;
			map.transform(&gx, &gy);
			indices.Put(i, RampIndex<kKind>(gx, gy, roots));
		}
	}

	// A linear index is an affine function of x along the row: stepped in
	// 32.32 fixed point where the run's ends are in reach, each pixel
	// clamped to the ramp. Unsigned, so a jump over skipped pixels wraps
	// as the steps would.
	template<class Sink>
	static void _Linear(const agg::trans_affine& map, const uint8* roots,
		Sink indices, int x, int y, int total, int from, int to)
	{
		double gx = x + 0.5;
		double gy = y + 0.5;
		map.transform(&gx, &gy);
		double start = (gx + 64) * 2;
		double step = map.sx * 2;
		double end = start + step * total;
		const double kReach = 1 << 30;
		if (!(fabs(start) < kReach && fabs(end) < kReach)) {
			_Walk<GRADIENT_LINEAR, Sink>(map, roots, indices, x, y, from, to);
			return;
		}
		const double kOne = 4294967296.0;
		uint64 delta = (uint64)(int64)floor(step * kOne + 0.5);
		uint64 value = (uint64)(int64)floor(start * kOne) + delta * from;
		for (int i = from; i < to; i++) {
			int64 whole = (int64)value >> 32;
			indices.Put(i, whole < 0 ? 0 : whole > 255 ? 255 : (uint8)whole);
			value += delta;
		}
	}

	// A circular index from the squared distance, which changes along the
	// row by a step that itself grows by a constant: exact in 40.24 fixed
	// point where the run stays within 128 units of the centre, so the
	// square fits 64 bits. Farther runs (mostly beyond the ramp's end) take
	// the plain walk.
	template<class Sink>
	static void _Circular(const agg::trans_affine& map, const uint8* roots,
		Sink indices, int x, int y, int total, int from, int to)
	{
		double gx = x + 0.5;
		double gy = y + 0.5;
		map.transform(&gx, &gy);
		double endX = gx + map.sx * total;
		double endY = gy + map.shy * total;
		const double kReach = 128;
		if (!(fabs(gx) < kReach && fabs(gy) < kReach && fabs(endX) < kReach
				&& fabs(endY) < kReach)) {
			_Walk<GRADIENT_CIRCULAR, Sink>(map, roots, indices, x, y, from,
				to);
			return;
		}
		const double kOne = 16777216.0;
		// Unsigned, so the products wrap instead of overflowing: the true
		// squares along the run stay below 2^63, which makes the sums exact.
		uint64 px = (uint64)(int64)floor(gx * kOne + 0.5);
		uint64 py = (uint64)(int64)floor(gy * kOne + 0.5);
		uint64 dx = (uint64)(int64)floor(map.sx * kOne + 0.5);
		uint64 dy = (uint64)(int64)floor(map.shy * kOne + 0.5);
		// (16 * distance^2) has its units at bit 44.
		uint64 square = px * px + py * py;
		uint64 step = 2 * px * dx + dx * dx + 2 * py * dy + dy * dy;
		const uint64 growth = 2 * (dx * dx + dy * dy);
		// Skipping n pixels adds n steps, which grow by growth each.
		const uint64 n = (uint64)from;
		square += n * step + (n * (n - 1) / 2) * growth;
		step += n * growth;
		const uint64 kEnd = (uint64)1 << 60;
		for (int i = from; i < to; i++) {
			indices.Put(i, square < kEnd ? roots[square >> 44] : 255);
			square += step;
			step += growth;
		}
	}

	template<class Sink>
	static void _Circular(const Projective& map,
		const uint8* roots, Sink indices, int x, int y, int, int from, int to)
	{
		_Walk<GRADIENT_CIRCULAR, Sink>(map, roots, indices, x, y, from, to);
	}

	template<class Sink>
	static void _Linear(const Projective& map,
		const uint8* roots, Sink indices, int x, int y, int, int from, int to)
	{
		_Walk<GRADIENT_LINEAR, Sink>(map, roots, indices, x, y, from, to);
	}

	Transform		fToGradient;
	GradientKind	fKind;
	const uint8*	fRoots;
};

} // namespace icon

#endif // ICON_GRADIENT_INDEX_H
