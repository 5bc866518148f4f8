/*
 * Matrix helpers produce affine maps that Then chains, while the path, style and transformer
 * helpers fill in model structs and leave the remaining fields at their defaults. AddShape copies
 * such pieces into an Icon and links them by index, giving the renderer a complete model. Compare
 * stands apart and works on finished pixels. The functions are inline so that several sources can
 * include the header.
 */
#ifndef TESTS_ICON_RENDER_SUPPORT_H
#define TESTS_ICON_RENDER_SUPPORT_H

// Building icons by hand and comparing pixel buffers, for the renderer's
// tests and benchmark.

#include "icon/Icon.h"

#include <math.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace icontest {

using namespace icon;

inline Matrix
Translation(double x, double y)
{
	// Relies on a default Matrix being the identity, as does Scaling.
	Matrix m;
	m.tx = x;
	m.ty = y;
	return m;
}


inline Matrix
Scaling(double sx, double sy)
{
	Matrix m;
	m.sx = sx;
	m.sy = sy;
	return m;
}


inline Matrix
Rotation(double degrees)
{
	double a = degrees * M_PI / 180;
	Matrix m;
	// With y pointing down, positive angles turn clockwise: 90 degrees takes (1, 0) to (0, 1).
	m.sx = cos(a);
	m.shy = sin(a);
	m.shx = -sin(a);
	m.sy = cos(a);
	return m;
}


// first, then second
inline Matrix
Then(const Matrix& first, const Matrix& second)
{
	// This is the product second * first, so order matters: scaling by 0.4 and then moving by 32
	// gives tx 32, the reverse 12.8.
	Matrix m;
	m.sx = second.sx * first.sx + second.shx * first.shy;
	m.shy = second.shy * first.sx + second.sy * first.shy;
	m.shx = second.sx * first.shx + second.shx * first.sy;
	m.sy = second.shy * first.shx + second.sy * first.sy;
	m.tx = second.sx * first.tx + second.shx * first.ty + second.tx;
	m.ty = second.shy * first.tx + second.sy * first.ty + second.ty;
	return m;
}


inline Vertex
Corner(float x, float y)
{
	Vertex v;
	v.point = {x, y};
	// Both handles sit on the point, which makes the edges on either side straight.
	v.in = v.point;
	v.out = v.point;
	return v;
}


inline Path
Polygon(std::initializer_list<Point> points, bool closed = true)
{
	Path path;
	for (const Point& p : points)
		path.vertices.push_back(Corner(p.x, p.y));
	path.closed = closed;
	return path;
}


inline Path
Rectangle(float left, float top, float right, float bottom)
{
	// Corners run clockwise on screen. Under non-zero filling, a hole needs an inner outline
	// listed the other way round.
	return Polygon({{left, top}, {right, top}, {right, bottom},
		{left, bottom}});
}


// Four cubic quarters, clockwise on screen.
inline Path
Circle(float cx, float cy, float r)
{
	// Handle length for a cubic quarter circle, 4/3 * (sqrt(2) - 1) of the radius: about 11.05 for
	// a radius of 20.
	const float k = 0.5522847f * r;
	Path path;
	path.closed = true;
	struct { float x, y, dx, dy; } nodes[4] = {
		{cx, cy - r, k, 0}, {cx + r, cy, 0, k}, {cx, cy + r, -k, 0},
		{cx - r, cy, 0, -k}};
	for (const auto& n : nodes) {
		Vertex v;
		v.point = {n.x, n.y};
		// The handles mirror each other about the node, so neighbouring quarters share a tangent
		// and meet without a kink.
		v.in = {n.x - n.dx, n.y - n.dy};
		v.out = {n.x + n.dx, n.y + n.dy};
		v.connected = true;
		path.vertices.push_back(v);
	}
	return path;
}


inline Style
Solid(uint8 r, uint8 g, uint8 b, uint8 a = 255)
{
	Style style;
	style.color = {r, g, b, a};
	return style;
}


inline Style
GradientStyle(GradientKind kind, const Matrix& matrix,
	std::initializer_list<ColorStop> stops,
	Interpolation interpolation = INTERPOLATION_LINEAR, bool inherit = true)
{
	Style style;
	style.hasGradient = true;
	style.gradient.kind = kind;
	style.gradient.matrix = matrix;
	style.gradient.stops = stops;
	style.gradient.interpolation = interpolation;
	style.gradient.inheritTransformation = inherit;
	return style;
}


inline Transformer
Stroke(double width, LineCap cap = CAP_BUTT, LineJoin join = JOIN_MITER,
	double miterLimit = 4.0)
{
	Transformer t;
	t.kind = TRANSFORMER_STROKE;
	t.width = width;
	t.lineCap = cap;
	t.lineJoin = join;
	t.miterLimit = miterLimit;
	return t;
}


inline Transformer
Contour(double width, LineJoin join = JOIN_MITER)
{
	Transformer t;
	t.kind = TRANSFORMER_CONTOUR;
	t.width = width;
	t.lineJoin = join;
	return t;
}


inline Transformer
Affine(const Matrix& matrix)
{
	Transformer t;
	t.kind = TRANSFORMER_AFFINE;
	t.matrix = matrix;
	return t;
}


inline Transformer
Perspective(std::initializer_list<double> values)
{
	Transformer t;
	t.kind = TRANSFORMER_PERSPECTIVE;
	int i = 0;
	for (double v : values)
		t.perspective[i++] = v;
	return t;
}


// Adds a shape painting the paths (appended to the icon) with the style.
inline Shape&
AddShape(Icon& icon, const Style& style, std::initializer_list<Path> paths,
	std::initializer_list<Transformer> transformers = {})
{
	Shape shape;
	// Taken before the push, so the size is the index the style is about to get; the path indices
	// below work the same way.
	shape.styleIndex = (int32)icon.styles.size();
	icon.styles.push_back(style);
	for (const Path& path : paths) {
		shape.pathIndices.push_back((int32)icon.paths.size());
		icon.paths.push_back(path);
	}
	shape.transformers = transformers;
	icon.shapes.push_back(shape);
	// The reference points into icon.shapes, and a later AddShape may reallocate that vector. Set
	// extra fields through it before adding the next shape.
	return icon.shapes.back();
}


struct Difference {
	int		maxChannel = 0;		// largest difference of any channel
	int64	pixelsOver = 0;		// pixels with a channel off by more than the
								// allowance
	double	meanChannel = 0;
};


// Compares two tightly packed 32-bit buffers of width x height pixels.
inline Difference
Compare(const uint8* a, const uint8* b, int32 width, int32 height,
	int allowance)
{
	Difference d;
	double sum = 0;
	for (int64 i = 0; i < (int64)width * height; i++) {
		int worst = 0;
		for (int c = 0; c < 4; c++) {
			// Widening to int first keeps the sign of the difference for abs.
			int diff = abs((int)a[i * 4 + c] - (int)b[i * 4 + c]);
			sum += diff;
			if (diff > worst)
				worst = diff;
		}
		if (worst > d.maxChannel)
			d.maxChannel = worst;
		// A pixel counts once however many channels are off: differences 0, 3, 1 and 5 with an
		// allowance of 2 add one here, 9 to the sum, and raise maxChannel to at least 5.
		if (worst > allowance)
			d.pixelsOver++;
	}
	// The mean is per channel, not per pixel, and needs a non-empty image to divide by.
	d.meanChannel = sum / ((double)width * height * 4);
	return d;
}

} // namespace icontest

#endif // TESTS_ICON_RENDER_SUPPORT_H
