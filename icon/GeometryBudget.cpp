/*
 * Sets up, restarts per shape and reports the counts the header's inline adders check.
 */
#include "icon/GeometryBudget.h"

namespace icon {

// A 64x64 bitmap allows 2048 * 128 = 262144 edge pixels.
GeometryBudget::GeometryBudget(int32 width, int32 height, Shared* shared)
	:
	fShared(shared),
	fShapePoints(0),
	fEdgePixels(0),
	fMaxEdgePixels((double)kEdgeSides * ((double)width + height)),
	fExceeded(false)
{
}


void
GeometryBudget::StartShape()
{
	// Icon totals and fExceeded carry over to the next shape.
	fShapePoints = 0;
}


GeometryUsage
GeometryBudget::Usage() const
{
	GeometryUsage usage = fUsage;
	usage.edgePixels = (uint64)fEdgePixels;
	return usage;
}

} // namespace icon
