/*
 * Builds, combines and measures the icon model's affine matrices, leaving its inputs unchanged.
 */
#include "icon/Matrix.h"

#include <algorithm>
#include <cmath>

namespace icon {

Matrix
MakeMatrix(double sx, double shy, double shx, double sy, double tx, double ty)
{
	Matrix m;
	m.sx = sx;
	m.shy = shy;
	m.shx = shx;
	m.sy = sy;
	m.tx = tx;
	m.ty = ty;
	return m;
}


Matrix
Multiply(const Matrix& l, const Matrix& r)
{
	Matrix m;
	m.sx = l.sx * r.sx + l.shx * r.shy;
	m.shy = l.shy * r.sx + l.sy * r.shy;
	m.shx = l.sx * r.shx + l.shx * r.sy;
	m.sy = l.shy * r.shx + l.sy * r.sy;
	// The translation of r passes through l's linear part before l's own is added.
	m.tx = l.sx * r.tx + l.shx * r.ty + l.tx;
	m.ty = l.shy * r.tx + l.sy * r.ty + l.ty;
	return m;
}


// Singular values of the matrix's linear part.
void
ScaleFactors(const Matrix& m, double* smallest, double* largest)
{
	double a = m.sx, b = m.shx, c = m.shy, d = m.sy;
	// The sum of the squared singular values; det is their signed product. Scaling by 3 and 2
	// gives 13 and 6, root 5, then 3 and 2.
	double s1 = a * a + b * b + c * c + d * d;
	double det = a * d - b * c;
	double root = std::sqrt(std::max(0.0, s1 * s1 - 4 * det * det));
	*largest = std::sqrt((s1 + root) / 2);
	*smallest = std::sqrt(std::max(0.0, (s1 - root) / 2));
}


double
MeanScale(const Matrix& m)
{
	// A mirroring matrix has a negative determinant, hence fabs before the root.
	return std::sqrt(std::fabs(m.sx * m.sy - m.shx * m.shy));
}

} // namespace icon
