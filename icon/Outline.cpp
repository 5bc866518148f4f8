#include "icon/Outline.h"

#include "icon/Projective.h"

#include <agg_conv_contour.h>
#include <agg_conv_curve.h>
#include <agg_conv_shorten_path.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_trans_affine.h>

#include <math.h>

#include <algorithm>

namespace icon {

namespace {

// Far beyond any bitmap, but small enough that the clipper's products stay
// finite.
const double kMaxCoordinate = 1e12;
// The flat format stores -128 ... 192; documents hold floats, but nothing
// drawn sits a million units off the 64-unit canvas.
const double kMaxCanvasCoordinate = 1e6;
// Bounds for the flattening precision: below it a curve collapses to its
// chord anyway, above it a degenerate matrix would ask for millions of
// points. Widths get the same treatment for round joins.
const double kMinApproximation = 0.01;
const double kMaxApproximation = 4096;
const double kMaxWidth = 1e4;


agg::trans_affine
ToAgg(const Matrix& m)
{
	return agg::trans_affine(m.sx, m.shy, m.shx, m.sy, m.tx, m.ty);
}


// As AGG measures a matrix's scale (the platform's rule).
double
ScaleOf(const agg::trans_affine& m)
{
	double scale = m.scale();
	return isfinite(scale) ? scale : 1.0;
}


double
ClampApproximation(double scale)
{
	if (!(scale >= kMinApproximation))
		return kMinApproximation;
	return scale > kMaxApproximation ? kMaxApproximation : scale;
}


bool
MatrixIsFinite(const agg::trans_affine& m)
{
	return isfinite(m.sx) && isfinite(m.shy) && isfinite(m.shx)
		&& isfinite(m.sy) && isfinite(m.tx) && isfinite(m.ty);
}


agg::line_join_e
ToAgg(LineJoin join)
{
	switch (join) {
		case JOIN_MITER_REVERT:
			return agg::miter_join_revert;
		case JOIN_ROUND:
			return agg::round_join;
		case JOIN_BEVEL:
			return agg::bevel_join;
		case JOIN_MITER_ROUND:
			return agg::miter_join_round;
		case JOIN_MITER:
		default:
			return agg::miter_join;
	}
}


agg::line_cap_e
ToAgg(LineCap cap)
{
	switch (cap) {
		case CAP_SQUARE:
			return agg::square_cap;
		case CAP_ROUND:
			return agg::round_cap;
		case CAP_BUTT:
		default:
			return agg::butt_cap;
	}
}


agg::inner_join_e
ToAgg(InnerJoin join)
{
	switch (join) {
		case INNER_BEVEL:
			return agg::inner_bevel;
		case INNER_JAG:
			return agg::inner_jag;
		case INNER_ROUND:
			return agg::inner_round;
		case INNER_MITER:
		default:
			return agg::inner_miter;
	}
}


double
SaneLimit(double value, double fallback)
{
	return isfinite(value) ? value : fallback;
}


// A segment is straight when both of its handles sit on its end points.
void
AddSegment(agg::path_storage& path, const Vertex& from, const Vertex& to)
{
	if (from.out == from.point && to.in == to.point)
		path.line_to(to.point.x, to.point.y);
	else {
		path.curve4(from.out.x, from.out.y, to.in.x, to.in.y, to.point.x,
			to.point.y);
	}
}


bool
IsSanePoint(const Point& p)
{
	return fabs(p.x) <= kMaxCanvasCoordinate
		&& fabs(p.y) <= kMaxCanvasCoordinate;
}


// Returns false for points no drawing has: not finite, or so far out that
// subdividing a curve through them would never end.
bool
BuildOutline(const Icon& icon, const Shape& shape, agg::path_storage& path)
{
	for (int32 index : shape.pathIndices) {
		if (index < 0 || (size_t)index >= icon.paths.size())
			continue;
		const Path& source = icon.paths[index];
		const std::vector<Vertex>& vertices = source.vertices;
		if (vertices.empty())
			continue;
		for (const Vertex& vertex : vertices) {
			if (!IsSanePoint(vertex.point) || !IsSanePoint(vertex.in)
				|| !IsSanePoint(vertex.out))
				return false;
		}
		path.move_to(vertices[0].point.x, vertices[0].point.y);
		for (size_t i = 1; i < vertices.size(); i++)
			AddSegment(path, vertices[i - 1], vertices[i]);
		if (source.closed) {
			AddSegment(path, vertices.back(), vertices[0]);
			path.close_polygon();
		}
	}
	return true;
}


// path_storage::concat_path, charging each vertex to the budget and
// stopping once it is spent: a transformer's output is only as large as
// the budget allows, however much it would make.
template<class VertexSource>
bool
BoundedConcat(VertexSource& source, agg::path_storage& result,
	GeometryBudget& budget)
{
	source.rewind(0);
	double x;
	double y;
	unsigned command;
	uint32 pending = 0;
	while (!agg::is_stop(command = source.vertex(&x, &y))) {
		result.vertices().add_vertex(x, y, command);
		if (++pending == 256) {
			if (!budget.AddPoints(pending))
				return false;
			pending = 0;
		}
	}
	return budget.AddPoints(pending);
}


// Runs one transformer over the flattened outline in `path` into the empty
// `result`. Returns B_ERROR when its numbers make no drawable sense (the
// shape is left out), B_BAD_DATA when the budget runs out.
// Strokes and contours keep AGG's default approximation for their round
// caps and joins, in the path's own units, as the platform's do: faceted
// at large sizes.
status_t
ApplyTransformer(const Transformer& transformer, agg::path_storage& path,
	agg::path_storage& result, GeometryBudget& budget)
{
	switch (transformer.kind) {
		case TRANSFORMER_AFFINE:
		{
			agg::trans_affine matrix = ToAgg(transformer.matrix);
			if (!MatrixIsFinite(matrix))
				return B_ERROR;
			agg::conv_transform<agg::path_storage> moved(path, matrix);
			if (!BoundedConcat(moved, result, budget))
				return B_BAD_DATA;
			break;
		}
		case TRANSFORMER_PERSPECTIVE:
		{
			Projective matrix(transformer.perspective);
			if (!matrix.IsFinite())
				return B_ERROR;
			agg::conv_transform<agg::path_storage, Projective> moved(path,
				matrix);
			if (!BoundedConcat(moved, result, budget))
				return B_BAD_DATA;
			break;
		}
		case TRANSFORMER_CONTOUR:
		{
			double width = transformer.width;
			if (!isfinite(width) || fabs(width) > kMaxWidth)
				return B_ERROR;
			// The width is that of a stroke along the outline: the outline
			// moves out by half of it (in by half, when negative). Taken as
			// the full distance, the platform's own icons come apart.
			agg::conv_contour<agg::path_storage> contour(path);
			contour.auto_detect_orientation(true);
			contour.width(width);
			contour.line_join(ToAgg(transformer.lineJoin));
			contour.inner_join(ToAgg(transformer.innerJoin));
			contour.miter_limit(SaneLimit(transformer.miterLimit, 4.0));
			contour.inner_miter_limit(
				SaneLimit(transformer.innerMiterLimit, 1.01));
			if (!BoundedConcat(contour, result, budget))
				return B_BAD_DATA;
			break;
		}
		case TRANSFORMER_STROKE:
		{
			double width = transformer.width;
			double shorten = transformer.shorten;
			if (!isfinite(width) || fabs(width) > kMaxWidth
				|| !isfinite(shorten))
				return B_ERROR;
			agg::conv_shorten_path<agg::path_storage> shortened(path);
			shortened.shorten(shorten > 0 ? shorten : 0);
			agg::conv_stroke<agg::conv_shorten_path<agg::path_storage> >
				stroke(shortened);
			stroke.width(width);
			stroke.line_cap(ToAgg(transformer.lineCap));
			stroke.line_join(ToAgg(transformer.lineJoin));
			stroke.inner_join(ToAgg(transformer.innerJoin));
			stroke.miter_limit(SaneLimit(transformer.miterLimit, 4.0));
			stroke.inner_miter_limit(
				SaneLimit(transformer.innerMiterLimit, 1.01));
			if (!BoundedConcat(stroke, result, budget))
				return B_BAD_DATA;
			break;
		}
		default:
			if (!BoundedConcat(path, result, budget))
				return B_BAD_DATA;
			break;
	}
	return B_OK;
}


// Fills the rows of a rectilinear outline of whole pixels by the non-zero
// rule: per row, the vertical edges crossing it sorted by x, their
// directions summed. False (nothing filled) for outlines of more edges
// than that pays for.
bool
FillRectilinear(const std::vector<PixelPoint>& points, int32 width,
	int32 height, ShapeCoverage& coverage)
{
	struct Edge {
		int32	x;
		int32	top;
		int32	bottom;
		int32	direction;
	};
	const size_t kMaxEdges = 64;
	Edge edges[kMaxEdges];
	size_t count = 0;
	int32 top = height;
	int32 bottom = 0;
	const auto addEdge = [&](const PixelPoint& from, const PixelPoint& to) {
		if (from.x != to.x || from.y == to.y)
			return true;
		if (count == kMaxEdges)
			return false;
		Edge& edge = edges[count++];
		edge.x = (int32)from.x;
		edge.direction = to.y > from.y ? 1 : -1;
		edge.top = (int32)std::max(0.0, std::min(from.y, to.y));
		edge.bottom = (int32)std::min((double)height, std::max(from.y, to.y));
		top = std::min(top, edge.top);
		bottom = std::max(bottom, edge.bottom);
		return true;
	};
	size_t start = 0;
	const PixelPoint* last = nullptr;
	for (size_t i = 0; i <= points.size(); i++) {
		if (i == points.size() || points[i].command == PixelPoint::MOVE) {
			if (last != nullptr && !addEdge(*last, points[start]))
				return false;
			if (i == points.size())
				break;
			start = i;
			last = &points[i];
			continue;
		}
		if (points[i].command == PixelPoint::CLOSE)
			continue;
		if (last != nullptr && !addEdge(*last, points[i]))
			return false;
		last = &points[i];
	}

	Edge crossing[kMaxEdges];
	for (int32 y = top; y < bottom; y++) {
		size_t n = 0;
		for (size_t i = 0; i < count; i++) {
			if (edges[i].top > y || edges[i].bottom <= y)
				continue;
			// by x, insertion
			size_t j = n++;
			for (; j > 0 && crossing[j - 1].x > edges[i].x; j--)
				crossing[j] = crossing[j - 1];
			crossing[j] = edges[i];
		}
		int32 winding = 0;
		for (size_t i = 0; i < n; i++) {
			const int32 before = winding;
			winding += crossing[i].direction;
			if (before != 0 || winding == 0)
				continue;
			// Covered from here to where the sum comes back to zero.
			size_t k = i + 1;
			for (; k < n; k++) {
				winding += crossing[k].direction;
				if (winding == 0)
					break;
			}
			const int32 from = std::max((int32)0, crossing[i].x);
			const int32 to = k < n ? std::min(width, crossing[k].x) : from;
			if (from < to)
				coverage.AddFull(y, from, to - from);
			i = k;
		}
	}
	return true;
}


// Takes the outline's points for the rasterizer and holds them back while
// they are whole pixels joined by horizontal and vertical edges.
class PointRecorder {
public:
	PointRecorder(Rasterizer& rasterizer)
		:
		fRasterizer(rasterizer),
		fPoints(rasterizer.points),
		fRectilinear(true)
	{
		fPoints.clear();
	}

