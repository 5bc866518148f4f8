#include "icon/Renderer.h"

#include "icon/BandPool.h"
#include "icon/CellSort.h"
#include "icon/GeometryBudget.h"
#include "icon/GradientIndex.h"
#include "icon/RampBlend.h"
#include "icon/Reciprocals.h"
#include "icon/StraightAlpha.h"
#include "icon/ShapeCoverage.h"

#include <agg_color_rgba.h>
#include <agg_conv_contour.h>
#include <agg_conv_curve.h>
#include <agg_conv_shorten_path.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_trans_affine.h>
#include <agg_trans_perspective.h>

#include <math.h>
#include <string.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif


#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

namespace icon {

namespace {

// The pixel format AGG's renderers draw through: B, G, R, A bytes with
// straight alpha, blended in place. Blending straight colours costs a
// division only where a partly covered pixel lands on a partly transparent
// one; over transparent pixels the source is simply written and over
// opaque ones it is a plain mix. That keeps the buffer straight throughout,
// with no premultiplied passes before and after and no precision lost to
// them. With kOpaque (B_RGB32) every pixel counts as opaque.
template<bool kOpaque>
class StraightBgra {
public:
	typedef agg::rgba8 color_type;
	typedef agg::rendering_buffer::row_data row_data;

	StraightBgra(uint8* bits, int width, int height, int bytesPerRow)
		:
		fBits(bits),
		fWidth(width),
		fHeight(height),
		fBytesPerRow(bytesPerRow)
	{
	}

	unsigned width() const { return fWidth; }
	unsigned height() const { return fHeight; }

	void blend_hline(int x, int y, unsigned length, const color_type& c,
		agg::int8u cover)
	{
		uint32 alpha = MultiplyAlpha(c.a, cover);
		if (alpha == 0)
			return;
		uint8* p = _Pixel(x, y);
		const size_t count = length;
		if (alpha == 255) {
			const uint8 value[4] = {c.b, c.g, c.r, 255};
			uint32 word;
			memcpy(&word, value, 4);
			for (size_t i = 0; i < count; i++)
				memcpy(p + i * 4, &word, 4);
			return;
		}
		const uint32 r = c.r;
		const uint32 g = c.g;
		const uint32 b = c.b;
		size_t i = 0;
#ifdef __SSE2__
		// The inside of a translucent shape lands mostly on nothing (a
		// copy) or on opaque pixels (a mix of constant weights): four
		// pixels at a time when all four are alike.
		const __m128i source = _mm_set_epi16(255, (short)r, (short)g,
			(short)b, 255, (short)r, (short)g, (short)b);
		const __m128i weight = _mm_set1_epi16((short)alpha);
		const __m128i rest = _mm_set1_epi16((short)(255 - alpha));
		const __m128i round = _mm_set1_epi16(128);
		const __m128i zero = _mm_setzero_si128();
		const __m128i alphaMask = _mm_set1_epi32((int)0xff000000);
		const __m128i copy = _mm_set1_epi32((int)((kOpaque ? 255 : alpha) << 24
			| r << 16 | g << 8 | b));
		const __m128i opaque = _mm_set1_epi32((int)0xff000000);
		for (; i + 4 <= count; i += 4) {
			__m128i below = _mm_loadu_si128((const __m128i*)(p + i * 4));
			__m128i alphas = _mm_and_si128(below, alphaMask);
			if (!kOpaque && _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero))
					== 0xffff) {
				_mm_storeu_si128((__m128i*)(p + i * 4), copy);
				continue;
			}
			if (!kOpaque && _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, opaque))
					!= 0xffff) {
				for (size_t k = i; k < i + 4; k++)
					Blend(p + k * 4, r, g, b, alpha);
				continue;
			}
			// (s * a + d * (255 - a)) / 255, rounded, in 16-bit lanes; the
			// alpha lane mixes 255 with 255 and stays opaque.
			__m128i low = _mm_unpacklo_epi8(below, zero);
			__m128i high = _mm_unpackhi_epi8(below, zero);
			__m128i mixedLow = _mm_add_epi16(_mm_add_epi16(
				_mm_mullo_epi16(source, weight), _mm_mullo_epi16(low, rest)),
				round);
			__m128i mixedHigh = _mm_add_epi16(_mm_add_epi16(
				_mm_mullo_epi16(source, weight), _mm_mullo_epi16(high, rest)),
				round);
			mixedLow = _mm_srli_epi16(_mm_add_epi16(mixedLow,
				_mm_srli_epi16(mixedLow, 8)), 8);
			mixedHigh = _mm_srli_epi16(_mm_add_epi16(mixedHigh,
				_mm_srli_epi16(mixedHigh, 8)), 8);
			_mm_storeu_si128((__m128i*)(p + i * 4),
				_mm_packus_epi16(mixedLow, mixedHigh));
		}
