/*
 * Turns shapes into stored coverage and a paint, then composes passes of them row by row.
 * PrepareShape does the costly work once per shape; PassPainter only reads its results, through
 * one cursor per shape. Start sets the cursors, Reach and Hide look at the rows they stand on, and
 * PaintRow paints those rows and moves on, so Reach and Hide must come before PaintRow for the
 * same shapes and row. Where shapes of a pass meet, cover is handed out through fTaken and fMix,
 * and fShared notes which of their columns to blend and clear.
 */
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
	// Solid paints must be handled before coming here: whatever is not GRADIENT is taken as
	// projective. The two index types differ, so f has to be generic.
	if (paint.kind == ShapePaint::GRADIENT)
		f(GradientIndex<agg::trans_affine>(paint.toGradient, paint.gradient));
	else
		f(GradientIndex<Projective>(paint.projective, paint.gradient));
}


// The end of the run from x on (before end) of pixels that, by `taken`, no
// shape has touched, or (untouched false) that shapes have.
int32
RunEnd(const uint8* taken, int32 x, int32 end, bool untouched)
{
	// With zeros at 0 ... 10 and something taken at 11, the first word moves x to 8, the second is
	// not zero, and the loop below steps on to 11.
	if (untouched) {
		// Most runs are long and untouched: eight pixels at a time.
		while (x + 8 <= end) {
			uint64 word;
			// Copied rather than read through a cast, since taken + x need not be aligned for a
			// 64-bit load.
			memcpy(&word, taken + x, 8);
			if (word != 0)
				break;
			x += 8;
		}
	}
	while (x < end && (taken[x] == 0) == untouched)
		x++;
	// Returns x itself when the pixel at x is of the other sort; _Share counts on that when it
	// alternates between the two.
	return x;
}

} // namespace


void
PrepareShape(const Icon& icon, const Shape& shape, double scale, int32 width,
	int32 height, const PixelRamp* ramps, GeometryBudget::Shared& totals,
	Rasterizer& rasterizer, PreparedShape& prepared)
{
	// Reset before the first test, so that a shape that is invisible or has no valid style ends as
	// B_OK with cleared coverage.
	prepared.paint = ShapePaint();
	prepared.status = B_OK;
	prepared.usage = GeometryUsage();
	prepared.coverage.Clear();
	if (!IsShapeVisible(shape, scale) || shape.styleIndex < 0
		|| (size_t)shape.styleIndex >= icon.styles.size())
		return;

	GeometryBudget budget(width, height, &totals);
	bool filled;
	status_t status = RasterizeShape(icon, shape, scale, width, height, budget,
		rasterizer, prepared.coverage, &filled);
	// Taken before the status is looked at, so that a shape that fails still reports what it used.
	prepared.usage = budget.Usage();
	if (status != B_OK) {
		// Other errors leave B_OK in place: they cost the icon this one shape, not the whole
		// render.
		if (status == B_BAD_DATA)
			prepared.status = B_BAD_DATA;
		return;
	}
	ShapePaint paint = ChoosePaint(icon, shape, scale, ramps);
	// The coverage may have been filled in directly by now, so it has to be cleared for the shape
	// to paint nothing.
	if (paint.kind == ShapePaint::NOTHING) {
		prepared.coverage.Clear();
		return;
	}
	prepared.paint = paint;
	// When `filled` is set the coverage is complete without a sweep. Otherwise rewinding sorts the
	// cells, and fails when there are none.
	if (filled || !rasterizer.rewind_scanlines())
		return;
	agg::scanline_p8 scanline;
	scanline.reset(rasterizer.min_x(), rasterizer.max_x());
	while (rasterizer.sweep_scanline(scanline)) {
		// Rows above or below the bitmap are swept, because the rasterizer yields them in order,
		// but they are not stored.
		if (scanline.y() >= 0 && scanline.y() < height)
			prepared.coverage.Add(scanline, width);
	}
}


// The vectors start out zeroed. fMix and fTaken are returned to zero after each shared row, while
// fZeros has to stay zero for good, as _PaintSolid uses it as a list of indices.
PassPainter::PassPainter(int32 width, RampBlendFunction blend)
	:
	fShapes(nullptr),
	fMix(width),
	fTaken(width),
	fIndices(width),
	fZeros(width),
	fLater{0, 0},
	fWidth(width),
	fBlend(blend)
{
}