	void reset()
	{
		fPoints.clear();
		fRectilinear = true;
	}

	void move_to_d(double x, double y)
	{
		_CloseContour();
		_Add(x, y, PixelPoint::MOVE);
		fStart = fPoints.size() - 1;
	}

	void line_to_d(double x, double y)
	{
		if (fPoints.empty())
			fStart = 0;
		else if (fRectilinear) {
			const PixelPoint& last = fPoints.back();
			fRectilinear = last.x == x || last.y == y;
		}
		_Add(x, y, PixelPoint::LINE);
	}

	void close_polygon()
	{
		fPoints.push_back(PixelPoint{0, 0, PixelPoint::CLOSE});
	}

	// Fills the coverage directly when it may, else hands the points to
	// the rasterizer.
	bool Finish(int32 width, int32 height, ShapeCoverage& direct)
	{
		_CloseContour();
		if (fRectilinear && FillRectilinear(fPoints, width, height, direct))
			return true;
		for (const PixelPoint& point : fPoints) {
			switch (point.command) {
				case PixelPoint::MOVE:
					fRasterizer.move_to_d(point.x, point.y);
					break;
				case PixelPoint::LINE:
					fRasterizer.line_to_d(point.x, point.y);
					break;
				case PixelPoint::CLOSE:
					fRasterizer.close_polygon();
					break;
			}
		}
		return false;
	}

private:
	void _Add(double x, double y, PixelPoint::Command command)
	{
		// Whole pixels within reach of int32.
		const double kReach = 1 << 30;
		if (fRectilinear) {
			fRectilinear = x == floor(x) && y == floor(y) && fabs(x) < kReach
				&& fabs(y) < kReach;
		}
		fPoints.push_back(PixelPoint{x, y, command});
	}