#endif
		for (; i < count; i++)
			Blend(p + i * 4, r, g, b, alpha);
	}

	void blend_solid_hspan(int x, int y, unsigned length, const color_type& c,
		const agg::int8u* covers)
	{
		uint8* p = _Pixel(x, y);
		const uint32 r = c.r;
		const uint32 g = c.g;
		const uint32 b = c.b;
		const uint32 a = c.a;
		for (unsigned i = 0; i < length; i++)
			Blend(p + i * 4, r, g, b, MultiplyAlpha(a, covers[i]));
	}

	void blend_color_hspan(int x, int y, unsigned length,
		const color_type* colors, const agg::int8u* covers, agg::int8u cover)
	{
		uint8* p = _Pixel(x, y);
		for (unsigned i = 0; i < length; i++) {
			const color_type& c = colors[i];
			Blend(p + i * 4, c.r, c.g, c.b,
				MultiplyAlpha(c.a, covers != nullptr ? covers[i] : cover));
		}
	}

	// Gradient pixels by ramp index; see RampBlend.
	void blend_ramp_span(int x, int y, int count, const uint8* indices,
		const uint32* ramp, const agg::int8u* covers, agg::int8u cover,
		RampBlendFunction blend)
	{
		blend(_Pixel(x, y), indices, ramp, covers, cover, count, kOpaque);
	}

	// Fully covered pixels of an opaque ramp simply take its colours: those
	// from ... to - 1 of a run of total from (x, y).
	template<class Index>
	void copy_gradient_span(int x, int y, int total, int from, int to,
		const Index& index, const uint32* ramp)
	{
		index.Copy(_Pixel(x + from, y), ramp, x, y, total, from, to);
	}

private:
	uint8* _Pixel(int x, int y) const
	{
		return fBits + (size_t)y * fBytesPerRow + (size_t)x * 4;
	}

	static void Blend(uint8* p, uint32 r, uint32 g, uint32 b, uint32 alpha)
	{
		BlendStraight<kOpaque>(p, r, g, b, alpha);
	}

	uint8*	fBits;
	int		fWidth;
	int		fHeight;
	int		fBytesPerRow;
};


// Clipping in double precision: coordinates far outside the bitmap never
// reach the rasterizer's fixed-point cells.
typedef agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> Rasterizer;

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


