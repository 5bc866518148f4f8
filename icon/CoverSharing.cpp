#include "icon/CoverSharing.h"

#include "icon/GradientIndex.h"
#include "icon/LinearLight.h"
#include "icon/Renderer.h"

#include <agg_scanline_p.h>

#include <algorithm>

namespace icon {

namespace {

// Calls f with the shape's gradient index.
template<class F>
void
WithIndex(const ShapePaint& paint, const F& f)
{
	if (paint.kind == ShapePaint::GRADIENT)
		f(GradientIndex<agg::trans_affine>(paint.toGradient, paint.gradient));
	else
		f(GradientIndex<Projective>(paint.projective, paint.gradient));
}


struct SpanOf {
	int32			x;
	int32			length;
	const uint8*	covers;		// one for all when solid
	bool			solid;

	SpanOf(const ShapeCoverage& coverage, const ShapeCoverage::Span& span)
		:
		x(span.x),
		length(span.length < 0 ? -span.length : span.length),
		covers(coverage.covers.data() + span.covers),
		solid(span.length < 0)
	{
	}

	uint32 Cover(int32 i) const { return solid ? covers[0] : covers[i]; }
};

} // namespace


void
PrepareShape(const Icon& icon, const Shape& shape, double scale, int32 width,
	int32 height, const PixelRamp* ramps, GeometryBudget::Shared& totals,
	Rasterizer& rasterizer, PreparedShape& prepared)
{
	prepared.paint = ShapePaint();
	prepared.status = B_OK;
	prepared.usage = GeometryUsage();
	prepared.coverage.Clear();
	if (!IsShapeVisible(shape, scale) || shape.styleIndex < 0
		|| (size_t)shape.styleIndex >= icon.styles.size())
		return;

	GeometryBudget budget(width, height, &totals);
	status_t status = RasterizeShape(icon, shape, scale, width, height, budget,
		rasterizer);
	prepared.usage = budget.Usage();
	if (status != B_OK) {
		if (status == B_BAD_DATA)
			prepared.status = B_BAD_DATA;
		return;
	}
	ShapePaint paint = ChoosePaint(icon, shape, scale, ramps);
	if (paint.kind == ShapePaint::NOTHING || !rasterizer.rewind_scanlines())
		return;
	prepared.paint = paint;
	agg::scanline_p8 scanline;
	scanline.reset(rasterizer.min_x(), rasterizer.max_x());
	while (rasterizer.sweep_scanline(scanline)) {
		if (scanline.y() >= 0 && scanline.y() < height)
			prepared.coverage.Add(scanline, width);
	}
}


PassPainter::PassPainter(int32 width, RampBlendFunction blend)
	:
	fShapes(nullptr),
	fMix(width),
	fTaken(width),
	fColors(width),
	fWidth(width),
	fBlend(blend)
{
}


void
PassPainter::Start(const PreparedShape* shapes, size_t count, int32 y)
{
	fShapes = shapes;
	fCursors.resize(count);
	for (size_t k = 0; k < count; k++)
		fCursors[k] = shapes[k].coverage.FirstRowFrom(y);
}


void
PassPainter::Reach(int32 y, int32* begin, int32* end) const
{
	int32 from = fWidth;
	int32 to = 0;
	for (size_t k = 0; k < fCursors.size(); k++) {
		const ShapeCoverage& coverage = fShapes[k].coverage;
		size_t cursor = fCursors[k];
		if (cursor >= coverage.rows.size() || coverage.rows[cursor].y != y)
			continue;
		const ShapeCoverage::Row& row = coverage.rows[cursor];
		const ShapeCoverage::Span& first = coverage.spans[row.first];
		const ShapeCoverage::Span& last
			= coverage.spans[row.first + row.count - 1];
		from = std::min(from, first.x);
		to = std::max(to, last.x + (last.length < 0 ? -last.length
			: last.length));
	}
	*begin = from;
	*end = std::max(from, to);
}


void
PassPainter::PaintRow(size_t first, size_t end, int32 y, uint8* row)
{
	fActive.clear();
	int32 from = fWidth;
	int32 to = 0;
	for (size_t k = first; k < end; k++) {
		const ShapeCoverage& coverage = fShapes[k].coverage;
		size_t& cursor = fCursors[k];
		if (cursor >= coverage.rows.size() || coverage.rows[cursor].y != y)
			continue;
		fActive.push_back(k);
		const ShapeCoverage::Row& shapeRow = coverage.rows[cursor];
		const ShapeCoverage::Span& last
			= coverage.spans[shapeRow.first + shapeRow.count - 1];
		from = std::min(from, coverage.spans[shapeRow.first].x);
		to = std::max(to, last.x + (last.length < 0 ? -last.length
			: last.length));
	}
	if (fActive.empty())
		return;
	if (fActive.size() == 1) {
		const PreparedShape& shape = fShapes[fActive[0]];
		_PaintAlone(shape, shape.coverage.rows[fCursors[fActive[0]]++], y,
			row);
		return;
	}

	memset(fMix.data() + from, 0, (size_t)(to - from) * 4);
	memset(fTaken.data() + from, 0, (size_t)(to - from));
	for (size_t i = fActive.size(); i-- > 0;) {
		const PreparedShape& shape = fShapes[fActive[i]];
		_AddToMix(shape, shape.coverage.rows[fCursors[fActive[i]]++], y);
	}
	const uint8* mix = (const uint8*)fMix.data();
	for (int32 x = from; x < to; x++)
		BlendPixel(row + x * 4, mix + x * 4, 255);
}


void
PassPainter::_PaintAlone(const PreparedShape& shape,
	const ShapeCoverage::Row& row, int32 y, uint8* pixels)
{
	const ShapeCoverage& coverage = shape.coverage;
	const ShapePaint& paint = shape.paint;
	if (paint.kind == ShapePaint::SOLID) {
		const uint8* color = (const uint8*)&paint.color;
		for (uint32 s = row.first; s < row.first + row.count; s++) {
			const SpanOf span(coverage, coverage.spans[s]);
			uint8* p = pixels + (size_t)span.x * 4;
			if (span.solid && span.covers[0] == 255 && color[3] == 255) {
				for (int32 i = 0; i < span.length; i++)
					memcpy(p + i * 4, color, 4);
				continue;
			}
			for (int32 i = 0; i < span.length; i++)
				BlendPixel(p + i * 4, color, span.Cover(i));
		}
		return;
	}
	WithIndex(paint, [&](const auto& index) {
		const uint32* ramp = paint.ramp->colors;
		uint8* indices = (uint8*)fColors.data();
		for (uint32 s = row.first; s < row.first + row.count; s++) {
			const SpanOf span(coverage, coverage.spans[s]);
			uint8* p = pixels + (size_t)span.x * 4;
			if (span.solid && span.covers[0] == 255 && paint.ramp->opaque) {
				index.Copy(p, ramp, span.x, y, span.length, 0, span.length);
				continue;
			}
			index.Generate(indices, span.x, y, span.length, 0, span.length);
			fBlend(p, indices, ramp, span.solid ? nullptr : span.covers,
				span.covers[0], span.length);
		}
	});
}


void
PassPainter::_AddToMix(const PreparedShape& shape,
	const ShapeCoverage::Row& row, int32 y)
{
	const ShapeCoverage& coverage = shape.coverage;
	const ShapePaint& paint = shape.paint;
	uint8* mix = (uint8*)fMix.data();
	uint8* taken = fTaken.data();
	const auto add = [&](const SpanOf& span, const auto& colorAt) {
		for (int32 i = 0; i < span.length; i++) {
			const int32 x = span.x + i;
			uint32 k = span.Cover(i);
			const uint32 room = 255 - taken[x];
			if (k > room)
				k = room;
			if (k == 0)
				continue;
			AddToMix(mix + x * 4, colorAt(i), k);
			taken[x] += k;
		}
	};
	if (paint.kind == ShapePaint::SOLID) {
		const uint8* color = (const uint8*)&paint.color;
		for (uint32 s = row.first; s < row.first + row.count; s++) {
			add(SpanOf(coverage, coverage.spans[s]),
				[&](int32) { return color; });
		}
		return;
	}
	WithIndex(paint, [&](const auto& index) {
		const uint32* ramp = paint.ramp->colors;
		uint8* indices = (uint8*)fColors.data();
		for (uint32 s = row.first; s < row.first + row.count; s++) {
			const SpanOf span(coverage, coverage.spans[s]);
			index.Generate(indices, span.x, y, span.length, 0, span.length);
			add(span, [&](int32 i) {
				return (const uint8*)&ramp[indices[i]];
			});
		}
	});
}

} // namespace icon
