#ifndef ICON_RENDERER_H
#define ICON_RENDERER_H

#include "icon/GeometryBudget.h"
#include "icon/Icon.h"
#include "icon/RampBlend.h"

namespace icon {

// Draws an icon into a plain buffer of 32-bit pixels: B, G, R, A bytes with
// straight alpha (B_RGBA32 memory order), or B, G, R, x for B_RGB32, where
// the icon lands on the buffer as an opaque background and x becomes 255.
//
// The canvas of 64 units maps onto the buffer's width (scale = width / 64);
// rows beyond 64 units stay as they are, a shorter buffer cuts the icon off.
// The pipeline, for each shape in list order:
//   1. visibility: the shape is drawn when scale >= its minimum and
//      (scale <= its maximum, or the maximum is 4 or more);
//   2. outline: its paths, curves flattened to the final pixel precision;
//   3. transformers in list order (affine, contour, perspective, stroke);
//   4. the shape matrix, then the canvas scale; hinting rounds every vertex
//      to the pixel grid;
//   5. anti-aliased non-zero rasterizing, painted with the style's colour or
//      gradient (256-entry ramp; the gradient follows the shape matrix and
//      perspective transformers unless it does not inherit);
//   6. blending over what is there, in straight alpha (see StraightBgra in
//      the source).
// Damaged geometry (non-finite numbers, singular gradient matrices) leaves
// the affected shape out. An icon whose geometry exceeds the budget (see
// GeometryBudget) fails with B_BAD_DATA, the buffer partly drawn or not at
// all.
//
// On large bitmaps (see SetLargeFrom) steps 2 to 5 run for every shape
// first, several at once on the band pool's threads; the painting then goes
// row by row in horizontal bands, shapes still in order, and leaves out the
// pixels a later opaque shape covers fully. The bytes are those of painting
// each shape as it is swept, on one thread.
class Renderer {
public:
								Renderer(uint8* bits, int32 width,
									int32 height, int32 bytesPerRow,
									bool hasAlpha = true);

			status_t			InitCheck() const;

			status_t			Render(const Icon& icon);

			double				Scale() const { return fWidth / 64.0; }
	// What the last Render() produced, up to where it stopped.
			const GeometryUsage& Usage() const { return fUsage; }

	// The gradient blend to use instead of the fastest the processor has
	// (the results are the same; for tests and benchmarks).
			void				SetRampBlend(RampBlendFunction blend)
									{ fBlend = blend; }

	// Large bitmaps are drawn in horizontal bands on several threads, with
	// the same bytes as on one. 0: as many as the band pool has; 1: on the
	// calling thread only.
			void				SetThreads(int32 threads)
									{ fThreads = threads; }

	// From how many pixels on a bitmap counts as large: its shapes are
	// prepared before painting, which then skips what later opaque shapes
	// cover, in bands on several threads. The bytes are the same either
	// way; the default is where that starts to pay.
			void				SetLargeFrom(int64 pixels)
									{ fLargeFrom = pixels; }

	// Whether Render() clears the buffer's pixels (to transparent black)
	// before drawing: faster than a clear beforehand, as each band clears
	// its own rows.
			void				SetClearFirst(bool clear) { fClear = clear; }

private:
	// Paints count PreparedShapes (see the source) into rows firstRow ...
	// endRow - 1, readying the rows first when asked.
			void				_Paint(const void* shapes, size_t count,
									bool readyRows, int32 firstRow,
									int32 endRow) const;

			uint8*				fBits;
			int32				fWidth;
			int32				fHeight;
			int32				fBytesPerRow;
			bool				fHasAlpha;
			RampBlendFunction	fBlend;
			int32				fThreads;
			bool				fClear;
			int64				fLargeFrom;
			GeometryUsage		fUsage;
};

// Renders icon over the buffer; see Renderer. Start from an all-zero buffer
// for the icon alone.
status_t RenderIcon(const Icon& icon, uint8* bits, int32 width, int32 height,
	int32 bytesPerRow, bool hasAlpha = true);

// Whether a shape shows at the given canvas-to-bitmap scale.
bool IsShapeVisible(const Shape& shape, double scale);

// The 256 colours (straight alpha) a gradient's stops spread over.
void BuildGradientRamp(const Gradient& gradient, Color ramp[256]);

} // namespace icon

#endif // ICON_RENDERER_H
