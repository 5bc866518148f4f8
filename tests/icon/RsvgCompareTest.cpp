// An independent check: drawings in the subset SVG shares with icons
// (solid fills, linear and radial gradients, strokes, shape matrices),
// written once as SVG for librsvg and once as an icon for our renderer.

#include "RenderSupport.h"
#include "RsvgSupport.h"

#include "icon/Renderer.h"

#include <gtest/gtest.h>

#include <stdio.h>

using namespace icontest;

namespace {

// A check of geometry (shapes, transforms, gradients), not of blending:
// cairo mixes colours in sRGB, we in linear light as the platform does, so
// anti-aliased edges between colours and translucent layers differ by tens
// of levels by design. Coverage does not depend on that: alpha is compared
// closely. Both rasterizers compute exact area coverage but flatten curves
// and place round joins a little differently: mean alpha difference at most
// 1 level, no more than 1 % of the pixels off by more than 16. Colour is
// compared loosely, enough to catch a misplaced shape or a wrong gradient:
// mean at most 6 levels, no more than 1 % of the pixels off by more than 64
// (a gradient's dark end posterises through the 8-bit tables).
struct Tolerance {
	double	maxMean;
	int		allowance;
};

const Tolerance kAlpha = {1.0, 16};
const Tolerance kColor = {6.0, 64};
const double kPixelShare = 0.01;

struct SvgCase {
	const char*				name;
	std::string				svg;
	std::function<Icon()>	build;
};


std::vector<uint8>
RenderPremultiplied(const Icon& icon, int32 size)
{
	std::vector<uint8> pixels((size_t)size * size * 4, 0);
	EXPECT_EQ(B_OK, RenderIcon(icon, pixels.data(), size, size, size * 4));
	for (size_t i = 0; i < pixels.size(); i += 4) {
		for (int c = 0; c < 3; c++)
			pixels[i + c] = (pixels[i + c] * pixels[i + 3] + 127) / 255;
	}
	return pixels;
}


const SvgCase kCases[] = {
	{"solid",
		SvgDocument(
			"<rect x='4' y='4' width='40' height='40' fill='#285ac8'"
			" fill-opacity='0.627'/>"
			"<path d='M36 14 C47.05 14 56 22.95 56 34 C56 45.05 47.05 54 36 54"
			" C24.95 54 16 45.05 16 34 C16 22.95 24.95 14 36 14 Z'"
			" fill='#dc1e1e'/>"
			"<path d='M10 60 L32 8 L60 60 Z' fill='#1ec83c'"
			" fill-opacity='0.502'/>"),
		[] {
			Icon icon;
			AddShape(icon, Solid(40, 90, 200, 160), {Rectangle(4, 4, 44, 44)});
			AddShape(icon, Solid(220, 30, 30), {Circle(36, 34, 20)});
			AddShape(icon, Solid(30, 200, 60, 128),
				{Polygon({{10, 60}, {32, 8}, {60, 60}})});
			return icon;
		}},
	{"linear",
		SvgDocument(
			"<defs><linearGradient id='g' gradientUnits='userSpaceOnUse'"
			" x1='-64' y1='0' x2='64' y2='0'"
			" gradientTransform='matrix(0.259808 0.15 -0.15 0.259808 32 32)'>"
			"<stop offset='0' stop-color='#ff0000'/>"
			"<stop offset='1' stop-color='#0000ff'/></linearGradient></defs>"
			"<rect x='2' y='2' width='60' height='60' fill='url(#g)'/>"),
		[] {
			Icon icon;
			Matrix m = Then(Then(Scaling(0.3, 0.3), Rotation(30)),
				Translation(32, 32));
			AddShape(icon, GradientStyle(GRADIENT_LINEAR, m,
				{{0, {255, 0, 0, 255}}, {1, {0, 0, 255, 255}}}),
				{Rectangle(2, 2, 62, 62)});
			return icon;
		}},
	{"radial",
		SvgDocument(
			"<defs><radialGradient id='g' gradientUnits='userSpaceOnUse'"
			" cx='0' cy='0' r='64' fx='0' fy='0'"
			" gradientTransform='matrix(0.4 0 0 0.3 30 34)'>"
			"<stop offset='0' stop-color='#ffffff'/>"
			"<stop offset='0.5' stop-color='#ffcc00' stop-opacity='0.5'/>"
			"<stop offset='1' stop-color='#004080'/></radialGradient></defs>"
			"<rect x='0' y='0' width='64' height='64' fill='url(#g)'/>"),
		[] {
			Icon icon;
			Matrix m;
			m.sx = 0.4;
			m.sy = 0.3;
			m.tx = 30;
			m.ty = 34;
			AddShape(icon, GradientStyle(GRADIENT_CIRCULAR, m,
				{{0, {255, 255, 255, 255}}, {0.5f, {255, 204, 0, 128}},
					{1, {0, 64, 128, 255}}}), {Rectangle(0, 0, 64, 64)});
			return icon;
		}},
	{"strokes",
		SvgDocument(
			"<path d='M8 10 L30 24 L52 10' fill='none' stroke='#202020'"
			" stroke-width='5' stroke-linecap='round'"
			" stroke-linejoin='round'/>"
			"<path d='M8 30 L30 44 L52 30' fill='none' stroke='#2050a0'"
			" stroke-width='4' stroke-linecap='square'"
			" stroke-linejoin='miter' stroke-miterlimit='4'/>"
			"<path d='M12 50 L52 50 L52 60 L12 60 Z' fill='none'"
			" stroke='#a02020' stroke-width='3' stroke-linejoin='bevel'/>"),
		[] {
			Icon icon;
			AddShape(icon, Solid(32, 32, 32),
				{Polygon({{8, 10}, {30, 24}, {52, 10}}, false)},
				{Stroke(5, CAP_ROUND, JOIN_ROUND)});
			AddShape(icon, Solid(32, 80, 160),
				{Polygon({{8, 30}, {30, 44}, {52, 30}}, false)},
				{Stroke(4, CAP_SQUARE, JOIN_MITER, 4)});
			AddShape(icon, Solid(160, 32, 32), {Rectangle(12, 50, 52, 60)},
				{Stroke(3, CAP_BUTT, JOIN_BEVEL)});
			return icon;
		}},
	{"shape matrix and curves",
		SvgDocument(
			"<defs><linearGradient id='g' gradientUnits='userSpaceOnUse'"
			" x1='-64' y1='0' x2='64' y2='0'"
			" gradientTransform='matrix(0 0.2 -0.2 0 20 20)'>"
			"<stop offset='0' stop-color='#00ff00'/>"
			"<stop offset='1' stop-color='#000000'/></linearGradient></defs>"
			"<g transform='matrix(1.2 0.3 -0.2 1.1 6 2)'>"
			"<path d='M20 4 C31.05 4 40 12.95 40 24 C40 35.05 31.05 44 20 44"
			" C8.95 44 0 35.05 0 24 C0 12.95 8.95 4 20 4 Z' fill='url(#g)'/>"
			"<path d='M4 4 C20 -4 30 40 44 30' fill='none' stroke='#ff8000'"
			" stroke-width='2'/></g>"),
		[] {
			Icon icon;
			Matrix shape;
			shape.sx = 1.2;
			shape.shy = 0.3;
			shape.shx = -0.2;
			shape.sy = 1.1;
			shape.tx = 6;
			shape.ty = 2;
			Matrix g;
			g.sx = 0;
			g.shy = 0.2;
			g.shx = -0.2;
			g.sy = 0;
			g.tx = 20;
			g.ty = 20;
			AddShape(icon, GradientStyle(GRADIENT_LINEAR, g,
				{{0, {0, 255, 0, 255}}, {1, {0, 0, 0, 255}}}),
				{Circle(20, 24, 20)}).transformation = shape;
			Path curve;
			Vertex a = Corner(4, 4);
			a.out = {20, -4};
			Vertex b = Corner(44, 30);
			b.in = {30, 40};
			curve.vertices = {a, b};
			AddShape(icon, Solid(255, 128, 0), {curve}, {Stroke(2)})
				.transformation = shape;
			return icon;
		}},
};


class SvgAgreement : public testing::TestWithParam<SvgCase> {};


TEST_P(SvgAgreement, AtIconAndLargeSizes)
{
	const SvgCase& c = GetParam();
	Icon icon = c.build();
	for (int32 size : {64, 256}) {
		SCOPED_TRACE(size);
		std::vector<uint8_t> expected;
		ASSERT_TRUE(RenderSvg(c.svg, size, &expected));
		std::vector<uint8> ours = RenderPremultiplied(icon, size);
		for (bool alpha : {true, false}) {
			// Only the channels compared, the others zero on both sides.
			std::vector<uint8> a = ours;
			std::vector<uint8> b = expected;
			for (size_t i = 0; i < a.size(); i++) {
				if ((i % 4 == 3) != alpha)
					a[i] = b[i] = 0;
			}
			const Tolerance& tolerance = alpha ? kAlpha : kColor;
			Difference d = Compare(a.data(), b.data(), size, size,
				tolerance.allowance);
			const double mean = d.meanChannel * 4 / (alpha ? 1 : 3);
			printf("%s at %d px, %s: mean %.3f, largest %d, %lld pixels over "
				"%d\n", c.name, (int)size, alpha ? "alpha" : "colour", mean,
				d.maxChannel, (long long)d.pixelsOver, tolerance.allowance);
			EXPECT_LE(mean, tolerance.maxMean) << (alpha ? "alpha" : "colour");
			EXPECT_LE(d.pixelsOver, (int64)(kPixelShare * size * size))
				<< (alpha ? "alpha" : "colour") << ", largest difference "
				<< d.maxChannel;
		}
	}
}


INSTANTIATE_TEST_SUITE_P(Drawings, SvgAgreement, testing::ValuesIn(kCases),
	[](const testing::TestParamInfo<SvgCase>& info) {
		std::string name = info.param.name;
		for (char& ch : name) {
			if (!isalnum((unsigned char)ch))
				ch = '_';
		}
		return name;
	});

} // namespace
