#ifndef ICON_MATRIX_H
#define ICON_MATRIX_H

// Operations on the model's affine matrix, shared by the SVG compiler and
// writer.

#include "icon/Icon.h"

namespace icon {

Matrix MakeMatrix(double sx, double shy, double shx, double sy, double tx,
	double ty);

// l after r: the matrix that applies r, then l.
Matrix Multiply(const Matrix& l, const Matrix& r);

// Where the matrix takes (x, y).
inline void
Transform(const Matrix& m, double x, double y, double* outX, double* outY)
{
	*outX = m.sx * x + m.shx * y + m.tx;
	*outY = m.shy * x + m.sy * y + m.ty;
}

// Singular values of the matrix's linear part.
void ScaleFactors(const Matrix& m, double* smallest, double* largest);

// How the matrix scales a length on average: the square root of how it
// scales areas. What a stroke's width becomes.
double MeanScale(const Matrix& m);

} // namespace icon

#endif // ICON_MATRIX_H