// Keeps only the pointer, so the shapes must outlive the painting. Cursors move on in PaintRow
// alone, when they stand at its y: rows go in ascending order, and skipping one that a shape
// reaches would leave its cursor stuck there.
void
PassPainter::Start(const PreparedShape* shapes, size_t count, int32 y)
{
	fShapes = shapes;
	fCursors.resize(count);
	for (size_t k = 0; k < count; k++)
		fCursors[k] = shapes[k].coverage.FirstRowFrom(y);
}


Interval
PassPainter::Reach(int32 y, size_t first, size_t end) const
{
	// These starting values give [fWidth, fWidth), an empty interval, when no shape has the row.
	int32 from = fWidth;
	int32 to = 0;
	for (size_t k = first; k < end; k++) {
		const ShapeCoverage& coverage = fShapes[k].coverage;
		size_t cursor = fCursors[k];
		if (cursor >= coverage.rows.size() || coverage.rows[cursor].y != y)
			continue;
		const ShapeCoverage::Row& row = coverage.rows[cursor];
		// The outer two spans suffice, as a row's spans run from left to right. A negative length
		// marks a solid span: spans at 3 of length 4 and at 10 of length -5 reach [3, 15).
		const ShapeCoverage::Span& first = coverage.spans[row.first];
		const ShapeCoverage::Span& last
			= coverage.spans[row.first + row.count - 1];
		from = std::min(from, first.x);
		to = std::max(to, last.x + (last.length < 0 ? -last.length
			: last.length));
	}
	return Interval{from, std::max(from, to)};
}


// Cuts the run in up to three at fLater. For [10, 50) and later passes in [20, 30), 10 ... 19 and
// 30 ... 49 are copied encoded and marked finished, while 20 ... 29 stay in working form because
// later passes still blend onto them.
template<class Copy>
void
PassPainter::_CopyOpaque(int32 begin, int32 end, const Copy& copy)
{
	int32 laterBegin = end;
	int32 laterEnd = end;
	// An interval wholly to the left, such as [0, 5) for the run [10, 50), clamps to [10, 10), and
	// the last piece takes the whole run. An empty one leaves it all to the first piece.
	if (fLater.begin < fLater.end) {
		laterBegin = std::max(begin, std::min(end, fLater.begin));
		laterEnd = std::max(laterBegin, std::min(end, fLater.end));
	}
	if (begin < laterBegin) {
		copy(begin, laterBegin, true);
		fFinished.Add(begin, laterBegin);
	}
	if (laterBegin < laterEnd)
		copy(laterBegin, laterEnd, false);
	if (laterEnd < end) {
		copy(laterEnd, end, true);
		fFinished.Add(laterEnd, end);
	}
}


void
PassPainter::PaintRow(size_t first, size_t end, int32 y, uint8* row,
	const Interval& later, const ColumnSet& hidden)
{
	fLater = later;
	fActive.clear();
	for (size_t k = first; k < end; k++) {
		const ShapeCoverage& coverage = fShapes[k].coverage;
		const size_t cursor = fCursors[k];
		if (cursor < coverage.rows.size() && coverage.rows[cursor].y == y)
			fActive.push_back(k);
	}
	if (fActive.empty())
		return;
	// A lone shape has nobody to share with, so it skips the mix and blends straight onto the row.
	if (fActive.size() == 1) {
		const PreparedShape& shape = fShapes[fActive[0]];
		_PaintAlone(shape, shape.coverage.rows[fCursors[fActive[0]]++], y,
			row, hidden);
		return;
	}

	// The mix and what each pixel has taken are zero between rows; only
	// the columns the shapes mix into are blended and cleared again.
	fCovered = hidden;
	fShared.clear();
	// fActive is in painting order, bottom first, so it is walked backwards to let the topmost
	// shape take its cover first.
	for (size_t i = fActive.size(); i-- > 0;) {
		const PreparedShape& shape = fShapes[fActive[i]];
		_Share(shape, shape.coverage.rows[fCursors[fActive[i]]++], y, row);
	}
	uint32* mix = fMix.data();
	for (const Interval& shared : fShared) {
		for (int32 x = shared.begin; x < shared.end; x++) {
			// Intervals of different shapes may overlap. Zeroing the mix at once keeps a pixel in
			// two of them from being blended twice.
			if (mix[x] != 0) {
				BlendPixel(row + x * 4, (const uint8*)&mix[x], 255);
				mix[x] = 0;
			}
		}
		memset(fTaken.data() + shared.begin, 0,
			(size_t)(shared.end - shared.begin));
	}
}


