#ifndef ICON_PROJECTIVE_H
#define ICON_PROJECTIVE_H

// A projective map of the plane, with the fields and arithmetic of AGG's
// trans_perspective. Ours because AGG's header defines some members out of
// line, so only one object of a program could include it.

#include "icon/Icon.h"

#include <math.h>

namespace icon {

struct Projective {
	// x' = (sx x + shx y + tx) / w, y' = (shy x + sy y + ty) / w,
	// w = w0 x + w1 y + w2
	double	sx = 1;
	double	shy = 0;
	double	w0 = 0;
	double	shx = 0;
	double	sy = 1;
	double	w1 = 0;
	double	tx = 0;
	double	ty = 0;
	double	w2 = 1;

	Projective() = default;

	// sx, shy, w0, shx, sy, w1, tx, ty, w2: the transformer's order.
	explicit Projective(const double m[9])
		:
		sx(m[0]), shy(m[1]), w0(m[2]), shx(m[3]), sy(m[4]), w1(m[5]),
		tx(m[6]), ty(m[7]), w2(m[8])
	{
	}

	explicit Projective(const Matrix& m)
		:
		sx(m.sx), shy(m.shy), shx(m.shx), sy(m.sy), tx(m.tx), ty(m.ty)
	{
	}

	void transform(double* px, double* py) const
	{
		double x = *px;
		double y = *py;
		double m = 1.0 / (x * w0 + y * w1 + w2);
		*px = m * (x * sx + y * shx + tx);
		*py = m * (x * shy + y * sy + ty);
	}

	// This map, then a.
	Projective& Then(const Projective& a)
	{
		Projective b = *this;
		sx = a.sx * b.sx + a.shx * b.shy + a.tx * b.w0;
		shx = a.sx * b.shx + a.shx * b.sy + a.tx * b.w1;
		tx = a.sx * b.tx + a.shx * b.ty + a.tx * b.w2;
		shy = a.shy * b.sx + a.sy * b.shy + a.ty * b.w0;
		sy = a.shy * b.shx + a.sy * b.sy + a.ty * b.w1;
		ty = a.shy * b.tx + a.sy * b.ty + a.ty * b.w2;
		w0 = a.w0 * b.sx + a.w1 * b.shy + a.w2 * b.w0;
		w1 = a.w0 * b.shx + a.w1 * b.sy + a.w2 * b.w1;
		w2 = a.w0 * b.tx + a.w1 * b.ty + a.w2 * b.w2;
		return *this;
	}

	// False when singular.
	bool Invert()
	{
		double d0 = sy * w2 - w1 * ty;
		double d1 = w0 * ty - shy * w2;
		double d2 = shy * w1 - w0 * sy;
		double d = sx * d0 + shx * d1 + tx * d2;
		if (d == 0.0) {
			sx = shy = w0 = shx = sy = w1 = tx = ty = w2 = 0.0;
			return false;
		}
		d = 1.0 / d;
		Projective a = *this;
		sx = d * d0;
		shy = d * d1;
		w0 = d * d2;
		shx = d * (a.w1 * a.tx - a.shx * a.w2);
		sy = d * (a.sx * a.w2 - a.w0 * a.tx);
		w1 = d * (a.w0 * a.shx - a.sx * a.w1);
		tx = d * (a.shx * a.ty - a.sy * a.tx);
		ty = d * (a.shy * a.tx - a.sx * a.ty);
		w2 = d * (a.sx * a.sy - a.shy * a.shx);
		return true;
	}

	bool IsFinite() const
	{
		return isfinite(sx) && isfinite(shy) && isfinite(w0) && isfinite(shx)
			&& isfinite(sy) && isfinite(w1) && isfinite(tx) && isfinite(ty)
			&& isfinite(w2);
	}

	// How it scales lengths along the diagonal at the origin, as AGG
	// measures a matrix's scale.
	double Scale() const
	{
		double x = 0.707106781 * sx + 0.707106781 * shx;
		double y = 0.707106781 * shy + 0.707106781 * sy;
		return sqrt(x * x + y * y);
	}
};

} // namespace icon

#endif // ICON_PROJECTIVE_H
