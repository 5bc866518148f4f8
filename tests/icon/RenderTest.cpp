// The renderer against golden images, and the rules those images alone
// would not pin down: the gradient ramp, visibility, straight alpha, the
// buffer's geometry and damaged geometry.

#include "RenderSupport.h"

#include "icon/Png.h"
#include "icon/Renderer.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <limits>

using namespace icontest;

namespace {

const int32 kGoldenSizes[] = {1, 16, 64, 257};

// Goldens are this renderer's own output, so they differ only where
// floating point differs between builds (libm's last bits flipping a ramp
// index or an edge cell's coverage): at most 2 levels a channel, with up to
// 0.5 % of the pixels allowed to differ by more.
const int kGoldenAllowance = 2;
const double kGoldenPixelShare = 0.005;

std::vector<uint8>
Render(const Icon& icon, int32 width, int32 height = -1, bool alpha = true)
{
	if (height < 0)
		height = width;
	std::vector<uint8> pixels((size_t)width * height * 4, 0);
	EXPECT_EQ(B_OK, RenderIcon(icon, pixels.data(), width, height, width * 4,
		alpha));
	return pixels;
}


const uint8*
PixelAt(const std::vector<uint8>& pixels, int32 width, int32 x, int32 y)
{
	return pixels.data() + ((size_t)y * width + x) * 4;
}


struct GoldenCase {
	const char*					name;
	std::function<Icon()>		build;
};


Icon
SolidIcon()
{
	Icon icon;
	AddShape(icon, Solid(40, 90, 200, 160), {Rectangle(4, 4, 44, 44)});
	AddShape(icon, Solid(220, 30, 30), {Circle(36, 34, 20)});
	AddShape(icon, Solid(30, 200, 60, 128),
		{Polygon({{10, 60}, {32, 8}, {60, 60}})});
	return icon;
}


Icon
NonZeroIcon()
{
	Icon icon;
	// Same direction twice: the overlap stays filled.
	AddShape(icon, Solid(200, 120, 0),
		{Rectangle(4, 4, 30, 30), Rectangle(16, 16, 40, 40)});
	// The inner square runs the other way and cuts a hole.
	AddShape(icon, Solid(0, 120, 200),
		{Rectangle(34, 4, 60, 30),
			Polygon({{40, 10}, {40, 24}, {54, 24}, {54, 10}})});
	// An open path is filled as if closed.
	AddShape(icon, Solid(90, 90, 90),
		{Polygon({{6, 44}, {30, 60}, {6, 60}}, false)});
	return icon;
}


Icon
GradientKindIcon(GradientKind kind)
{
	Icon icon;
	Matrix matrix = Then(Scaling(0.4, 0.4), Translation(32, 32));
	AddShape(icon, GradientStyle(kind, matrix,
		{{0, {255, 0, 0, 255}}, {0.5f, {255, 220, 0, 255}},
			{1, {0, 40, 255, 255}}}),
		{Rectangle(2, 2, 62, 62)});
	return icon;
}


Icon
LinearIcon()
{
	Icon icon;
	Matrix matrix = Then(Then(Scaling(0.3, 0.3), Rotation(30)),
		Translation(32, 32));
	AddShape(icon, GradientStyle(GRADIENT_LINEAR, matrix,
		{{0, {0, 0, 0, 255}}, {0.5f, {255, 0, 0, 80}},
			{1, {255, 255, 255, 255}}}),
		{Circle(32, 32, 30)});
	return icon;
}


Icon
SmoothIcon()
{
	Icon icon;
	Matrix matrix = Then(Scaling(0.5, 1), Translation(32, 0));
	AddShape(icon, GradientStyle(GRADIENT_LINEAR, matrix,
		{{0, {0, 0, 0, 255}}, {1, {255, 255, 255, 255}}},
		INTERPOLATION_SMOOTH), {Rectangle(0, 0, 64, 32)});
	AddShape(icon, GradientStyle(GRADIENT_LINEAR, matrix,
		{{0, {0, 0, 0, 255}}, {1, {255, 255, 255, 255}}},
		INTERPOLATION_LINEAR), {Rectangle(0, 32, 64, 64)});
	return icon;
}


// Both halves carry the same gradient and shape matrix; only the left one
// lets the gradient follow the shape.
Icon
InheritIcon()
{
	Icon icon;
	Matrix gradient = Then(Scaling(0.15, 0.15), Translation(16, 32));
	Matrix shapeMatrix = Then(Then(Translation(-16, -32), Rotation(40)),
		Translation(16, 32));
	for (int i = 0; i < 2; i++) {
		Matrix g = i == 0 ? gradient
			: Then(gradient, Translation(32, 0));
		Matrix m = i == 0 ? shapeMatrix
			: Then(shapeMatrix, Translation(0, 0));
		if (i == 1) {
			m = Then(Then(Translation(-48, -32), Rotation(40)),
				Translation(48, 32));
		}
		Shape& shape = AddShape(icon, GradientStyle(GRADIENT_LINEAR, g,
			{{0, {0, 100, 0, 255}}, {1, {160, 255, 160, 255}}},
			INTERPOLATION_LINEAR, i == 0),
			{Rectangle(4.0f + 32 * i, 16, 28.0f + 32 * i, 48)});
		shape.transformation = m;
	}
	return icon;
}


Icon
AffineIcon()
{
	Icon icon;
	Matrix skew;
	skew.shx = 0.5;
	Shape& shape = AddShape(icon, Solid(120, 40, 160),
		{Rectangle(8, 8, 32, 40)}, {Affine(skew)});
	shape.transformation = Translation(4, 12);
	return icon;
}


Icon
ContourIcon()
{
	Icon icon;
	AddShape(icon, Solid(0, 0, 0, 90), {Polygon({{6, 4}, {28, 4}, {17, 28}})});
	AddShape(icon, Solid(200, 0, 0), {Polygon({{6, 4}, {28, 4}, {17, 28}})},
		{Contour(2.5, JOIN_MITER)});
	// Drawn the other way round: the contour still grows outward.
	AddShape(icon, Solid(0, 0, 200),
		{Polygon({{36, 4}, {47, 28}, {58, 4}})}, {Contour(2.5, JOIN_ROUND)});
	AddShape(icon, Solid(0, 0, 0, 90), {Circle(32, 46, 14)});
	AddShape(icon, Solid(0, 150, 0), {Circle(32, 46, 14)},
		{Contour(-4, JOIN_ROUND)});
	return icon;
}


Icon
PerspectiveIcon()
{
	Icon icon;
	// Shrinks the outline the further down it goes: a trapezoid narrower at
	// the bottom, its gradient bent with it.
	Shape& shape = AddShape(icon, GradientStyle(GRADIENT_LINEAR,
		Then(Scaling(0.25, 0.25), Translation(32, 32)),
		{{0, {255, 255, 0, 255}}, {1, {0, 0, 160, 255}}}),
		{Rectangle(8, 8, 56, 56)},
		{Perspective({1, 0, 0, 0.5, 1.5, 0.015, 0, 0, 1})});
	(void)shape;
	return icon;
}


Icon
CapsIcon()
{
	Icon icon;
	const LineCap caps[] = {CAP_BUTT, CAP_SQUARE, CAP_ROUND};
	for (int i = 0; i < 3; i++) {
		float y = 10.0f + 14 * i;
		AddShape(icon, Solid(30, 30, 30),
			{Polygon({{14, y}, {50, y}}, false)}, {Stroke(8, caps[i])});
		AddShape(icon, Solid(255, 80, 80), {Polygon({{14, y}, {50, y}},
			false)}, {Stroke(1)});
	}
	Transformer shortened = Stroke(6, CAP_ROUND);
	shortened.shorten = 8;
	AddShape(icon, Solid(0, 120, 220), {Polygon({{14, 54}, {50, 54}}, false)},
		{shortened});
	return icon;
}


Icon
JoinsIcon()
{
	Icon icon;
	const LineJoin joins[] = {JOIN_MITER, JOIN_MITER_REVERT, JOIN_ROUND,
		JOIN_BEVEL, JOIN_MITER_ROUND};
	for (int i = 0; i < 5; i++) {
		float y = 8.0f + 11.5f * i;
		AddShape(icon, Solid(20, 60, 140),
			{Polygon({{8, y + 6}, {20, y}, {32, y + 6}, {44, y}, {56, y + 6}},
				false)},
			{Stroke(4, CAP_BUTT, joins[i], 2.0)});
	}
	return icon;
}


Icon
MiterLimitIcon()
{
	Icon icon;
	AddShape(icon, Solid(160, 0, 0), {Polygon({{6, 56}, {16, 8}, {26, 56}},
		false)}, {Stroke(4, CAP_BUTT, JOIN_MITER, 1.5)});
	AddShape(icon, Solid(0, 120, 0), {Polygon({{38, 56}, {48, 8}, {58, 56}},
		false)}, {Stroke(4, CAP_BUTT, JOIN_MITER, 10)});
	// Closed: the stroke joins the last corner to the first too.
	AddShape(icon, Solid(0, 0, 0), {Rectangle(20, 40, 44, 58)},
		{Stroke(3, CAP_BUTT, JOIN_MITER)});
	return icon;
}


// Red from 32 px up, blue up to 16 px, green from 128 px up.
Icon
VisibilityIcon()
{
	Icon icon;
	Shape& large = AddShape(icon, Solid(220, 0, 0), {Rectangle(0, 0, 20, 64)});
	large.minVisibilityScale = 0.5f;
	Shape& small = AddShape(icon, Solid(0, 0, 220), {Rectangle(44, 0, 64, 64)});
	small.maxVisibilityScale = 0.3f;
	Shape& huge = AddShape(icon, Solid(0, 180, 0), {Rectangle(22, 0, 42, 64)});
	huge.minVisibilityScale = 2.0f;
	huge.maxVisibilityScale = 4.0f;
	return icon;
}


Icon
HintingIcon()
{
	Icon icon;
	Shape& hinted = AddShape(icon, Solid(0, 0, 0),
		{Rectangle(4.3f, 4.3f, 27.6f, 59.6f)});
	hinted.hinting = true;
	AddShape(icon, Solid(0, 0, 0), {Rectangle(36.3f, 4.3f, 59.6f, 59.6f)});
	return icon;
}


Icon
StrokeGradientIcon()
{
	Icon icon;
	AddShape(icon, GradientStyle(GRADIENT_CIRCULAR,
		Then(Scaling(0.45, 0.45), Translation(32, 32)),
		{{0, {255, 255, 255, 255}}, {1, {0, 60, 120, 255}}},
		INTERPOLATION_SMOOTH), {Circle(32, 32, 22)},
		{Contour(3, JOIN_ROUND), Stroke(5, CAP_BUTT, JOIN_ROUND)});
	return icon;
}


const GoldenCase kGoldenCases[] = {
	{"solid", SolidIcon},
	{"nonzero", NonZeroIcon},
	{"linear", LinearIcon},
	{"smooth", SmoothIcon},
	{"circular", [] { return GradientKindIcon(GRADIENT_CIRCULAR); }},
	{"diamond", [] { return GradientKindIcon(GRADIENT_DIAMOND); }},
	{"conic", [] { return GradientKindIcon(GRADIENT_CONIC); }},
	{"xy", [] { return GradientKindIcon(GRADIENT_XY); }},
	{"sqrt_xy", [] { return GradientKindIcon(GRADIENT_SQRT_XY); }},
	{"inherit", InheritIcon},
	{"affine", AffineIcon},
	{"contour", ContourIcon},
	{"perspective", PerspectiveIcon},
	{"caps", CapsIcon},
	{"joins", JoinsIcon},
	{"miter_limit", MiterLimitIcon},
	{"visibility", VisibilityIcon},
	{"hinting", HintingIcon},
	{"stroke_gradient", StrokeGradientIcon},
};


class GoldenTest : public testing::TestWithParam<GoldenCase> {};


// Set TOLM_REGEN_GOLDENS to write the images instead of comparing them
// (scripts/regen-goldens.sh does).
TEST_P(GoldenTest, MatchesAtEverySize)
{
	const GoldenCase& golden = GetParam();
	Icon icon = golden.build();
	bool regenerate = getenv("TOLM_REGEN_GOLDENS") != nullptr;
	for (int32 size : kGoldenSizes) {
		SCOPED_TRACE(size);
		std::vector<uint8> pixels = Render(icon, size);
		std::string path = std::string(TOLM_GOLDEN_DIR) + "/" + golden.name
			+ "-" + std::to_string(size) + ".png";
		if (regenerate) {
			ASSERT_EQ(B_OK, WritePng(path.c_str(), pixels.data(), size, size,
				size * 4));
			continue;
		}
		std::vector<uint8> expected;
		int32 width = 0;
		int32 height = 0;
		ASSERT_EQ(B_OK, ReadPng(path.c_str(), &expected, &width, &height))
			<< path;
		ASSERT_EQ(size, width);
		ASSERT_EQ(size, height);
		Difference d = Compare(pixels.data(), expected.data(), size, size,
			kGoldenAllowance);
		EXPECT_LE(d.pixelsOver, (int64)(kGoldenPixelShare * size * size))
			<< path << ": largest difference " << d.maxChannel;
	}
}


INSTANTIATE_TEST_SUITE_P(Features, GoldenTest, testing::ValuesIn(kGoldenCases),
	[](const testing::TestParamInfo<GoldenCase>& info) {
		return std::string(info.param.name);
	});


// Ramp entries are straight colours; see each case for the rule it pins.
struct RampCase {
	const char*					name;
	std::vector<ColorStop>		stops;
	Interpolation				interpolation;
	std::vector<std::pair<int, Color>>	expected;
};


const Color kBlack = {0, 0, 0, 255};
const Color kWhite = {255, 255, 255, 255};
const Color kRed = {255, 0, 0, 255};
const Color kBlue = {0, 0, 255, 255};


TEST(GradientRamp, PlacesAndBlendsStops)
{
	const RampCase cases[] = {
		{"linear ends and middle", {{0, kBlack}, {1, kWhite}},
			INTERPOLATION_LINEAR,
			{{0, kBlack}, {128, {128, 128, 128, 255}}, {255, kWhite}}},
		// The first stop sits on a 256-step scale: 0.75 lands on 192, not
		// on 191 as a later stop would, so 192 is still pure red.
		{"first stop on 256 steps", {{0.75f, kRed}, {1, kBlue}},
			INTERPOLATION_LINEAR,
			{{0, kRed}, {191, kRed}, {192, kRed}, {193, {251, 0, 4, 255}},
				{255, kBlue}}},
		{"later stop on 255 steps",
			{{0, kBlack}, {0.75f, kWhite}, {1, kBlack}}, INTERPOLATION_LINEAR,
			{{191, kWhite}, {190, {254, 254, 254, 255}}}},
		// Earlier colour's weight 1 - 2u^2 below the middle, 2(1 - u)^2
		// above it.
		{"smooth curve", {{0, kBlack}, {1, kWhite}}, INTERPOLATION_SMOOTH,
			{{51, {20, 20, 20, 255}}, {204, {235, 235, 235, 255}},
				{0, kBlack}, {255, kWhite}}},
		// Where stops share a place, the place takes the first of them and
		// the ramp goes on from the last; at the end, the first is what
		// remains.
		{"two stops at one offset make an edge",
			{{0, kRed}, {0.5f, kRed}, {0.5f, kBlue}, {1, kBlue}},
			INTERPOLATION_LINEAR, {{128, kRed}, {129, kBlue}, {200, kBlue}}},
		{"of two stops at the end the first stays",
			{{0, kRed}, {1, kBlack}, {1, kWhite}}, INTERPOLATION_LINEAR,
			{{254, {1, 0, 0, 255}}, {255, kBlack}}},
		{"of two stops at the start the last stays",
			{{0, kRed}, {0, kBlue}, {1, kBlue}}, INTERPOLATION_LINEAR,
			{{0, kBlue}, {1, kBlue}}},
		{"end colours repeat", {{0.25f, kRed}, {0.5f, kBlue}},
			INTERPOLATION_LINEAR,
			{{0, kRed}, {63, kRed}, {128, kBlue}, {255, kBlue}}},
		{"alpha blends like the colours",
			{{0, {255, 0, 0, 0}}, {1, {255, 0, 0, 255}}}, INTERPOLATION_LINEAR,
			{{128, {255, 0, 0, 128}}}},
		{"a single stop fills it", {{0.3f, kBlue}}, INTERPOLATION_SMOOTH,
			{{0, kBlue}, {255, kBlue}}},
		{"no stops paint nothing", {}, INTERPOLATION_LINEAR,
			{{0, {0, 0, 0, 0}}, {255, {0, 0, 0, 0}}}},
		{"offsets out of range are clamped", {{-1, kRed}, {7, kBlue}},
			INTERPOLATION_LINEAR, {{0, kRed}, {255, kBlue}}},
	};
	for (const RampCase& c : cases) {
		SCOPED_TRACE(c.name);
		Gradient gradient;
		gradient.stops = c.stops;
		gradient.interpolation = c.interpolation;
		Color ramp[256];
		BuildGradientRamp(gradient, ramp);
		for (const auto& [index, color] : c.expected) {
			EXPECT_EQ(color.red, ramp[index].red) << index;
			EXPECT_EQ(color.green, ramp[index].green) << index;
			EXPECT_EQ(color.blue, ramp[index].blue) << index;
			EXPECT_EQ(color.alpha, ramp[index].alpha) << index;
		}
	}
}


TEST(Visibility, FollowsTheScaleRange)
{
	struct {
		float	min;
		float	max;
		double	scale;
		bool	visible;
	} cases[] = {
		{0, 4, 1.0 / 64, true},
		{0.5f, 4, 0.25, false},
		{0.5f, 4, 0.5, true},			// both ends belong to the range
		{0, 0.5f, 0.5, true},
		{0, 0.5f, 0.51, false},
		{0, 4, 16, true},				// a maximum of 4 means no upper end
		{1, 3.9f, 4.0, false},
		{2, 1, 1.5, false},				// an empty range shows at no scale
	};
	for (const auto& c : cases) {
		Shape shape;
		shape.minVisibilityScale = c.min;
		shape.maxVisibilityScale = c.max;
		EXPECT_EQ(c.visible, IsShapeVisible(shape, c.scale))
			<< c.min << " ... " << c.max << " at " << c.scale;
	}
}


// Colours are blended in linear light and premultiplied, as the platform
// does, then handed back in straight alpha: a translucent layer keeps its
// colour, an anti-aliased edge its colour within the 8-bit tables' steps.
TEST(Render, ResultIsStraightAlpha)
{
	Icon icon;
	AddShape(icon, Solid(255, 0, 0, 128), {Rectangle(0, 0, 64, 64)});
	AddShape(icon, Solid(0, 200, 100), {Circle(32, 32, 20)});
	std::vector<uint8> pixels = Render(icon, 64);
	const uint8* corner = PixelAt(pixels, 64, 2, 2);
	EXPECT_EQ(0, corner[0]);
	EXPECT_EQ(0, corner[1]);
	// 255 * 128 >> 8 = 127 premultiplied; alpha 255 - 127 * 255 / 256.
	EXPECT_EQ(254, corner[2]);
	EXPECT_EQ(129, corner[3]);

	Icon lone;
	AddShape(lone, Solid(0, 200, 100), {Circle(32, 32, 20)});
	pixels = Render(lone, 64);
	int edges = 0;
	for (int32 i = 0; i < 64 * 64; i++) {
		const uint8* p = pixels.data() + i * 4;
		if (p[3] < 64 || p[3] == 255)
			continue;
		edges++;
		EXPECT_NEAR(100, p[0], 3) << (int)p[3];
		EXPECT_NEAR(200, p[1], 3) << (int)p[3];
		EXPECT_EQ(0, p[2]);
	}
	EXPECT_GT(edges, 40);
}


// Source over what the buffer holds, in linear light: the buffer's
// straight sRGB pixels are read through the gamma table and premultiplied,
// blended by the platform's integer rules and straightened again.
TEST(Render, BlendsOverWhatIsThere)
{
	struct {
		const char*	name;
		uint8		below[4];		// B, G, R, A
		Color		source;
		uint8		expected[4];
		bool		hasAlpha = true;
	} cases[] = {
		{"over nothing", {0, 0, 0, 0}, {255, 0, 0, 128}, {0, 0, 254, 129}},
		{"colour of a transparent pixel is ignored", {9, 9, 9, 0},
			{255, 0, 0, 128}, {0, 0, 254, 129}},
		// Half of 255 in linear light is 186 in sRGB, not 128.
		{"over opaque white", {255, 255, 255, 255}, {255, 0, 0, 128},
			{185, 185, 254, 255}},
		{"over opaque black", {0, 0, 0, 255}, {255, 255, 255, 128},
			{186, 186, 186, 255}},
		{"opaque source replaces", {10, 20, 30, 77}, {240, 120, 60, 255},
			{61, 120, 240, 255}},
		{"dark tones posterise", {10, 20, 30, 77}, {3, 2, 1, 255},
			{0, 0, 0, 255}},
		{"over translucent", {255, 0, 0, 128}, {255, 0, 0, 128},
			{154, 0, 212, 192}},
		{"no alpha channel: x is ignored and becomes 255", {255, 255, 255, 0},
			{255, 0, 0, 128}, {185, 185, 254, 255}, false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		Icon icon;
		AddShape(icon, Solid(c.source.red, c.source.green, c.source.blue,
			c.source.alpha), {Rectangle(-1, -1, 65, 65)});
		// Seven pixels a row: a run of four, then three single pixels.
		std::vector<uint8> pixels(7 * 7 * 4);
		for (size_t i = 0; i < pixels.size(); i += 4)
			memcpy(&pixels[i], c.below, 4);
		ASSERT_EQ(B_OK, RenderIcon(icon, pixels.data(), 7, 7, 28,
			c.hasAlpha));
		for (int32 x : {2, 6}) {
			for (int k = 0; k < 4; k++)
				EXPECT_EQ(c.expected[k], pixels[x * 4 + k]) << k;
		}
	}
}


TEST(Render, WithoutAlphaLandsOnOpaqueBlack)
{
	Icon icon;
	AddShape(icon, Solid(0, 0, 255), {Circle(32, 32, 20)});
	std::vector<uint8> pixels = Render(icon, 64, 64, false);
	bool partial = false;
	for (int32 i = 0; i < 64 * 64; i++) {
		const uint8* p = pixels.data() + i * 4;
		ASSERT_EQ(255, p[3]);
		if (p[0] > 0 && p[0] < 255)
			partial = true;
	}
	EXPECT_TRUE(partial);
	EXPECT_EQ(255, PixelAt(pixels, 64, 32, 32)[0]);
	EXPECT_EQ(0, PixelAt(pixels, 64, 1, 1)[0]);
}


// Hinting moves every vertex onto the pixel grid, so straight edges leave
// no partly covered pixels.
TEST(Render, HintingSnapsToPixels)
{
	for (bool hinting : {true, false}) {
		Icon icon;
		Shape& shape = AddShape(icon, Solid(0, 0, 0),
			{Rectangle(10.3f, 10.3f, 30.6f, 40.4f)});
		shape.hinting = hinting;
		for (int32 size : {16, 64, 100}) {
			std::vector<uint8> pixels = Render(icon, size);
			int partial = 0;
			for (int32 i = 0; i < size * size; i++) {
				uint8 a = pixels[i * 4 + 3];
				partial += a != 0 && a != 255;
			}
			EXPECT_EQ(hinting, partial == 0) << size;
		}
	}
}


// The canvas maps onto the width only; rows beyond it are left alone, a
// short buffer cuts the icon off, and bytes past a row's pixels are never
// touched.
TEST(Render, BufferGeometry)
{
	Icon icon;
	AddShape(icon, Solid(10, 20, 30), {Rectangle(0, 0, 64, 64)});

	std::vector<uint8> tall = Render(icon, 20, 50);
	EXPECT_EQ(255, PixelAt(tall, 20, 19, 19)[3]);
	EXPECT_EQ(0, PixelAt(tall, 20, 0, 20)[3]);
	EXPECT_EQ(0, PixelAt(tall, 20, 19, 49)[3]);

	std::vector<uint8> square = Render(icon, 20);
	std::vector<uint8> wide = Render(icon, 20, 3);
	EXPECT_EQ(0, memcmp(square.data(), wide.data(), wide.size()));

	const int32 width = 9;
	const int32 rowBytes = width * 4 + 12;
	std::vector<uint8> padded((size_t)rowBytes * width, 0);
	for (int32 y = 0; y < width; y++)
		memset(padded.data() + y * rowBytes + width * 4, 0xab, 12);
	ASSERT_EQ(B_OK, RenderIcon(icon, padded.data(), width, width, rowBytes));
	for (int32 y = 0; y < width; y++) {
		for (int32 i = 0; i < 12; i++)
			ASSERT_EQ(0xab, padded[y * rowBytes + width * 4 + i]);
		EXPECT_EQ(255, padded[y * rowBytes + (width - 1) * 4 + 3]);
	}

	std::vector<uint8> one = Render(icon, 1);
	EXPECT_EQ(255, one[3]);
}


TEST(Render, RejectsBadBuffers)
{
	Icon icon;
	uint8 pixels[64] = {};
	EXPECT_EQ(B_BAD_VALUE, RenderIcon(icon, nullptr, 4, 4, 16));
	EXPECT_EQ(B_BAD_VALUE, RenderIcon(icon, pixels, 0, 4, 16));
	EXPECT_EQ(B_BAD_VALUE, RenderIcon(icon, pixels, 4, 0, 16));
	EXPECT_EQ(B_BAD_VALUE, RenderIcon(icon, pixels, 4, -1, 16));
	EXPECT_EQ(B_BAD_VALUE, RenderIcon(icon, pixels, 4, 4, 15));
	// Beyond what the rasterizer's fixed point holds; nothing is touched.
	EXPECT_EQ(B_BAD_VALUE, RenderIcon(icon, pixels, 1 << 23, 1, 1 << 25));
}


// Each icon holds a good green square on the left and one damaged shape;
// the damaged shape is left out (or drawn where it still makes sense), the
// square is drawn, nothing reads or writes out of bounds.
TEST(Render, SurvivesDamagedGeometry)
{
	const double inf = std::numeric_limits<double>::infinity();
	const float nan = std::numeric_limits<float>::quiet_NaN();
	struct DamageCase {
		const char*					name;
		std::function<void(Icon&)>	damage;
	} cases[] = {
		{"NaN point", [&](Icon& icon) {
			AddShape(icon, Solid(255, 0, 0),
				{Polygon({{40, 10}, {nan, 20}, {60, 60}})});
		}},
		{"infinite shape matrix", [&](Icon& icon) {
			AddShape(icon, Solid(255, 0, 0), {Rectangle(40, 0, 64, 64)})
				.transformation.sx = inf;
		}},
		{"zero shape matrix", [&](Icon& icon) {
			AddShape(icon, Solid(255, 0, 0), {Rectangle(40, 0, 64, 64)})
				.transformation = Scaling(0, 0);
		}},
		{"singular gradient matrix", [&](Icon& icon) {
			AddShape(icon, GradientStyle(GRADIENT_LINEAR, Scaling(0, 1),
				{{0, kRed}, {1, kBlue}}), {Rectangle(40, 0, 64, 64)});
		}},
		{"steep gradient matrix", [&](Icon& icon) {
			for (int kind = GRADIENT_LINEAR; kind <= GRADIENT_SQRT_XY; kind++) {
				AddShape(icon, GradientStyle((GradientKind)kind,
					Scaling(1e-9, 1e-9), {{0, kRed}, {1, kBlue}}),
					{Rectangle(40, 0, 64, 64)});
			}
		}},
		{"huge coordinates", [&](Icon& icon) {
			AddShape(icon, Solid(255, 0, 0),
				{Polygon({{40, 10}, {3e38f, 20}, {60, -3e38f}})});
		}},
		{"NaN stroke width", [&](Icon& icon) {
			AddShape(icon, Solid(255, 0, 0), {Rectangle(40, 0, 64, 64)},
				{Stroke(std::numeric_limits<double>::quiet_NaN())});
		}},
		{"enormous round stroke", [&](Icon& icon) {
			AddShape(icon, Solid(255, 0, 0), {Circle(50, 30, 5)},
				{Stroke(1e30, CAP_ROUND, JOIN_ROUND)});
		}},
		{"perspective to infinity", [&](Icon& icon) {
			AddShape(icon, Solid(255, 0, 0), {Rectangle(40, 0, 64, 64)},
				{Perspective({1, 0, 0, 0, 1, 0, 0, 0, 0})});
		}},
		{"out-of-range style and paths", [&](Icon& icon) {
			AddShape(icon, Solid(255, 0, 0), {Rectangle(40, 0, 64, 64)});
			icon.shapes.back().styleIndex = 99;
			Shape& shape = AddShape(icon, Solid(255, 0, 0), {});
			shape.pathIndices = {-1, 1000};
			AddShape(icon, Solid(255, 0, 0), {Rectangle(40, 0, 64, 64)})
				.styleIndex = -3;
		}},
		// Unnamed values an enumeration can still hold.
		{"unknown enumerations", [&](Icon& icon) {
			AddShape(icon, GradientStyle((GradientKind)7, Matrix(),
				{{0, kRed}, {1, kBlue}}), {Rectangle(40, 0, 64, 64)},
				{Stroke(2, (LineCap)3, (LineJoin)7)});
		}},
		{"path without points", [&](Icon& icon) {
			AddShape(icon, Solid(255, 0, 0), {Path()}, {Stroke(2)});
		}},
	};
	for (const DamageCase& c : cases) {
		SCOPED_TRACE(c.name);
		Icon icon;
		AddShape(icon, Solid(0, 255, 0), {Rectangle(0, 0, 20, 64)});
		c.damage(icon);
		for (int32 size : {1, 64, 300}) {
			std::vector<uint8> pixels = Render(icon, size);
			if (size == 1)
				continue;
			const uint8* inside = PixelAt(pixels, size, size / 8, size / 2);
			EXPECT_EQ(255, inside[1]);
			EXPECT_EQ(255, inside[3]);
		}
	}
}

} // namespace


// Outlines of whole pixels joined by horizontal and vertical edges are
// filled without the rasterizer; a point put a little way along each edge
// (the same outline, but no longer all whole pixels) sends it through the
// rasterizer, which must find the same pixels.
TEST(Render, RectilinearOutlinesFillAsTheRasterizerDoes)
{
	const auto halved = [](const Path& path) {
		Path result = path;
		result.vertices.clear();
		const std::vector<Vertex>& v = path.vertices;
		for (size_t i = 0; i < v.size(); i++) {
			const Point& a = v[i].point;
			const Point& b = v[(i + 1) % v.size()].point;
			result.vertices.push_back(v[i]);
			if (i + 1 < v.size() || path.closed) {
				// A tenth of a unit along: off the pixel grid at any size.
				const float length = fabsf(b.x - a.x) + fabsf(b.y - a.y);
				result.vertices.push_back(Corner(a.x + (b.x - a.x) / length
					* 0.1f, a.y + (b.y - a.y) / length * 0.1f));
			}
		}
		return result;
	};
	const auto addShape = [](Icon& icon, const Style& style,
			const std::vector<Path>& paths) {
		Shape& shape = AddShape(icon, style, {});
		for (const Path& path : paths) {
			shape.pathIndices.push_back((int32)icon.paths.size());
			icon.paths.push_back(path);
		}
	};
	const Matrix kGradient = Then(Scaling(0.3, 0.3), Translation(20, 20));
	struct {
		const char*			name;
		std::vector<Path>	paths;
		Style				style;
	} cases[] = {
		{"overlapping, the same way round",
			{Rectangle(4, 4, 40, 40), Rectangle(20, 20, 60, 60)},
			Solid(200, 40, 40)},
		{"a hole, the other way round",
			{Rectangle(4, 4, 60, 60), Polygon({{16, 16}, {16, 48}, {48, 48},
				{48, 16}})},
			Solid(40, 200, 40, 160)},
		{"an L beyond the bitmap",
			{Polygon({{-8, -8}, {72, -8}, {72, 12}, {12, 12}, {12, 72},
				{-8, 72}})},
			GradientStyle(GRADIENT_LINEAR, kGradient,
				{{0, {0, 0, 255, 255}}, {1, {255, 255, 0, 255}}})},
		{"open, closed by the rasterizer",
			{Polygon({{8, 8}, {56, 8}, {56, 32}, {8, 32}}, false)},
			GradientStyle(GRADIENT_CIRCULAR, kGradient,
				{{0, {255, 255, 255, 128}}, {1, {0, 0, 0, 255}}})},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		Icon direct;
		Icon rasterized;
		// Under and over a circle, so that the shapes share pixels.
		for (Icon* icon : {&direct, &rasterized})
			AddShape(*icon, Solid(30, 30, 90), {Circle(32, 32, 20)});
		addShape(direct, c.style, c.paths);
		std::vector<Path> paths;
		for (const Path& path : c.paths)
			paths.push_back(halved(path));
		addShape(rasterized, c.style, paths);
		for (Icon* icon : {&direct, &rasterized})
			AddShape(*icon, Solid(250, 250, 250, 200), {Circle(40, 24, 9)});
		for (int32 size : {16, 64, 100}) {
			EXPECT_TRUE(Render(direct, size) == Render(rasterized, size))
				<< size;
		}
	}
}


// Shapes of a pass share each pixel's cover from the top down, as the
// platform's compound rasterizer does, so opaque shapes meeting in a pixel
// fill it; a shape whose style has transparency starts a pass of its own
// and is blended over what the shapes before left.
TEST(Render, ShapesOfAPassShareCover)
{
	struct {
		const char*	name;
		Path		below;
		Path		above;
		uint8		aboveAlpha;
		bool		filled;		// column 10 fully opaque
	} cases[] = {
		{"abutting in a pixel", Rectangle(0, 0, 10.5f, 64),
			Rectangle(10.5f, 0, 64, 64), 255, true},
		// Geometry would leave half the pixel empty; shared cover adds up.
		{"over the same half", Rectangle(10, 0, 10.5f, 64),
			Rectangle(10, 0, 10.5f, 64), 255, true},
		{"translucent above: a pass of its own", Rectangle(10, 0, 10.5f, 64),
			Rectangle(10, 0, 10.5f, 64), 254, false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		Icon icon;
		AddShape(icon, Solid(220, 0, 0), {c.below});
		AddShape(icon, Solid(0, 0, 220, c.aboveAlpha), {c.above});
		std::vector<uint8> pixels = Render(icon, 64);
		const uint8* p = PixelAt(pixels, 64, 10, 32);
		if (c.filled)
			EXPECT_EQ(255, p[3]);
		else
			EXPECT_LT(p[3], 250);
		// Both colours show, mixed in linear light.
		EXPECT_GT(p[0], 100);
		EXPECT_GT(p[2], 100);
	}
}