void
PassPainter::_PaintAlone(const PreparedShape& shape,
	const ShapeCoverage::Row& row, int32 y, uint8* pixels,
	const ColumnSet& hidden)
{
	const ShapeCoverage& coverage = shape.coverage;
	const auto paintSpans = [&](const auto& paint) {
		for (uint32 s = row.first; s < row.first + row.count; s++) {
			const SpanOf span(coverage, coverage.spans[s]);
			if (hidden.IsEmpty())
				paint(span, 0, span.length);
			else {
				// Visit works in columns of the row, the paint functions in offsets from the
				// span's start, hence the subtraction.
				hidden.Visit(span.x, span.x + span.length,
					[&](int32 begin, int32 end) {
						paint(span, begin - span.x, end - span.x);
					});
			}
		}
	};
	if (shape.paint.kind == ShapePaint::SOLID) {
		paintSpans([&](const SpanOf& span, int32 from, int32 to) {
			_PaintSolid(shape.paint, span, from, to, pixels);
		});
		return;
	}
	WithIndex(shape.paint, [&](const auto& index) {
		paintSpans([&](const SpanOf& span, int32 from, int32 to) {
			_PaintGradient(shape.paint, index, span, from, to, y, pixels);
		});
	});
}


// Walks the pass from the top down, with fReached holding what the shapes above touch at whatever
// cover. If a shape above reaches [0, 10) and an opaque one below fully covers [5, 20), only [10,
// 20) is hidden. `hidden` is added to, not cleared, so it can gather several passes.
void
PassPainter::Hide(size_t first, size_t end, int32 y, ColumnSet& hidden)
{
	fReached.Clear();
	for (size_t k = end; k-- > first;) {
		const PreparedShape& shape = fShapes[k];
		const ShapeCoverage& coverage = shape.coverage;
		const size_t cursor = fCursors[k];
		if (cursor >= coverage.rows.size() || coverage.rows[cursor].y != y)
			continue;
		const ShapeCoverage::Row& row = coverage.rows[cursor];
		const bool opaque = shape.paint.IsOpaque();
		for (uint32 s = row.first; s < row.first + row.count; s++) {
			const SpanOf span(coverage, coverage.spans[s]);
			if (opaque && span.solid && span.covers[0] == 255) {
				fReached.Visit(span.x, span.x + span.length,
					[&](int32 begin, int32 end) { hidden.Add(begin, end); });
			}
		}
		// Added only after all the shape's spans were tested, so that it does not stand in its own
		// way.
		for (uint32 s = row.first; s < row.first + row.count; s++) {
			const SpanOf span(coverage, coverage.spans[s]);
			fReached.Add(span.x, span.x + span.length);
		}
	}
}


void
PassPainter::_PaintSolid(const ShapePaint& paint, const SpanOf& span,
	int32 from, int32 to, uint8* pixels)
{
	const uint8* color = (const uint8*)&paint.color;
	uint8* p = pixels + (size_t)span.x * 4;
	// Overwriting is right only at full cover with an opaque colour; otherwise what lies below
	// shows through and must be blended.
	if (span.solid && span.covers[0] == 255 && color[3] == 255) {
		_CopyOpaque(span.x + from, span.x + to,
			[&](int32 begin, int32 end, bool encoded) {
				const uint32 word = encoded ? paint.encoded : paint.color;
				for (int32 x = begin; x < end; x++)
					memcpy(pixels + (size_t)x * 4, &word, 4);
			});
		return;
	}
	// Blended as a gradient whose every pixel takes the one colour.
	fBlend(p + (size_t)from * 4, fZeros.data(), &paint.color,
		span.solid ? nullptr : span.covers + from, span.covers[0], to - from);
}


template<class Index>
void
PassPainter::_PaintGradient(const ShapePaint& paint, const Index& index,
	const SpanOf& span, int32 from, int32 to, int32 y, uint8* pixels)
{
	const uint32* ramp = paint.ramp->colors;
	uint8* p = pixels + (size_t)(span.x + from) * 4;
	if (span.solid && span.covers[0] == 255 && paint.ramp->opaque) {
		_CopyOpaque(span.x + from, span.x + to,
			[&](int32 begin, int32 end, bool encoded) {
				// Copy, like Generate below, gets the whole span and the wanted range within it,
				// not a shortened span.
				index.Copy(pixels + (size_t)begin * 4, encoded
					? paint.ramp->encoded : ramp, span.x, y, span.length,
					begin - span.x, end - span.x);
			});
		return;
	}
	uint8* indices = fIndices.data();
	// The first index written belongs to pixel `from`, not to the span's start, which is why p is
	// advanced by `from` as well.
	index.Generate(indices, span.x, y, span.length, from, to);
	fBlend(p, indices, ramp, span.solid ? nullptr : span.covers + from,
		span.covers[0], to - from);
}