double
ScaleOf(const agg::trans_affine& m)
{
	double scale = sqrt(fabs(m.determinant()));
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


bool
MatrixIsFinite(const agg::trans_perspective& m)
{
	return isfinite(m.sx) && isfinite(m.shy) && isfinite(m.w0)
		&& isfinite(m.shx) && isfinite(m.sy) && isfinite(m.w1)
		&& isfinite(m.tx) && isfinite(m.ty) && isfinite(m.w2);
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
status_t
ApplyTransformer(const Transformer& transformer, agg::path_storage& path,
	agg::path_storage& result, double approximation, GeometryBudget& budget)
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
			agg::trans_perspective matrix(transformer.perspective);
			if (!MatrixIsFinite(matrix))
				return B_ERROR;
			agg::conv_transform<agg::path_storage, agg::trans_perspective>
				moved(path, matrix);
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
			contour.approximation_scale(approximation);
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
			stroke.approximation_scale(approximation);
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


// Feeds the outline, mapped to pixels, to the rasterizer, charging its
// points and the length of its edges inside the bitmap (clamping both ends
// to the bitmap bounds what the clipped edge costs) to the budget. Returns
// B_ERROR (and leaves the rasterizer empty) when a vertex is not a finite
// number, B_BAD_DATA when the budget runs out.
template<class VertexSource>
status_t
AddToRasterizer(VertexSource& source, const agg::trans_affine& toPixels,
	bool hinting, Rasterizer& rasterizer, GeometryBudget& budget, double width,
	double height)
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


// A gradient's 256 colours in pixel order (B, G, R, A), and whether all
// are opaque.
struct PixelRamp {
	uint32	colors[256];
	bool	opaque;
};


// Ramps of the styles the icon's visible shapes paint with gradients, by
// style index, built once for all shapes and bands.
std::vector<PixelRamp>
BuildRamps(const Icon& icon, double scale)
{
	std::vector<PixelRamp> ramps;
	std::vector<bool> used(icon.styles.size(), false);
	bool any = false;
	for (const Shape& shape : icon.shapes) {
		if (shape.styleIndex >= 0 && (size_t)shape.styleIndex < used.size()
			&& icon.styles[shape.styleIndex].hasGradient
			&& IsShapeVisible(shape, scale)) {
			used[shape.styleIndex] = true;
			any = true;
		}
	}
	if (!any)
		return ramps;
	ramps.resize(icon.styles.size());
	for (size_t index = 0; index < used.size(); index++) {
		if (!used[index])
			continue;
		Color straight[256];
		BuildGradientRamp(icon.styles[index].gradient, straight);
		PixelRamp& ramp = ramps[index];
		ramp.opaque = true;
		for (int i = 0; i < 256; i++) {
			const uint8 bytes[4] = {straight[i].blue, straight[i].green,
				straight[i].red, straight[i].alpha};
			memcpy(&ramp.colors[i], bytes, 4);
			ramp.opaque = ramp.opaque && straight[i].alpha == 255;
		}
	}
	return ramps;
}


// The rows a band paints, [first, end).
struct Rows {
	int		first;
	int		end;
};


// One shape made ready to paint: its coverage and how to colour it.
// Preparing (outline, transformers, rasterizing) is the costly part and
// runs for several shapes at once; painting then runs in bands.
struct PreparedShape {
	enum Paint {
		PAINT_NOTHING,
		PAINT_SOLID,
		PAINT_GRADIENT,
		PAINT_PERSPECTIVE_GRADIENT
	};

	Paint					paint = PAINT_NOTHING;
	status_t				status = B_OK;
	GeometryUsage			usage;
	agg::rgba8				color;
	const PixelRamp*		ramp = nullptr;
	GradientKind			kind = GRADIENT_LINEAR;
	agg::trans_affine		toGradient;
	agg::trans_perspective	projective;
	ShapeCoverage			coverage;
};


// Works out how the shape is coloured; false when it shows nothing.
bool
ChoosePaint(const Icon& icon, const Shape& shape, double scale,
	const PixelRamp* ramps, PreparedShape& prepared)
{
	const Style& style = icon.styles[shape.styleIndex];
	if (!style.hasGradient) {
		if (style.color.alpha == 0)
			return false;
		prepared.color = agg::rgba8(style.color.red, style.color.green,
			style.color.blue, style.color.alpha);
		prepared.paint = PreparedShape::PAINT_SOLID;
		return true;
	}

	const Gradient& gradient = style.gradient;
	prepared.ramp = &ramps[shape.styleIndex];
	prepared.kind = gradient.kind;

	// Gradient space to pixels: the gradient matrix, then (when it inherits)
	// the shape's perspective transformers and matrix, then the scale.
	// Affine transformers move the outline only.
	agg::trans_affine gradientToShape = ToAgg(gradient.matrix);
	bool perspective = false;
	agg::trans_perspective projective(gradientToShape);
	if (gradient.inheritTransformation) {
		for (const Transformer& transformer : shape.transformers) {
			if (transformer.kind != TRANSFORMER_PERSPECTIVE)
				continue;
			projective.multiply(
				agg::trans_perspective(transformer.perspective));
			perspective = true;
		}
	}
	agg::trans_affine afterwards = agg::trans_affine_scaling(scale);
	if (gradient.inheritTransformation)
		afterwards.premultiply(ToAgg(shape.transformation));

	if (perspective) {
		projective.multiply(afterwards);
		if (!MatrixIsFinite(projective) || !projective.invert()
			|| !MatrixIsFinite(projective))
			return false;
		prepared.projective = projective;
		prepared.paint = PreparedShape::PAINT_PERSPECTIVE_GRADIENT;
		return true;
	}
	agg::trans_affine toGradient = gradientToShape;
	toGradient *= afterwards;
	double determinant = toGradient.determinant();
	if (!isfinite(determinant) || determinant == 0)
		return false;
	toGradient.invert();
	if (!MatrixIsFinite(toGradient))
		return false;
	prepared.toGradient = toGradient;
	prepared.paint = PreparedShape::PAINT_GRADIENT;
	return true;
}


// Outline, transformers and rasterizing for one shape, charged to a budget
// of its own and to the icon's totals. With paintRow, each row is painted
// as it comes, and the coverage holds one row at a time.
// prepared.status is B_BAD_DATA when the shape runs out of budget; a shape
// whose numbers make no sense paints nothing.
void
PrepareShape(const Icon& icon, const Shape& shape, double scale, int32 width,
	int32 height, const PixelRamp* ramps, GeometryBudget::Shared& totals,
	Rasterizer& rasterizer, PreparedShape& prepared,
	const std::function<void(const PreparedShape&)>* paintRow = nullptr)
{
	prepared.paint = PreparedShape::PAINT_NOTHING;
	prepared.status = B_OK;
	prepared.usage = GeometryUsage();
	prepared.coverage.Clear();

	if (!IsShapeVisible(shape, scale))
		return;
	if (shape.styleIndex < 0 || (size_t)shape.styleIndex >= icon.styles.size())
		return;

	agg::trans_affine toPixels = ToAgg(shape.transformation);
	toPixels *= agg::trans_affine_scaling(scale);
	if (!MatrixIsFinite(toPixels))
		return;

	// Curves are flattened before the transformers, so their precision has
	// to anticipate every scaling that follows.
	double approximation = ScaleOf(toPixels);
	for (const Transformer& transformer : shape.transformers) {
		if (transformer.kind == TRANSFORMER_AFFINE)
			approximation *= ScaleOf(ToAgg(transformer.matrix));
	}
	approximation = ClampApproximation(approximation);

	agg::path_storage outline;
	if (!BuildOutline(icon, shape, outline) || outline.total_vertices() == 0)
		return;

	GeometryBudget budget(width, height, &totals);
	rasterizer.reset();
	rasterizer.clip_box(0, 0, width, height);
	agg::conv_curve<agg::path_storage> curves(outline);
	curves.approximation_scale(approximation);
	status_t status;
	if (shape.transformers.empty()) {
		status = AddToRasterizer(curves, toPixels, shape.hinting, rasterizer,
			budget, width, height);
	} else {
		agg::path_storage stages[2];
		status = BoundedConcat(curves, stages[0], budget) ? B_OK : B_BAD_DATA;
		int current = 0;
		for (size_t i = 0; status == B_OK && i < shape.transformers.size();
				i++) {
			agg::path_storage& next = stages[1 - current];
			next.remove_all();
			status = ApplyTransformer(shape.transformers[i], stages[current],
				next, approximation, budget);
			current = 1 - current;
		}
		if (status == B_OK) {
			status = AddToRasterizer(stages[current], toPixels, shape.hinting,
				rasterizer, budget, width, height);
		}
	}
	prepared.usage = budget.Usage();
	if (status != B_OK) {
		if (status == B_BAD_DATA)
			prepared.status = B_BAD_DATA;
		return;
	}

	if (!ChoosePaint(icon, shape, scale, ramps, prepared)
		|| !rasterizer.rewind_scanlines())
		return;
	agg::scanline_p8 scanline;
	scanline.reset(rasterizer.min_x(), rasterizer.max_x());
	while (rasterizer.sweep_scanline(scanline)) {
		if (scanline.y() < 0 || scanline.y() >= height)
			continue;
		if (paintRow != nullptr)
			prepared.coverage.Clear();
		prepared.coverage.Add(scanline, width);
		if (paintRow != nullptr)
			(*paintRow)(prepared);
	}
}


// A span of a shape's pixels in one row: length pixels from x on, at
// coverage covers[i], or covers[0] for all when solid; of them, those from
// ... to - 1 are painted. The span's start, not the piece's, decides how a
// gradient is stepped, so pieces give the bytes of the whole.
struct Run {
	int				x;
	int				length;
	const uint8*	covers;
	bool			solid;
	int				from;
	int				to;
};


template<class PixelFormat, class Index>
void
PaintGradientRun(PixelFormat& pixels, const PreparedShape& prepared,
	const Index& index, RampBlendFunction blend, int y, const Run& run)
{
	const uint32* ramp = prepared.ramp->colors;
	const uint8 cover = *run.covers;
	if (run.solid && cover == 255 && prepared.ramp->opaque) {
		pixels.copy_gradient_span(run.x, y, run.length, run.from, run.to,
			index, ramp);
		return;
	}
	// In chunks from the span's start, each stepped from its own start.
	const int kChunk = 256;
	uint8 indices[kChunk];
	for (int start = run.from / kChunk * kChunk; start < run.to;
			start += kChunk) {
		int count = std::min(kChunk, run.length - start);
		int from = std::max(run.from, start);
		int to = std::min(run.to, start + count);
		index.Generate(indices, run.x + start, y, count, from - start,
			to - start);
		pixels.blend_ramp_span(run.x + from, y, to - from, indices, ramp,
			run.solid ? nullptr : run.covers + from, cover, blend);
	}
}


// Paints the runs of one shape in row y that forEach hands over
// (forEach(paint) calls paint(run) for each), what the shape's paint needs
// set up once for all of them.
template<class PixelFormat, class ForEach>
void
PaintRuns(PixelFormat& pixels, const PreparedShape& prepared,
	RampBlendFunction blend, int y, const ForEach& forEach)
{
	switch (prepared.paint) {
		case PreparedShape::PAINT_NOTHING:
			return;
		case PreparedShape::PAINT_SOLID:
			forEach([&](const Run& run) {
				if (run.solid) {
					pixels.blend_hline(run.x + run.from, y, run.to - run.from,
						prepared.color, *run.covers);
				} else {
					pixels.blend_solid_hspan(run.x + run.from, y,
						run.to - run.from, prepared.color,
						run.covers + run.from);
				}
			});
			return;
		case PreparedShape::PAINT_GRADIENT:
		{
			const GradientIndex<agg::trans_affine> index(prepared.toGradient,
				prepared.kind);
			forEach([&](const Run& run) {
				PaintGradientRun(pixels, prepared, index, blend, y, run);
			});
			return;
		}
		case PreparedShape::PAINT_PERSPECTIVE_GRADIENT:
		{
			const GradientIndex<agg::trans_perspective> index(
				prepared.projective, prepared.kind);
			forEach([&](const Run& run) {
				PaintGradientRun(pixels, prepared, index, blend, y, run);
			});
			return;
		}
	}
}


Run
RunOf(const ShapeCoverage& coverage, const ShapeCoverage::Span& span)
{
	const bool solid = span.length < 0;
	const int32 length = solid ? -span.length : span.length;
	return Run{span.x, length, coverage.covers.data() + span.covers, solid, 0,
		length};
}


// Paints the rows of a prepared shape that lie in rows.
template<class PixelFormat>
void
PaintShape(PixelFormat& pixels, const PreparedShape& prepared,
	RampBlendFunction blend, const Rows& rows)
{
	const ShapeCoverage& coverage = prepared.coverage;
	if (prepared.paint == PreparedShape::PAINT_NOTHING)
		return;
	for (size_t r = coverage.FirstRowFrom(rows.first);
			r < coverage.rows.size() && coverage.rows[r].y < rows.end; r++) {
		const ShapeCoverage::Row& row = coverage.rows[r];
		PaintRuns(pixels, prepared, blend, row.y, [&](const auto& paint) {
			for (uint32 s = row.first; s < row.first + row.count; s++)
				paint(RunOf(coverage, coverage.spans[s]));
		});
	}
}


// Whether fully covered pixels of the shape hide whatever lies below.
bool
IsOpaque(const PreparedShape& prepared)
{
	switch (prepared.paint) {
		case PreparedShape::PAINT_SOLID:
			return prepared.color.a == 255;
		case PreparedShape::PAINT_GRADIENT:
		case PreparedShape::PAINT_PERSPECTIVE_GRADIENT:
			return prepared.ramp->opaque;
		case PreparedShape::PAINT_NOTHING:
		default:
			return false;
	}
}


// The columns of a row that later shapes cover fully and opaquely: sorted,
// disjoint [begin, end) pairs. A pixel painted over at full opacity ends up
// the later colour whatever it was, so the earlier shapes leave it alone.
class Occlusion {
public:
	void Clear() { fIntervals.clear(); }
	bool IsEmpty() const { return fIntervals.empty(); }

	void Add(int32 begin, int32 end)
	{
		auto at = std::lower_bound(fIntervals.begin(), fIntervals.end(),
			begin, [](const Interval& interval, int32 value) {
				return interval.end < value;
			});
		// at: the first interval that ends at or after begin; it and those
		// after it that start by end merge with the new one.
		auto last = at;
		while (last != fIntervals.end() && last->begin <= end) {
			begin = std::min(begin, last->begin);
			end = std::max(end, last->end);
			++last;
		}
		at = fIntervals.erase(at, last);
		fIntervals.insert(at, Interval{begin, end});
	}

	// Calls visible(begin, end) for each piece of [begin, end) not covered.
	template<class Visible>
	void Visit(int32 begin, int32 end, const Visible& visible) const
	{
		auto at = std::lower_bound(fIntervals.begin(), fIntervals.end(),
			begin, [](const Interval& interval, int32 value) {
				return interval.end <= value;
			});
		for (; at != fIntervals.end() && at->begin < end; ++at) {
			if (at->begin > begin)
				visible(begin, at->begin);
			begin = std::max(begin, at->end);
		}
		if (begin < end)
			visible(begin, end);
	}

private:
	struct Interval {
		int32	begin;
		int32	end;
	};

	std::vector<Interval>	fIntervals;
};


// One visible piece of a shape's row, to be painted after the row's
// occlusion is known.
struct Piece {
	uint32	shape;
	uint32	span;
	int32	from;
	int32	to;
};


// Filled in place: a Piece built beside and copied in is read back whole
// before its parts are stored, which stalls the processor.
inline void
AddPiece(std::vector<Piece>& pieces, uint32 shape, uint32 span, int32 from,
	int32 to)
{
	Piece& piece = pieces.emplace_back();
	piece.shape = shape;
	piece.span = span;
	piece.from = from;
	piece.to = to;
}


uint8
Mix(uint8 earlier, uint8 later, double weight)
{
	return (uint8)floor(earlier * weight + later * (1 - weight) + 0.5);
}

} // namespace


bool
IsShapeVisible(const Shape& shape, double scale)
{
	return scale >= shape.minVisibilityScale
		&& (scale <= shape.maxVisibilityScale
			|| shape.maxVisibilityScale >= 4.0f);
}


void
BuildGradientRamp(const Gradient& gradient, Color ramp[256])
{
	const std::vector<ColorStop>& stops = gradient.stops;
	if (stops.empty()) {
		for (int i = 0; i < 256; i++)
			ramp[i] = Color{0, 0, 0, 0};
		return;
	}

	std::vector<int> positions(stops.size());
	for (size_t k = 0; k < stops.size(); k++) {
		double offset = stops[k].offset;
		if (!(offset > 0))
			offset = 0;
		else if (offset > 1)
			offset = 1;
		// The first stop is placed on a 256-step scale, the rest on 255.
		positions[k] = (int)lround((k == 0 ? 256 : 255) * offset);
	}

	for (int i = 0; i < 256 && i < positions[0]; i++)
		ramp[i] = stops[0].color;
	bool smooth = gradient.interpolation == INTERPOLATION_SMOOTH;
	for (size_t k = 0; k + 1 < stops.size(); k++) {
		int from = positions[k];
		int to = positions[k + 1];
		const Color& a = stops[k].color;
		const Color& b = stops[k + 1].color;
		for (int i = from < 0 ? 0 : from; i < to && i < 256; i++) {
			double u = (double)(i - from) / (to - from);
			double weight;
			if (!smooth)
				weight = 1 - u;
			else if (u < 0.5)
				weight = 1 - 2 * u * u;
			else
				weight = 2 * (1 - u) * (1 - u);
			ramp[i] = Color{Mix(a.red, b.red, weight),
				Mix(a.green, b.green, weight), Mix(a.blue, b.blue, weight),
				Mix(a.alpha, b.alpha, weight)};
		}
	}
	for (int i = positions.back() < 0 ? 0 : positions.back(); i < 256; i++)
		ramp[i] = stops.back().color;
}


Renderer::Renderer(uint8* bits, int32 width, int32 height, int32 bytesPerRow,
	bool hasAlpha)
	:
	fBits(bits),
	fWidth(width),
	fHeight(height),
	fBytesPerRow(bytesPerRow),
	fHasAlpha(hasAlpha),
	fBlend(BestRampBlend()),
	fThreads(0),
	fClear(false),
	fLargeFrom(384 * 384)
{
}


status_t
Renderer::InitCheck() const
{
	// AGG keeps pixel coordinates in 24.8 fixed point.
	const int32 kMaxSide = 1 << 22;
	if (fBits == nullptr || fWidth <= 0 || fHeight <= 0 || fWidth > kMaxSide
		|| fHeight > kMaxSide || fBytesPerRow / 4 < fWidth)
		return B_BAD_VALUE;
	return B_OK;
}


status_t
Renderer::Render(const Icon& icon)
{
	status_t status = InitCheck();
	if (status != B_OK)
		return status;
	fUsage = GeometryUsage();

	// Bands pay once a bitmap is large; each thread's is at least
	// kMinBandRows high.
	const int32 kMinBandRows = 64;
	const int32 kMinPaintRows = 16;
	const int32 kBandsPerThread = 8;
	const bool large = (int64)fWidth * fHeight >= fLargeFrom;
	int32 bands = 1;
	if (large && fThreads != 1) {
		bands = fThreads > 0 ? fThreads : BandPool::Default().CountThreads();
		if (bands > fHeight / kMinBandRows)
			bands = fHeight / kMinBandRows;
		if (bands < 1)
			bands = 1;
	}
	BandPool& pool = BandPool::Default();
	auto run = [&](int32 count, const std::function<void(int32)>& job) {
		if (bands == 1) {
			for (int32 i = 0; i < count; i++)
				job(i);
		} else
			pool.Run(count, job);
	};

	const std::vector<PixelRamp> ramps = BuildRamps(icon, Scale());
	const PixelRamp* rampData = ramps.empty() ? nullptr : ramps.data();
	const double scale = Scale();
	const double maxEdges = (double)GeometryBudget::kEdgeSides
		* ((double)fWidth + fHeight);

	GeometryBudget::Shared totals;
	if (!large) {
		// Small bitmaps, on one thread: each shape is painted row by row as
		// it is swept, the coverage kept for a row only.
		_Paint(nullptr, 0, true, 0, fHeight);
		PreparedShape prepared;
		Rasterizer rasterizer;
		const Rows rows = {0, fHeight};
		StraightBgra<false> straight(fBits, fWidth, fHeight, fBytesPerRow);
		StraightBgra<true> opaque(fBits, fWidth, fHeight, fBytesPerRow);
		const std::function<void(const PreparedShape&)> paintRow
			= [&](const PreparedShape& shape) {
				if (fHasAlpha)
					PaintShape(straight, shape, fBlend, rows);
				else
					PaintShape(opaque, shape, fBlend, rows);
			};
		for (const Shape& shape : icon.shapes) {
			PrepareShape(icon, shape, scale, fWidth, fHeight, rampData, totals,
				rasterizer, prepared, &paintRow);
			const GeometryUsage& usage = prepared.usage;
			fUsage.maxShapePoints = std::max(fUsage.maxShapePoints,
				usage.maxShapePoints);
			fUsage.iconPoints += usage.iconPoints;
			fUsage.edgePixels += usage.edgePixels;
			if (prepared.status == B_BAD_DATA)
				return B_BAD_DATA;
		}
		return B_OK;
	}

	// Shapes are prepared a batch at a time, several at once (when there
	// are threads), then painted in order, band by band; the first painting
	// readies the rows. Even on one thread keeping the coverage pays on
	// large bitmaps: hidden pixels are not painted.
	const size_t kBatch = 64;
	std::vector<PreparedShape> prepared(std::min(kBatch, icon.shapes.size()));
	double edges = 0;
	bool first = true;
	size_t start = 0;
	do {
		size_t count = std::min(kBatch, icon.shapes.size() - start);
		// One job per thread, each with a rasterizer whose memory serves
		// all the shapes it takes.
		std::atomic<size_t> next(0);
		int32 jobs = (int32)std::min((size_t)bands, count);
		run(jobs, [&](int32) {
			Rasterizer rasterizer;
			for (size_t k; (k = next.fetch_add(1)) < count;) {
				PrepareShape(icon, icon.shapes[start + k], scale, fWidth,
					fHeight, rampData, totals, rasterizer, prepared[k]);
			}
		});
		for (size_t k = 0; k < count; k++) {
			const GeometryUsage& usage = prepared[k].usage;
			fUsage.maxShapePoints = std::max(fUsage.maxShapePoints,
				usage.maxShapePoints);
			fUsage.iconPoints += usage.iconPoints;
			fUsage.edgePixels += usage.edgePixels;
			edges += (double)usage.edgePixels;
			if (prepared[k].status == B_BAD_DATA
				|| fUsage.iconPoints > GeometryBudget::kMaxIconPoints
				|| edges > maxEdges)
				return B_BAD_DATA;
		}
		// Shapes crowd some rows and miss others: many thin bands, taken
		// by whichever thread is free, even out the threads' shares.
		const int32 paintBands = std::max((int32)1, std::min(
			fHeight / kMinPaintRows, bands * kBandsPerThread));
		run(paintBands, [&](int32 band) {
			int32 firstRow = (int32)((int64)fHeight * band / paintBands);
			int32 endRow = (int32)((int64)fHeight * (band + 1) / paintBands);
			_Paint(prepared.data(), count, first, firstRow, endRow);
		});
		first = false;
		start += count;
	} while (start < icon.shapes.size());
	return B_OK;
}


void
Renderer::_Paint(const void* shapes, size_t count, bool readyRows,
	int32 firstRow, int32 endRow) const
{
	const PreparedShape* prepared = (const PreparedShape*)shapes;
	// Row by row, every shape in turn: the row stays in the cache while the
	// shapes paint it, and what later opaque shapes hide is not painted.
	// Each band's own: kept by a thread from render to render, they would
	// pin the memory of its allocator's arena (megabytes on many cores).
	std::vector<size_t> cursors;
	std::vector<uint8> opaque;
	Occlusion occlusion;
	std::vector<Piece> pieces;
	cursors.resize(count);
	opaque.resize(count);
	for (size_t k = 0; k < count; k++) {
		cursors[k] = prepared[k].coverage.FirstRowFrom(firstRow);
		opaque[k] = IsOpaque(prepared[k]);
	}
	StraightBgra<false> straight(fBits, fWidth, fHeight, fBytesPerRow);
	StraightBgra<true> solid(fBits, fWidth, fHeight, fBytesPerRow);
	for (int32 y = firstRow; y < endRow; y++) {
		if (readyRows) {
			uint8* row = fBits + (size_t)y * fBytesPerRow;
			if (fClear)
				memset(row, 0, (size_t)fBytesPerRow);
			if (!fHasAlpha) {
				for (int32 x = 0; x < fWidth; x++)
					row[x * 4 + 3] = 255;
			}
		}
		// From the top shape down, what each leaves visible.
		occlusion.Clear();
		pieces.clear();
		for (size_t k = count; k-- > 0;) {
			const ShapeCoverage& coverage = prepared[k].coverage;
			size_t& cursor = cursors[k];
			if (cursor >= coverage.rows.size() || coverage.rows[cursor].y != y)
				continue;
			const ShapeCoverage::Row& row = coverage.rows[cursor++];
			if (prepared[k].paint == PreparedShape::PAINT_NOTHING)
				continue;
			// A shape's spans never overlap, so each can hide what lies
			// below as soon as it is seen.
			const bool hides = opaque[k];
			for (uint32 s = row.first; s < row.first + row.count; s++) {
				const ShapeCoverage::Span& span = coverage.spans[s];
				const int32 begin = span.x;
				const int32 end = span.x + (span.length < 0 ? -span.length
					: span.length);
				if (occlusion.IsEmpty())
					AddPiece(pieces, (uint32)k, s, 0, end - begin);
				else {
					occlusion.Visit(begin, end, [&](int32 from, int32 to) {
						AddPiece(pieces, (uint32)k, s, from - begin,
							to - begin);
					});
				}
				if (hides && span.length < 0
					&& coverage.covers[span.covers] == 255)
					occlusion.Add(begin, end);
			}
		}
		// Then painted from the bottom up, a shape's pieces (which lie
		// together) at once.
		for (size_t end = pieces.size(); end > 0;) {
			const uint32 k = pieces[end - 1].shape;
			size_t begin = end - 1;
			while (begin > 0 && pieces[begin - 1].shape == k)
				begin--;
			const PreparedShape& shape = prepared[k];
			const auto forEach = [&](const auto& paint) {
				for (size_t i = begin; i < end; i++) {
					const Piece& piece = pieces[i];
					Run run = RunOf(shape.coverage,
						shape.coverage.spans[piece.span]);
					run.from = piece.from;
					run.to = piece.to;
					paint(run);
				}
			};
			if (fHasAlpha)
				PaintRuns(straight, shape, fBlend, y, forEach);
			else
				PaintRuns(solid, shape, fBlend, y, forEach);
			end = begin;
		}
	}
}


status_t
RenderIcon(const Icon& icon, uint8* bits, int32 width, int32 height,
	int32 bytesPerRow, bool hasAlpha)
{
	Renderer renderer(bits, width, height, bytesPerRow, hasAlpha);
	return renderer.Render(icon);
}

} // namespace icon
