// Hostile icons: small, structurally valid flat icons whose geometry would
// take seconds and gigabytes to draw. Each must fail with B_BAD_DATA
// through GetVectorIcon, leaving the bitmap clear; real icons stay far
// inside the same budget (see FixtureRenderTest).

#include <Bitmap.h>
#include <IconUtils.h>

#include "RenderSupport.h"
#include "icon/FlatFormat.h"
#include "icon/Renderer.h"

#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <string>
#include <vector>

using namespace icontest;

namespace {

// 255 curved points zigzagging across the whole canvas, every handle off
// its point: each segment is a curve spanning the bitmap.
Path
Zigzag()
{
	Path path;
	path.closed = true;
	for (int i = 0; i < 255; i++) {
		Vertex vertex;
		float x = (i % 2) != 0 ? 62.0f : 2.0f;
		float y = 2 + 60.0f * i / 254;
		vertex.point = {x, y};
		vertex.in = {x, y - 20};
		vertex.out = {64 - x, y + 20};
		path.vertices.push_back(vertex);
	}
	return path;
}


// One shape naming the zigzag `references` times, behind `transformers`
// and the shape matrix; `shapes` copies of that shape. (The flat writer
// folds leading affine transformers into the paths, so a large scale is
// the shape's matrix here.)
Icon
Hostile(int references, std::vector<Transformer> transformers, int shapes = 1,
	const Matrix& matrix = Matrix())
{
	Icon icon;
	icon.paths.push_back(Zigzag());
	icon.styles.push_back(Solid(200, 40, 40));
	Shape shape;
	shape.styleIndex = 0;
	shape.pathIndices.assign(references, 0);
	shape.transformers = transformers;
	shape.transformation = matrix;
	icon.shapes.assign(shapes, shape);
	return icon;
}


struct HostileCase {
	const char*	name;
	Icon		icon;
};


TEST(GeometryBudget, HostileFlatIconsFailAsBadData)
{
	const Matrix huge = Then(Translation(-32, -32), Scaling(1000, 1000));
	HostileCase cases[] = {
		{"path named 255 times, no transformer", Hostile(255, {})},
		{"under a huge scale", Hostile(255, {}, 1, huge)},
		{"behind a wide round stroke", Hostile(255,
			{Stroke(127, CAP_ROUND, JOIN_ROUND)})},
		{"behind a stroke, under a huge scale", Hostile(255,
			{Stroke(4, CAP_ROUND, JOIN_ROUND)}, 1, huge)},
		{"behind a stroke and a huge affine", Hostile(255,
			{Stroke(4, CAP_ROUND, JOIN_ROUND), Affine(huge)})},
		{"behind a wide round contour", Hostile(255,
			{Contour(127, JOIN_ROUND)})},
		{"many modest shapes add up", Hostile(40,
			{Stroke(2, CAP_ROUND, JOIN_ROUND)}, 255)},
	};
	for (const HostileCase& test : cases) {
		SCOPED_TRACE(test.name);
		std::vector<uint8> data;
		ASSERT_EQ(B_OK, WriteFlatIcon(test.icon, &data));
		EXPECT_LT(data.size(), 16384u);
		BBitmap bitmap(BRect(0, 0, 63, 63), B_RGBA32);
		memset(bitmap.Bits(), 0x55, bitmap.BitsLength());
		EXPECT_EQ(B_BAD_DATA, BIconUtils::GetVectorIcon(data.data(),
			data.size(), &bitmap));
		const uint8* bits = (const uint8*)bitmap.Bits();
		int32 painted = 0;
		for (int32 i = 0; i < bitmap.BitsLength(); i++)
			painted += bits[i] != 0;
		EXPECT_EQ(0, painted) << "a refused icon leaves a clear bitmap";
	}
}


// The same shapes, named a few times only, draw: the budget is about the
// amount of geometry, not about the kind.
TEST(GeometryBudget, ModestUseOfTheSameShapesDraws)
{
	const Matrix large = Then(Translation(-32, -32), Scaling(4, 4));
	Icon cases[] = {
		Hostile(2, {}),
		Hostile(2, {}, 1, large),
		Hostile(2, {Stroke(8, CAP_ROUND, JOIN_ROUND)}),
		Hostile(2, {Contour(3, JOIN_ROUND)}),
	};
	for (const Icon& icon : cases) {
		std::vector<uint8> bits(64 * 64 * 4, 0);
		icon::Renderer renderer(bits.data(), 64, 64, 64 * 4);
		EXPECT_EQ(B_OK, renderer.Render(icon));
		EXPECT_GT(renderer.Usage().iconPoints, 500u);
	}
}

} // namespace
