#ifndef ICON_OUTLINE_H
#define ICON_OUTLINE_H

// A shape's outline on its way to the rasterizer: its paths, curves
// flattened at the platform's precision, its transformers in list order,
// the shape matrix and the canvas scale, hinting.

// Before the rasterizer: it takes over the rasterizer's sorting of cells.
#include "icon/CellSort.h"

#include "icon/GeometryBudget.h"
#include "icon/Icon.h"
#include "icon/ShapeCoverage.h"

#include <agg_rasterizer_scanline_aa.h>

#include <vector>

namespace icon {

// An outline's point in pixels, as it goes to the rasterizer.
struct PixelPoint {
	enum Command : uint8 {
		MOVE,
		LINE,
		CLOSE
	};

	double	x;
	double	y;
	Command	command;
};

// Clipping in double precision: coordinates far outside the bitmap never
// reach the rasterizer's fixed-point cells. With room for an outline's
// points, held back while they may be filled without it.
class Rasterizer
	: public agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> {
public:
	std::vector<PixelPoint>	points;
};

// Adds the shape's outline, mapped to a bitmap of width by height pixels at
// the canvas scale, to the reset rasterizer; or, when every point of it is
// a whole pixel and every edge horizontal or vertical, fills the rows of
// the empty `direct` (a pixel is then covered wholly or not at all, as
// the rasterizer would find) and sets *filled. B_ERROR: the shape's numbers
// make no drawable sense, or it has no outline (nothing is added);
// B_BAD_DATA: the budget ran out.
status_t RasterizeShape(const Icon& icon, const Shape& shape, double scale,
	int32 width, int32 height, GeometryBudget& budget, Rasterizer& rasterizer,
	ShapeCoverage& direct, bool* filled);

// The precision curves are flattened at: one unit per pixel (at least per
// canvas unit), finer by every stroke or contour wider than 1 and by every
// affine or perspective transformer's scale.
double CurveApproximation(const Shape& shape, double scale);

} // namespace icon

#endif // ICON_OUTLINE_H
