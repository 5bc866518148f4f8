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

// Paints passes of prepared shapes row by row. Each thread's own.
class PassPainter {
public:
								PassPainter(int32 width,
									RampBlendFunction blend);

	// Points the shapes' cursors at their first row at or below y.
			void				Start(const PreparedShape* shapes,
									size_t count, int32 y);

	// The columns [*begin, *end) that shapes reach in row y (the cursors
	// at it); empty when none does.
			void				Reach(int32 y, int32* begin,
									int32* end) const;

	// Paints shapes first ... end - 1 (one pass) into row y, whose pixels
	// are in working form, and moves their cursors on.
			void				PaintRow(size_t first, size_t end, int32 y,
									uint8* row);

private:
	// The shape's spans in row y, its colour blended at each pixel's cover.
			void				_PaintAlone(const PreparedShape& shape,
									const ShapeCoverage::Row& row, int32 y,
									uint8* pixels);
	// Its colours at the cover the shapes above left it, into the mix.
			void				_AddToMix(const PreparedShape& shape,
									const ShapeCoverage::Row& row, int32 y);

			const PreparedShape* fShapes;
			std::vector<size_t>	fCursors;
			std::vector<size_t>	fActive;
			std::vector<uint32>	fMix;
			std::vector<uint8>	fTaken;
			std::vector<uint32>	fColors;
			int32				fWidth;
			RampBlendFunction	fBlend;
};

} // namespace icon

#endif // ICON_COVER_SHARING_H
