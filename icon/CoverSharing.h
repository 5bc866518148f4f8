#ifndef ICON_COVER_SHARING_H
#define ICON_COVER_SHARING_H

// Shapes rasterized one by one and painted together in passes, as the
// platform's compound rasterizer paints them: in a row that several shapes
// of a pass reach, each pixel's cover is shared out from the topmost shape
// down (each takes its own cover, at most what those above left), the
// colours mixed by what they took, and the mix blended onto the bitmap; in
// a row that one shape reaches alone, its colour is blended at its cover.
// So two opaque shapes that abut leave no seam.

#include "icon/GeometryBudget.h"
#include "icon/GradientSpans.h"
#include "icon/Outline.h"
#include "icon/RampBlend.h"
#include "icon/ShapeCoverage.h"

#include <algorithm>
#include <vector>

namespace icon {

// One shape made ready to paint: its coverage and how to colour it.
// Preparing (outline, transformers, rasterizing) is the costly part and
// runs for several shapes at once; painting then runs in bands.
struct PreparedShape {
	ShapePaint		paint;
	status_t		status = B_OK;
	GeometryUsage	usage;
	ShapeCoverage	coverage;
};

// Outline, transformers and rasterizing for one visible shape, charged to a
// budget of its own and to the icon's totals. prepared.status is
// B_BAD_DATA when the shape runs out of budget; a shape whose numbers make
// no sense paints nothing.
void PrepareShape(const Icon& icon, const Shape& shape, double scale,
	int32 width, int32 height, const PixelRamp* ramps,
	GeometryBudget::Shared& totals, Rasterizer& rasterizer,
	PreparedShape& prepared);

// Columns [begin, end) of a row.
struct Interval {
	int32	begin;
	int32	end;
};


// A span of a shape's row, its covers at hand.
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


// A set of a row's columns: sorted, disjoint [begin, end) pairs. Those
// the shapes above cover fully, for one: cover is shared from the top down,
// so the shapes below get none of them.
class ColumnSet {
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
	std::vector<Interval>	fIntervals;
};



// Paints passes of prepared shapes row by row. Each thread's own.
class PassPainter {
public:
								PassPainter(int32 width,
									RampBlendFunction blend);

	// Points the shapes' cursors at their first row at or below y.
			void				Start(const PreparedShape* shapes,
									size_t count, int32 y);

	// The columns that shapes first ... end - 1 reach in row y (their
	// cursors at it); empty when none does.
			Interval			Reach(int32 y, size_t first, size_t end) const;

	// Starts a row: none of its columns finished.
			void				StartRow() { fFinished.Clear(); }

	// Adds to `hidden` the columns of row y where the topmost of shapes
	// first ... end - 1 (one pass) covers fully and opaquely: that pass
	// replaces whatever the passes before left there.
			void				Hide(size_t first, size_t end, int32 y,
									ColumnSet& hidden);

	// Paints shapes first ... end - 1 (one pass) into row y, whose pixels
	// are in working form, but for the `hidden` columns, and moves their
	// cursors on. Opaque pixels that nothing in the pass comes over,
	// outside the columns `later` passes reach, are written as they end up
	// in the bitmap: those of Finished().
			void				PaintRow(size_t first, size_t end, int32 y,
									uint8* row, const Interval& later,
									const ColumnSet& hidden);

	// The columns of the row finished so far.
			const ColumnSet&	Finished() const { return fFinished; }

private:
	// The shape's spans in row y, its colour blended at each pixel's cover.
			void				_PaintAlone(const PreparedShape& shape,
									const ShapeCoverage::Row& row, int32 y,
									uint8* pixels, const ColumnSet& hidden);
	// Calls copy(begin, end, encoded) for the pieces of an opaque run:
	// encoded (and finished) where no later pass comes.
			template<class Copy>
			void				_CopyOpaque(int32 begin, int32 end,
									const Copy& copy);
	// Pixels from ... to - 1 of a span.
			void				_PaintSolid(const ShapePaint& paint,
									const SpanOf& span, int32 from,
									int32 to, uint8* pixels);
			template<class Index>
			void				_PaintGradient(const ShapePaint& paint,
									const Index& index, const SpanOf& span,
									int32 from, int32 to, int32 y,
									uint8* pixels);
	// The shape's share of row y, below the shapes already taken: fully
	// covered pixels that no shape above touched go straight onto the
	// bitmap (their mix would be the colour alone, blended at full cover),
	// the others share through the mix.
			void				_Share(const PreparedShape& shape,
									const ShapeCoverage::Row& row, int32 y,
									uint8* pixels);

			const PreparedShape* fShapes;
			std::vector<size_t>	fCursors;
			std::vector<size_t>	fActive;
			std::vector<uint32>	fMix;
			std::vector<uint8>	fTaken;
			std::vector<uint8>	fIndices;
			std::vector<uint8>	fZeros;		// indices of a solid colour
			ColumnSet			fCovered;
			ColumnSet			fReached;
			std::vector<Interval> fShared;
			ColumnSet			fFinished;
			Interval			fLater;
			int32				fWidth;
			RampBlendFunction	fBlend;
};

} // namespace icon

#endif // ICON_COVER_SHARING_H
