#ifndef ICON_RENDERER_H
#define ICON_RENDERER_H

#include "icon/GeometryBudget.h"
#include "icon/Icon.h"
#include "icon/RampBlend.h"

#include <vector>

namespace icon {

struct PreparedShape;

// Draws an icon into a plain buffer of 32-bit pixels: B, G, R, A bytes with
// straight alpha (B_RGBA32 memory order), or B, G, R, x for B_RGB32, where
// the icon lands on the buffer as an opaque background and x becomes 255.
// The pixels are those the platform's own renderer gives.
//
// The canvas of 64 units maps onto the buffer's width (scale = width / 64);
// rows beyond 64 units stay as they are, a shorter buffer cuts the icon off.
// The road of one icon:
//   1. every shape that shows at the scale (scale >= its minimum, and
//      scale <= its maximum or the maximum is 4 or more) is rasterized on
//      its own (see Outline): its paths, curves flattened, its transformers
//      in list order, the shape matrix and the scale, hinting; anti-aliased,
//      non-zero;
//   2. it is coloured (see GradientSpans) in linear light, premultiplied;
//   3. the shapes are painted together in passes (see CoverSharing), a new
//      pass before each shape whose style has transparency;
//   4. the pixels the icon reaches go back to straight sRGB (LinearLight).
// Damaged geometry (non-finite numbers, singular gradient matrices) leaves
// the affected shape out. An icon whose geometry exceeds the budget (see
// GeometryBudget) fails with B_BAD_DATA, the buffer as it was.
//
// On large bitmaps (see SetLargeFrom) the shapes are rasterized several at
// once on the band pool's threads and painted in horizontal bands, with
// the bytes of one thread.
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

	// From how many pixels on a bitmap counts as large: drawn on several
	// threads. The bytes are the same either way; the default is where
	// that starts to pay.
			void				SetLargeFrom(int64 pixels)
									{ fLargeFrom = pixels; }

	// Whether Render() clears the buffer's pixels (to transparent black)
	// before drawing: faster than a clear beforehand, as each band clears
	// its own rows.
			void				SetClearFirst(bool clear) { fClear = clear; }

private:
	// Paints the passes of count prepared shapes (bounds by shape index)
	// into rows firstRow ... endRow - 1.
			void				_Paint(const PreparedShape* shapes,
									size_t count,
									const std::vector<size_t>& passes,
									int32 firstRow, int32 endRow) const;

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