void
PassPainter::_Share(const PreparedShape& shape, const ShapeCoverage::Row& row,
	int32 y, uint8* pixels)
{
	const ShapeCoverage& coverage = shape.coverage;
	const ShapePaint& paint = shape.paint;
	const bool solid = paint.kind == ShapePaint::SOLID;
	const uint8* color = (const uint8*)&paint.color;
	uint8* mix = (uint8*)fMix.data();
	uint8* taken = fTaken.data();
	uint8* indices = fIndices.data();
	const auto paintPieces = [&](const auto& index) {
		const uint32* ramp = solid ? nullptr : paint.ramp->colors;
		for (uint32 s = row.first; s < row.first + row.count; s++) {
			const SpanOf span(coverage, coverage.spans[s]);
			const bool full = span.solid && span.covers[0] == 255;
			// Pixels begin ... end - 1 into the mix.
			const auto share = [&](int32 begin, int32 end) {
				const int32 from = begin - span.x;
				const int32 to = end - span.x;
				if (!solid)
					index.Generate(indices, span.x, y, span.length, from, to);
				// Noted before anything is taken: PaintRow blends and clears just these intervals,
				// and a column left out would carry its mix into the next row.
				fShared.push_back(Interval{begin, end});
				for (int32 i = from; i < to; i++) {
					const int32 x = span.x + i;
					uint32 k = span.Cover(i);
					// If the shapes above took 200, a cover of 100 is cut to 55. The sum thus
					// stays within 255 and fits its byte.
					const uint32 room = 255 - taken[x];
					if (k > room)
						k = room;
					if (k == 0)
						continue;
					AddToMix(mix + x * 4, solid ? color
						: (const uint8*)&ramp[indices[i - from]], k);
					taken[x] += k;
				}
			};
			const auto piece = [&](int32 begin, int32 end) {
				if (!full) {
					share(begin, end);
					return;
				}
				// Pixels are taken only where shapes have shared (looked
				// through while that is quicker than looking at them).
				bool untouched = fShared.size() <= 16;
				// With more than 16 intervals this test is skipped and the pixels themselves are
				// examined below, with the same result.
				for (size_t i = 0; untouched && i < fShared.size(); i++) {
					const Interval& shared = fShared[i];
					untouched = shared.begin >= end || shared.end <= begin;
				}
				if (untouched) {
					if (solid) {
						_PaintSolid(paint, span, begin - span.x, end - span.x,
							pixels);
					} else {
						_PaintGradient(paint, index, span, begin - span.x,
							end - span.x, y, pixels);
					}
					return;
				}
				// Each round advances, since the pixel at x is either untouched or taken. With 14
				// ... 16 taken in [10, 20), it paints 10 ... 13, shares 14 ... 16 and paints 17
				// ... 19.
				for (int32 x = begin; x < end;) {
					int32 next = RunEnd(taken, x, end, true);
					if (next > x) {
						if (solid) {
							_PaintSolid(paint, span, x - span.x,
								next - span.x, pixels);
						} else {
							_PaintGradient(paint, index, span, x - span.x,
								next - span.x, y, pixels);
						}
						x = next;
					}
					next = RunEnd(taken, x, end, false);
					if (next > x) {
						share(x, next);
						x = next;
					}
				}
			};
			const int32 end = span.x + span.length;
			if (fCovered.IsEmpty())
				piece(span.x, end);
			else
				fCovered.Visit(span.x, end, piece);
			// Must follow the visit, or the span would hide its own pixels. From here on the
			// shapes below skip these columns, so pixels painted directly are not mixed over.
			if (full)
				fCovered.Add(span.x, end);
		}
	};
	// The index is only there to satisfy the generic lambda; the solid branches do not use it.
	if (solid)
		paintPieces(GradientIndex<agg::trans_affine>(agg::trans_affine(),
			GRADIENT_LINEAR));
	else
		WithIndex(paint, paintPieces);
}

} // namespace icon
