#ifndef ICON_ICON_H
#define ICON_ICON_H

// The in-memory vector icon: paths, styles and shapes on a canvas of 64 by 64
// units, shapes painted in list order. Readers, writers and the renderer all
// meet here; nothing in this header knows a file format or a pixel.

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace icon {

struct Point {
	float	x = 0;
	float	y = 0;

	bool	operator==(const Point& o) const { return x == o.x && y == o.y; }
	bool	operator!=(const Point& o) const { return !(*this == o); }
};

// x' = sx * x + shx * y + tx, y' = shy * x + sy * y + ty
struct Matrix {
	double	sx = 1;
	double	shy = 0;
	double	shx = 0;
	double	sy = 1;
	double	tx = 0;
	double	ty = 0;

	bool	IsIdentity() const
				{ return sx == 1 && shy == 0 && shx == 0 && sy == 1 && tx == 0
					&& ty == 0; }
	bool	IsTranslation() const
				{ return sx == 1 && shy == 0 && shx == 0 && sy == 1; }
	bool	operator==(const Matrix& o) const
				{ return sx == o.sx && shy == o.shy && shx == o.shx
					&& sy == o.sy && tx == o.tx && ty == o.ty; }
	bool	operator!=(const Matrix& o) const { return !(*this == o); }
};

// Straight (not premultiplied) alpha.
struct Color {
	uint8	red = 0;
	uint8	green = 0;
	uint8	blue = 0;
	uint8	alpha = 255;

	bool	operator==(const Color& o) const
				{ return red == o.red && green == o.green && blue == o.blue
					&& alpha == o.alpha; }
	bool	operator!=(const Color& o) const { return !(*this == o); }
};

// One on-curve point with the handles of the curve arriving at it (in) and
// leaving it (out). A segment whose handles sit on its end points is straight.
struct Vertex {
	Point	point;
	Point	in;
	Point	out;
	bool	connected = false;	// smooth node; an editing aid only

	bool	operator==(const Vertex& o) const
				{ return point == o.point && in == o.in && out == o.out
					&& connected == o.connected; }
};

struct Path {
	std::string			name = "<path>";
	std::vector<Vertex>	vertices;
	bool				closed = false;
};

enum GradientKind {
	GRADIENT_LINEAR = 0,		// x over -64 ... 64
	GRADIENT_CIRCULAR = 1,		// sqrt(x^2 + y^2) over 0 ... 64
	GRADIENT_DIAMOND = 2,		// max(|x|, |y|)
	GRADIENT_CONIC = 3,			// |atan2(y, x)| / pi * 64
	GRADIENT_XY = 4,			// |x| * |y| / 64
	GRADIENT_SQRT_XY = 5		// sqrt(|x| * |y|)
};

enum Interpolation {
	INTERPOLATION_LINEAR = 0,
	INTERPOLATION_SMOOTH = 1
};

struct ColorStop {
	float	offset = 0;		// 0 ... 1
	Color	color;

	bool	operator==(const ColorStop& o) const
				{ return offset == o.offset && color == o.color; }
};

struct Gradient {
	GradientKind			kind = GRADIENT_LINEAR;
	Interpolation			interpolation = INTERPOLATION_SMOOTH;
	bool					inheritTransformation = true;
	Matrix					matrix;		// gradient space -> target space
	std::vector<ColorStop>	stops;		// sorted by offset, stable

	// The first of the two class names the icon editor stores; kept so a
	// document re-writes to the same bytes.
	std::string				className = "Gradient";

	// The stops in the order a document stored them, kept only when that
	// order was not sorted (the editor writes its list as it stands). The
	// document writer uses it while it still sorts to `stops`.
	std::vector<ColorStop>	storedStops;
};

struct Style {
	std::string	name = "<style>";
	Color		color = {255, 255, 255, 255};
	bool		hasGradient = false;
	Gradient	gradient;		// used when hasGradient
};

enum LineJoin {
	JOIN_MITER = 0,
	JOIN_MITER_REVERT = 1,
	JOIN_ROUND = 2,
	JOIN_BEVEL = 3,
	JOIN_MITER_ROUND = 4
};

enum LineCap {
	CAP_BUTT = 0,
	CAP_SQUARE = 1,
	CAP_ROUND = 2
};

enum InnerJoin {
	INNER_BEVEL = 0,
	INNER_MITER = 1,
	INNER_JAG = 2,
	INNER_ROUND = 3
};

enum TransformerKind {
	TRANSFORMER_AFFINE = 0,
	TRANSFORMER_CONTOUR = 1,
	TRANSFORMER_PERSPECTIVE = 2,
	TRANSFORMER_STROKE = 3
};

// One step of a shape's outline pipeline. Only the fields of its kind count.
struct Transformer {
	TransformerKind	kind = TRANSFORMER_STROKE;
	std::string		name;

	// affine
	Matrix			matrix;

	// perspective: sx, shy, w0, shx, sy, w1, tx, ty, w2
	double			perspective[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

	// contour and stroke
	LineJoin		lineJoin = JOIN_MITER;
	InnerJoin		innerJoin = INNER_MITER;
	double			width = 1.0;
	double			miterLimit = 4.0;
	double			innerMiterLimit = 1.01;

	// stroke only
	LineCap			lineCap = CAP_BUTT;
	double			shorten = 0.0;
};

struct Shape {
	std::string					name = "<shape>";
	int32						styleIndex = -1;
	std::vector<int32>			pathIndices;
	std::vector<Transformer>	transformers;	// applied in list order
	Matrix						transformation;
	bool						hinting = false;
	float						minVisibilityScale = 0.0f;
	float						maxVisibilityScale = 4.0f;

	// Whether the shape was written in the current editor's field order
	// (with a "type" field) or the older one; kept for byte-identical output.
	bool						hasTypeField = true;
};

struct Icon {
	std::vector<Path>	paths;
	std::vector<Style>	styles;
	std::vector<Shape>	shapes;
};

} // namespace icon

#endif // ICON_ICON_H