	// Every contour closes back to its start, as the rasterizer's do.
	void _CloseContour()
	{
		if (!fRectilinear || fPoints.empty())
			return;
		size_t last = fPoints.size() - 1;
		while (last > fStart && fPoints[last].command == PixelPoint::CLOSE)
			last--;
		const PixelPoint& start = fPoints[fStart];
		const PixelPoint& end = fPoints[last];
		fRectilinear = start.x == end.x || start.y == end.y;
	}

	Rasterizer&					fRasterizer;
	std::vector<PixelPoint>&	fPoints;
	size_t						fStart = 0;
	bool						fRectilinear;
};


// Feeds the outline, mapped to pixels, to the rasterizer, charging its
// points and the length of its edges inside the bitmap (clamping both ends
// to the bitmap bounds what the clipped edge costs) to the budget. Returns
// B_ERROR (and leaves the rasterizer empty) when a vertex is not a finite
// number, B_BAD_DATA when the budget runs out.
template<class VertexSource>
status_t
AddToRasterizer(VertexSource& source, const agg::trans_affine& toPixels,
	bool hinting, PointRecorder& rasterizer, GeometryBudget& budget,
	double width, double height)
{
	source.rewind(0);
	double x;
	double y;
	unsigned command;
	double startX = 0;
	double startY = 0;
	double lastX = 0;
	double lastY = 0;
	double edges = 0;
	uint32 pending = 0;
	while (!agg::is_stop(command = source.vertex(&x, &y))) {
		if (agg::is_vertex(command)) {
			toPixels.transform(&x, &y);
			if (!isfinite(x) || !isfinite(y)) {
				rasterizer.reset();
				return B_ERROR;
			}
			if (hinting) {
				x = floor(x + 0.5);
				y = floor(y + 0.5);
			}
			x = x < -kMaxCoordinate ? -kMaxCoordinate
				: x > kMaxCoordinate ? kMaxCoordinate : x;
			y = y < -kMaxCoordinate ? -kMaxCoordinate
				: y > kMaxCoordinate ? kMaxCoordinate : y;
			double cx = x < 0 ? 0 : x > width ? width : x;
			double cy = y < 0 ? 0 : y > height ? height : y;
			if (agg::is_move_to(command)) {
				edges += fabs(lastX - startX) + fabs(lastY - startY);
				startX = cx;
				startY = cy;
				rasterizer.move_to_d(x, y);
			} else {
				edges += fabs(cx - lastX) + fabs(cy - lastY) + 1;
				rasterizer.line_to_d(x, y);
			}
			lastX = cx;
			lastY = cy;
			if (++pending == 256) {
				if (!budget.AddPoints(pending) || !budget.AddEdge(edges)) {
					rasterizer.reset();
					return B_BAD_DATA;
				}
				pending = 0;
				edges = 0;
			}
		} else if (agg::is_end_poly(command) && agg::is_closed(command))
			rasterizer.close_polygon();
	}
	edges += fabs(lastX - startX) + fabs(lastY - startY);
	if (!budget.AddPoints(pending) || !budget.AddEdge(edges)) {
		rasterizer.reset();
		return B_BAD_DATA;
	}
	return B_OK;
}


} // namespace


double
CurveApproximation(const Shape& shape, double scale)
{
	agg::trans_affine toPixels = ToAgg(shape.transformation);
	toPixels *= agg::trans_affine_scaling(scale);
	double approximation = ScaleOf(toPixels);
	if (!(approximation > 1))
		approximation = 1;
	for (const Transformer& transformer : shape.transformers) {
		switch (transformer.kind) {
			case TRANSFORMER_AFFINE:
				approximation *= ScaleOf(ToAgg(transformer.matrix));
				break;
			case TRANSFORMER_PERSPECTIVE:
			{
				double perspective
					= Projective(transformer.perspective).Scale();
				approximation *= isfinite(perspective) ? perspective : 1.0;
				break;
			}
			case TRANSFORMER_CONTOUR:
			case TRANSFORMER_STROKE:
				if (fabs(transformer.width) > 1)
					approximation *= fabs(transformer.width);
				break;
		}
	}
	return ClampApproximation(approximation);
}


status_t
RasterizeShape(const Icon& icon, const Shape& shape, double scale,
	int32 width, int32 height, GeometryBudget& budget, Rasterizer& rasterizer,
	ShapeCoverage& direct, bool* filled)
{
	*filled = false;
	rasterizer.reset();
	agg::trans_affine toPixels = ToAgg(shape.transformation);
	toPixels *= agg::trans_affine_scaling(scale);
	if (!MatrixIsFinite(toPixels))
		return B_ERROR;

	agg::path_storage outline;
	if (!BuildOutline(icon, shape, outline) || outline.total_vertices() == 0)
		return B_ERROR;

	rasterizer.clip_box(0, 0, width, height);
	PointRecorder recorder(rasterizer);
	// Curves are flattened before the transformers, so their precision has
	// to anticipate what these make of them.
	agg::conv_curve<agg::path_storage> curves(outline);
	curves.approximation_scale(CurveApproximation(shape, scale));
	status_t status;
	if (shape.transformers.empty()) {
		status = AddToRasterizer(curves, toPixels, shape.hinting, recorder,
			budget, width, height);
	} else {
		agg::path_storage stages[2];
		if (!BoundedConcat(curves, stages[0], budget))
			return B_BAD_DATA;
		int current = 0;
		for (const Transformer& transformer : shape.transformers) {
			agg::path_storage& next = stages[1 - current];
			next.remove_all();
			status = ApplyTransformer(transformer, stages[current], next,
				budget);
			if (status != B_OK)
				return status;
			current = 1 - current;
		}
		status = AddToRasterizer(stages[current], toPixels, shape.hinting,
			recorder, budget, width, height);
	}
	if (status == B_OK)
		*filled = recorder.Finish(width, height, direct);
	return status;
}

} // namespace icon
