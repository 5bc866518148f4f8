#ifndef ICON_SVG_COMPILER_PRIVATE_H
#define ICON_SVG_COMPILER_PRIVATE_H

// The SVG compiler's parts: one Compiler object walks the document, its
// steps live in files of their own (SvgCompiler.cpp the walk, SvgStyles.cpp
// presentation attributes and lengths, SvgTransform.cpp transforms,
// SvgPathData.cpp geometry, SvgGradients.cpp paint servers, SvgShapes.cpp
// the mapping to the icon model, SvgColor.cpp colour values, SvgText.h
// number lists).

#include "icon/Icon.h"
#include "icon/Matrix.h"

#include <pugixml.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace icon {
namespace svg {

const double kPi = 3.14159265358979323846;
const double kKappa = 0.5522847498307936;	// 4/3 * (sqrt(2) - 1)
const double kCanvas = 64.0;
const int kMaxDepth = 200;
const int kMaxHrefChain = 32;
// Beyond this the model's float coordinates lose whole units.
const double kMaxCoordinate = 1e7;
// A stroke is kept only where the transform scales it evenly within this.
const double kStrokeScaleTolerance = 0.01;


// Thrown inside the compiler, caught at its entry point.
struct Failure {
	int32		line;
	std::string	message;
};


struct DPoint {
	double	x = 0;
	double	y = 0;
};


struct Segment {
	DPoint	c1;
	DPoint	c2;
	DPoint	p;
};


struct Subpath {
	DPoint					start;
	std::vector<Segment>	segments;
	bool					closed = false;
};

typedef std::vector<Subpath> Geometry;


struct Box {
	double	left = 0;
	double	top = 0;
	double	right = 0;
	double	bottom = 0;
	bool	empty = true;

	void Include(double x, double y)
	{
		if (empty) {
			left = right = x;
			top = bottom = y;
			empty = false;
			return;
		}
		left = std::min(left, x);
		right = std::max(right, x);
		top = std::min(top, y);
		bottom = std::max(bottom, y);
	}
};


inline DPoint
Apply(const Matrix& m, const DPoint& p)
{
	DPoint result;
	Transform(m, p.x, p.y, &result.x, &result.y);
	return result;
}


// Parses a colour value; false if it is not one (SvgColor.cpp).
bool ParseColor(const std::string& input, Color* color);
// A channel value, rounded and clamped to 0..255.
uint8 ToByte(double value);

// The box around the geometry, curves included (SvgPathData.cpp).
Box BoundingBox(const Geometry& geometry);


enum PaintKind {
	PAINT_NONE,
	PAINT_COLOR,
	PAINT_CURRENT_COLOR,
	PAINT_URL
};

struct Paint {
	PaintKind	kind = PAINT_NONE;
	Color		color;
	std::string	reference;
	// what to paint when the reference names nothing
	bool		hasFallback = false;
	PaintKind	fallbackKind = PAINT_NONE;
	Color		fallbackColor;
};


// The inherited presentation state at an element.
struct State {
	Matrix		ctm;
	Paint		fill;
	Paint		stroke;
	Color		currentColor = {0, 0, 0, 255};
	double		fillOpacity = 1;
	double		strokeOpacity = 1;
	double		opacity = 1;		// group opacities multiplied down
	double		ownOpacity = 1;		// the element's own, while it is read
	double		strokeWidth = 1;
	LineCap		lineCap = CAP_BUTT;
	LineJoin	lineJoin = JOIN_MITER_REVERT;
	double		miterLimit = 4;
	bool		visible = true;

	State()
	{
		fill.kind = PAINT_COLOR;
		fill.color = Color{0, 0, 0, 255};
	}
};


class Compiler {
public:
	Compiler(const char* text, size_t size)
		: fText(text), fSize(size) {}

	void Run(Icon* icon);

private:
	int32 _Line(const pugi::xml_node& node) const;
	[[noreturn]] void _Fail(const pugi::xml_node& node,
		const std::string& message) const;

	void _IndexIds(const pugi::xml_node& node, int depth);
	void _SetUpViewport(const pugi::xml_node& root, State* state);

	void _Walk(const pugi::xml_node& node, const State& parent, int depth);
	void _ApplyProperties(const pugi::xml_node& node, State* state,
		bool* display);
	void _ApplyProperty(const pugi::xml_node& node, const std::string& name,
		const std::string& value, State* state, bool* display);
	Paint _ParsePaint(const pugi::xml_node& node, const std::string& name,
		const std::string& value);
	double _ParseOpacity(const pugi::xml_node& node, const std::string& name,
		const std::string& value);
	Matrix _ParseTransform(const pugi::xml_node& node, const char* text);

	double _Length(const pugi::xml_node& node, const char* name,
		double fallback, double percentBase, bool* given = nullptr);
	double _ParseLength(const pugi::xml_node& node, const char* name,
		const std::string& value, double percentBase);

	void _Draw(const pugi::xml_node& node, const State& state);
	Geometry _PathGeometry(const pugi::xml_node& node);
	Geometry _RectGeometry(const pugi::xml_node& node);
	Geometry _EllipseGeometry(const pugi::xml_node& node, bool circle);
	Geometry _LineGeometry(const pugi::xml_node& node);
	Geometry _PointsGeometry(const pugi::xml_node& node, bool closed);

	bool _ResolvePaint(const pugi::xml_node& node, const Paint& paint,
		double opacity, const State& state, const Box& box, Style* style);
	bool _GradientStyle(const pugi::xml_node& gradient, double opacity,
		const State& state,
		const Box& box, Style* style);
	pugi::xml_node _GradientSource(const pugi::xml_node& gradient,
		const char* attribute, bool linearOnly, bool radialOnly);
	pugi::xml_node _Referenced(const pugi::xml_node& node);

	int32 _AddStyle(const Style& style);
	void _AddShape(const pugi::xml_node& node, const Geometry& geometry,
		const Matrix& ctm, int32 styleIndex, bool fill,
		const Transformer* stroke);

private:
	const char*							fText;
	size_t								fSize;
	pugi::xml_document					fDocument;
	std::map<std::string, pugi::xml_node>	fIds;
	double								fViewWidth = kCanvas;
	double								fViewHeight = kCanvas;
	int32								fDots = 0;
	Icon								fIcon;
};

} // namespace svg
} // namespace icon

#endif // ICON_SVG_COMPILER_PRIVATE_H
