#include "icon/Renderer.h"

#include "icon/BandPool.h"
#include "icon/CoverSharing.h"
#include "icon/GradientSpans.h"
#include "icon/LinearLight.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

namespace icon {

namespace {

// Where the passes begin and end, as shape indices: a pass ends before
// every visible shape whose style has transparency.
std::vector<size_t>
PassBounds(const Icon& icon, double scale)
{
	std::vector<size_t> bounds = {0};
	for (size_t i = 1; i < icon.shapes.size(); i++) {
		const Shape& shape = icon.shapes[i];
		if (IsShapeVisible(shape, scale) && shape.styleIndex >= 0
			&& (size_t)shape.styleIndex < icon.styles.size()
			&& HasTransparency(icon.styles[shape.styleIndex]))
			bounds.push_back(i);
	}
	bounds.push_back(icon.shapes.size());
	return bounds;
}

} // namespace


bool
IsShapeVisible(const Shape& shape, double scale)
{
	return scale >= shape.minVisibilityScale
		&& (scale <= shape.maxVisibilityScale
			|| shape.maxVisibilityScale >= 4.0f);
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
	const double scale = Scale();

	// Large bitmaps go in bands on several threads, each at least
	// kMinBandRows high; thin paint bands, taken by whichever thread is
	// free, even out the threads' shares where shapes crowd some rows.
	const int32 kMinBandRows = 64;
	const int32 kMinPaintRows = 16;
	const int32 kBandsPerThread = 8;
	int32 threads = 1;
	if ((int64)fWidth * fHeight >= fLargeFrom && fThreads != 1) {
		threads = fThreads > 0 ? fThreads : BandPool::Default().CountThreads();
		threads = std::max((int32)1, std::min(threads,
			fHeight / kMinBandRows));
	}
	const auto run = [&](int32 count, const std::function<void(int32)>& job) {
		if (threads == 1) {
			for (int32 i = 0; i < count; i++)
				job(i);
		} else
			BandPool::Default().Run(count, job);
	};

	// Every shape rasterized on its own, several at once, each job with a
	// rasterizer whose memory serves all the shapes it takes.
	const std::vector<PixelRamp> ramps = BuildRamps(icon, scale);
	std::vector<PreparedShape> prepared(icon.shapes.size());
	GeometryBudget::Shared totals;
	std::atomic<size_t> next(0);
	run(std::min((size_t)threads, prepared.size()), [&](int32) {
		Rasterizer rasterizer;
		for (size_t k; (k = next.fetch_add(1)) < prepared.size();) {
			PrepareShape(icon, icon.shapes[k], scale, fWidth, fHeight,
				ramps.empty() ? nullptr : ramps.data(), totals, rasterizer,
				prepared[k]);
		}
	});
	const double maxEdges = (double)GeometryBudget::kEdgeSides
		* ((double)fWidth + fHeight);
	for (const PreparedShape& shape : prepared) {
		fUsage.maxShapePoints = std::max(fUsage.maxShapePoints,
			shape.usage.maxShapePoints);
		fUsage.iconPoints += shape.usage.iconPoints;
		fUsage.edgePixels += shape.usage.edgePixels;
		if (shape.status == B_BAD_DATA
			|| fUsage.iconPoints > GeometryBudget::kMaxIconPoints
			|| (double)fUsage.edgePixels > maxEdges)
			return B_BAD_DATA;
	}

	// Then painted in passes, row by row, in bands.
	const std::vector<size_t> passes = PassBounds(icon, scale);
	const int32 bands = threads == 1 ? 1 : std::max((int32)1,
		std::min(fHeight / kMinPaintRows, threads * kBandsPerThread));
	run(bands, [&](int32 band) {
		_Paint(prepared.data(), prepared.size(), passes,
			(int32)((int64)fHeight * band / bands),
			(int32)((int64)fHeight * (band + 1) / bands));
	});
	return B_OK;
}


void
Renderer::_Paint(const PreparedShape* shapes, size_t count,
	const std::vector<size_t>& passes, int32 firstRow, int32 endRow) const
{
	// Row by row, every pass in turn: the row stays in the cache while the
	// shapes paint it. Only the columns the shapes reach are turned into
	// working form and back.
	PassPainter painter(fWidth, fBlend);
	painter.Start(shapes, count, firstRow);
	const size_t passCount = passes.size() - 1;
	std::vector<Interval> later(passCount);
	// What the passes after each replace, whatever it leaves there: worked
	// out where there are few passes (it costs per pass and row).
	const size_t kMaxHidingPasses = 64;
	std::vector<ColumnSet> hidden(passCount);
	for (int32 y = firstRow; y < endRow; y++) {
		uint8* row = fBits + (size_t)y * fBytesPerRow;
		if (fClear)
			memset(row, 0, (size_t)fBytesPerRow);
		if (!fHasAlpha) {
			for (int32 x = 0; x < fWidth; x++)
				row[x * 4 + 3] = 255;
		}
		// What the passes after each reach (as one stretch of columns),
		// and all of them together.
		Interval reach = {fWidth, 0};
		for (size_t i = passCount; i-- > 0;) {
			later[i] = reach;
			Interval own = painter.Reach(y, passes[i], passes[i + 1]);
			if (own.begin < own.end) {
				reach.begin = std::min(reach.begin, own.begin);
				reach.end = std::max(reach.end, own.end);
			}
		}
		if (reach.begin >= reach.end)
			continue;
		// A cleared row is in working form already.
		if (!fClear) {
			ToWorkingRow(row + (size_t)reach.begin * 4,
				reach.end - reach.begin, fHasAlpha);
		}
		if (passCount <= kMaxHidingPasses) {
			hidden.back().Clear();
			for (size_t i = passCount - 1; i-- > 0;) {
				hidden[i] = hidden[i + 1];
				painter.Hide(passes[i + 1], passes[i + 2], y, hidden[i]);
			}
		}
		painter.StartRow();
		for (size_t i = 0; i < passCount; i++) {
			painter.PaintRow(passes[i], passes[i + 1], y, row, later[i],
				hidden[i]);
		}
		painter.Finished().Visit(reach.begin, reach.end,
			[&](int32 from, int32 to) {
				FromWorkingRow(row + (size_t)from * 4, to - from, fHasAlpha);
			});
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
