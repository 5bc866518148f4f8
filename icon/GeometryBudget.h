#ifndef ICON_GEOMETRY_BUDGET_H
#define ICON_GEOMETRY_BUDGET_H

#include <SupportDefs.h>

#include <atomic>

namespace icon {

// The geometry one render may produce, and what it has produced so far.
// Points are every vertex a shape's outline yields after curve flattening
// and after each transformer; edge length is the rasterizer's work, the
// pixels its edges cross inside the bitmap (each costs a cell). A real icon
// stays far below every limit; a small hostile one (a path named hundreds
// of times, behind a huge scale or a wide stroke) would otherwise take
// seconds and gigabytes, so past a limit the render fails instead.
struct GeometryUsage {
	uint64	maxShapePoints = 0;		// the largest shape's
	uint64	iconPoints = 0;
	uint64	edgePixels = 0;			// whole icon
};

class GeometryBudget {
public:
	// Per shape and per icon. Edges may cross the bitmap kEdgeSides times
	// over (in units of its width plus height).
	static const uint64	kMaxShapePoints = 1 << 18;
	static const uint64	kMaxIconPoints = 1 << 20;
	static const uint64	kEdgeSides = 1 << 11;

	// Shapes prepared at once share the icon's totals, so that one of
	// them stops as soon as all together pass the icon's limits.
	struct Shared {
		std::atomic<uint64>	points{0};
		std::atomic<uint64>	edgePixels{0};
	};

								GeometryBudget(int32 width, int32 height,
									Shared* shared = nullptr);

			void				StartShape();
	// Both return false once a limit is passed.
	inline	bool				AddPoints(uint64 count);
	inline	bool				AddEdge(double pixels);

			bool				Exceeded() const { return fExceeded; }
			GeometryUsage		Usage() const;

private:
			Shared*				fShared;
			uint64				fShapePoints;
			double				fEdgePixels;
			double				fMaxEdgePixels;
			bool				fExceeded;
			GeometryUsage		fUsage;
};


bool
GeometryBudget::AddPoints(uint64 count)
{
	fShapePoints += count;
	fUsage.iconPoints += count;
	if (fShapePoints > fUsage.maxShapePoints)
		fUsage.maxShapePoints = fShapePoints;
	uint64 iconPoints = fUsage.iconPoints;
	if (fShared != nullptr)
		iconPoints = fShared->points.fetch_add(count) + count;
	if (fShapePoints > kMaxShapePoints || iconPoints > kMaxIconPoints)
		fExceeded = true;
	return !fExceeded;
}


bool
GeometryBudget::AddEdge(double pixels)
{
	fEdgePixels += pixels;
	double iconEdges = fEdgePixels;
	if (fShared != nullptr) {
		uint64 whole = (uint64)pixels + 1;
		iconEdges = (double)(fShared->edgePixels.fetch_add(whole) + whole);
	}
	if (fEdgePixels > fMaxEdgePixels || iconEdges > fMaxEdgePixels)
		fExceeded = true;
	return !fExceeded;
}

} // namespace icon

#endif // ICON_GEOMETRY_BUDGET_H
