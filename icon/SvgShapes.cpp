// The mapping to the icon model: a drawn element becomes a fill shape and
// a stroke shape, their geometry model paths, their paints shared styles.

#include "icon/SvgCompilerPrivate.h"
#include "icon/SvgText.h"

#include <cmath>
#include <cstdio>

namespace icon {
namespace svg {

namespace {

// Names are not compared, so gradients that look the same share one style even if they were named
// differently.
bool
SameStyle(const Style& a, const Style& b)
{
	if (a.hasGradient != b.hasGradient)
		return false;
	if (!a.hasGradient)
		return a.color == b.color;
	const Gradient& g = a.gradient;
	const Gradient& h = b.gradient;
	return g.kind == h.kind && g.interpolation == h.interpolation
		&& g.inheritTransformation == h.inheritTransformation
		&& g.matrix == h.matrix && g.stops == h.stops
		&& a.color == b.color;
}


// True if the path passes straight through the point: the sine between the handles is at most
// 0.001 and they do not double back, as at a cusp. A handle of no length has no direction, so the
// corners of straight lines give false.
bool
Collinear(const Point& in, const Point& point, const Point& out)
{
	double ax = point.x - in.x, ay = point.y - in.y;
	double bx = out.x - point.x, by = out.y - point.y;
	double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
	if (la == 0 || lb == 0)
		return false;
	return std::fabs(ax * by - ay * bx) <= 1e-3 * la * lb
		&& ax * bx + ay * by > 0;
}

} // namespace


void
Compiler::_Draw(const pugi::xml_node& node, const State& state)
{
	std::string name = node.name();
	Geometry geometry;
	bool fillable = true;
	// Counted afresh for each element by the path, points and line builders.
	fDots = 0;
	if (name == "path") {
		geometry = _PathGeometry(node);
	} else if (name == "rect") {
		geometry = _RectGeometry(node);
	} else if (name == "circle") {
		geometry = _EllipseGeometry(node, true);
	} else if (name == "ellipse") {
		geometry = _EllipseGeometry(node, false);
	} else if (name == "line") {
		geometry = _LineGeometry(node);
		// a single segment encloses nothing
		fillable = false;
	} else if (name == "polyline") {
		geometry = _PointsGeometry(node, false);
	} else {
		geometry = _PointsGeometry(node, true);
	}
	// This must come before the test for empty geometry, since a path made of dots alone has none.
	// Dots matter only if a visible stroke with such caps would paint them.
	if (fDots > 0 && state.visible && state.lineCap != CAP_BUTT
		&& state.stroke.kind != PAINT_NONE && state.strokeWidth > 0) {
		_Fail(node, "a subpath of no length with round or square caps (a "
			"dot) is not supported");
	}
	// Hidden elements leave only after their geometry was read, so bad data in them still fails.
	if (geometry.empty() || !state.visible)
		return;

	Box box = BoundingBox(geometry);

	Style fillStyle;
	bool filled = fillable && _ResolvePaint(node, state.fill,
		state.fillOpacity * state.opacity, state, box, &fillStyle);

	Style strokeStyle;
	bool stroked = state.strokeWidth > 0 && _ResolvePaint(node, state.stroke,
		state.strokeOpacity * state.opacity, state, box, &strokeStyle);

	Transformer stroke;
	if (stroked) {
		double smallest, largest;
		ScaleFactors(state.ctm, &smallest, &largest);
		// Written as a negation so that NaN fails too. It also guards the division below.
		if (!(smallest > 0))
			_Fail(node, "stroke under a transform that collapses it");
		// The model strokes after the transform with one width, so both axes must scale nearly
		// alike. Factors of 2 and 1 give 1 here, a difference of 100 percent.
		if (largest / smallest - 1 > kStrokeScaleTolerance) {
			char buffer[160];
			snprintf(buffer, sizeof(buffer), "stroke under a non-uniform "
				"scale (%.4g by %.4g) cannot be kept exact", largest, smallest);
			_Fail(node, buffer);
		}
		stroke.kind = TRANSFORMER_STROKE;
		stroke.name = "Stroke";
		// The paths are stored already transformed, so the width has to be scaled with them. The
		// miter limit is a ratio and stays as it is.
		stroke.width = state.strokeWidth * MeanScale(state.ctm);
		if (!(stroke.width < kMaxCoordinate))
			_Fail(node, "stroke-width out of range");
		stroke.lineCap = state.lineCap;
		stroke.lineJoin = state.lineJoin;
		stroke.miterLimit = state.miterLimit;
	}

	// The fill is added before the stroke, in SVG's normal painting order.
	if (filled)
		_AddShape(node, geometry, state.ctm, _AddStyle(fillStyle), true, nullptr);
	if (stroked) {
		_AddShape(node, geometry, state.ctm, _AddStyle(strokeStyle), false,
			&stroke);
	}
}


// Returns the index of an equal style or appends a new one. Shapes hold these indices, so existing
// entries must keep their places.
int32
Compiler::_AddStyle(const Style& style)
{
	for (size_t i = 0; i < fIcon.styles.size(); i++) {
		if (SameStyle(fIcon.styles[i], style))
			return (int32)i;
	}
	fIcon.styles.push_back(style);
	if (fIcon.styles.back().name.empty())
		fIcon.styles.back().name = "<style>";
	return (int32)fIcon.styles.size() - 1;
}


// Adds one shape with a path of its own for each subpath. Fill and stroke do not share paths,
// because an open contour is closed for one and not for the other.
void
Compiler::_AddShape(const pugi::xml_node& node, const Geometry& geometry,
	const Matrix& ctm, int32 styleIndex, bool fill, const Transformer* stroke)
{
	std::string id = node.attribute("id").value();
	Shape shape;
	if (!id.empty())
		shape.name = id;
	shape.styleIndex = styleIndex;

	// data-min-scale, data-max-scale: the shape's visibility range, in
	// canvas-to-bitmap scales (pixel width / 64), for details that cannot
	// survive small sizes or that only small sizes need.
	auto visibility = [&](const char* name, float standard) {
		pugi::xml_attribute attribute = node.attribute(name);
		if (!attribute)
			return standard;
		Scanner scanner(attribute.value());
		double scale;
		// Trailing space is allowed, other text is not. The negated range test also turns away
		// NaN.
		if (!scanner.Number(&scale) || (scanner.SkipSpace(), !scanner.AtEnd())
			|| !(scale >= 0 && scale <= 4)) {
			_Fail(node, std::string(name) + " \"" + attribute.value()
				+ "\" is not a scale from 0 to 4");
		}
		return (float)scale;
	};
	shape.minVisibilityScale = visibility("data-min-scale", 0.0f);
	shape.maxVisibilityScale = visibility("data-max-scale", 4.0f);
	if (shape.minVisibilityScale > shape.maxVisibilityScale)
		_Fail(node, "data-min-scale is above data-max-scale");

	for (const Subpath& subpath : geometry) {
		auto toModel = [&](const DPoint& p) {
			DPoint q = Apply(ctm, p);
			// Negated so that NaN fails as well; the check comes before narrowing to float.
			if (!(std::fabs(q.x) < kMaxCoordinate)
				|| !(std::fabs(q.y) < kMaxCoordinate)) {
				_Fail(node, "coordinates out of range");
			}
			return Point{(float)q.x, (float)q.y};
		};
		Path path;
		if (!id.empty())
			path.name = id;
		Vertex first;
		first.point = first.in = first.out = toModel(subpath.start);
		path.vertices.push_back(first);
		for (const Segment& segment : subpath.segments) {
			// A segment's first handle belongs to the vertex before it and its second to the
			// vertex it ends on, so each turn completes the previous vertex.
			path.vertices.back().out = toModel(segment.c1);
			Vertex vertex;
			vertex.in = toModel(segment.c2);
			vertex.point = vertex.out = toModel(segment.p);
			path.vertices.push_back(vertex);
		}
		// Filling closes every contour; a stroke closes only those closed
		// with "z".
		path.closed = fill || subpath.closed;
		// A closed path joins its last vertex to its first by itself, so a repeated start point is
		// merged and its incoming handle moves to the front. A plain rect goes from 5 vertices to
		// 4. Points are compared after conversion to float.
		if (path.closed && path.vertices.size() > 1
			&& path.vertices.back().point == path.vertices.front().point) {
			path.vertices.front().in = path.vertices.back().in;
			path.vertices.pop_back();
		}
		size_t count = path.vertices.size();
		for (size_t i = 0; i < count; i++) {
			Vertex& vertex = path.vertices[i];
			// This must follow the merge, which changes the count and the first vertex's handle.
			// The ends of an open path are never connected.
			bool interior = path.closed || (i > 0 && i + 1 < count);
			vertex.connected = interior
				&& Collinear(vertex.in, vertex.point, vertex.out);
		}
		// The index is taken before the push, so it is the one the path is about to get.
		shape.pathIndices.push_back((int32)fIcon.paths.size());
		fIcon.paths.push_back(std::move(path));
	}
	if (stroke != nullptr)
		shape.transformers.push_back(*stroke);
	fIcon.shapes.push_back(std::move(shape));
}

} // namespace svg
} // namespace icon
