// The SVG compiler: composition, geometry, gradient mapping and the errors
// for everything the icon model cannot express exactly.

#include "icon/MessageFormat.h"
#include "icon/SvgCompiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace icon;

namespace {

// Compiles small SVG documents and compares the resulting paths, styles, shapes and transformers
// with values worked out by hand. Input meant to be valid goes through a helper that reports a
// failure with the compiler's line and message but still returns the icon, so a test can go on to
// look at an empty one. Curves and gradient matrices are checked by evaluating them at chosen
// points rather than by their raw coefficients. Tests of rejected input call the compiler
// directly, because they need its status, line and message. Two tests also send the icon through
// the message format and back.
Icon
Compile(const std::string& svg)
{
	Icon result;
	SvgError error;
	status_t status = CompileSvg(svg.data(), svg.size(), &result, &error);
	EXPECT_EQ(status, B_OK) << error.line << ": " << error.message;
	return result;
}


std::string
Wrap(const std::string& body)
{
	return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\">\n"
		+ body + "\n</svg>\n";
}


// The point of segment k of a path at parameter t.
Point
PointOn(const Path& path, size_t k, double t)
{
	const Vertex& a = path.vertices[k];
	// The modulo joins the last vertex to the first, so on a closed path of n vertices k = n - 1
	// is the closing segment. On an open path that k would give a segment the path does not have.
	const Vertex& b = path.vertices[(k + 1) % path.vertices.size()];
	double u = 1 - t;
	auto mix = [&](double p0, double p1, double p2, double p3) {
		// The cubic Bezier weights, with a.out and b.in as the two control points. At t = 0.5 they
		// are 1/8, 3/8, 3/8 and 1/8; at t = 0 and t = 1 only the end point counts.
		return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2
			+ t * t * t * p3;
	};
	return Point{(float)mix(a.point.x, a.out.x, b.in.x, b.point.x),
		(float)mix(a.point.y, a.out.y, b.in.y, b.point.y)};
}


// Applies the affine matrix to a point: shx carries y into the new x, shy carries x into the new
// y. The sums are made in double and narrowed to float only for the result.
Point
Map(const Matrix& m, double x, double y)
{
	return Point{(float)(m.sx * x + m.shx * y + m.tx),
		(float)(m.shy * x + m.sy * y + m.ty)};
}


// The tolerance leaves room for float storage and rounded arithmetic. The loop makes both checks a
// single statement, so the macro can stand in an unbraced if. The argument p is evaluated twice
// and must have no side effects.
#define EXPECT_POINT(p, ex, ey) \
	do { \
		EXPECT_NEAR((p).x, (ex), 1e-4); \
		EXPECT_NEAR((p).y, (ey), 1e-4); \
	} while (false)

} // namespace


TEST(SvgCompiler, FillAndStrokeMakeTwoShapesSharingEqualStyles)
{
	Icon icon = Compile(Wrap(
		"<rect id=\"box\" x=\"8\" y=\"8\" width=\"48\" height=\"48\" fill=\"#fff\""
		" stroke=\"black\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n"
		"<circle cx=\"32\" cy=\"32\" r=\"8\" fill=\"black\"/>\n"
		"<path d=\"M10 10 L20 10 L20 20 Z M30 30 h5 v5 z\" fill=\"white\"/>"));

	// Three elements give four shapes, because only the rect has both a fill and a stroke; each
	// paint becomes a shape of its own.
	ASSERT_EQ(icon.shapes.size(), 4u);
	// styles in the order of first use, equal colours shared
	ASSERT_EQ(icon.styles.size(), 2u);
	EXPECT_EQ(icon.styles[0].color, (Color{255, 255, 255, 255}));
	EXPECT_EQ(icon.styles[1].color, (Color{0, 0, 0, 255}));
	// A solid colour has no id to take a name from, so the style gets a placeholder. Shapes and
	// paths of elements without an id get "<shape>" and "<path>" in the same way.
	EXPECT_EQ(icon.styles[0].name, "<style>");

	// the fill, then its stroke on a copy of the geometry
	EXPECT_EQ(icon.shapes[0].styleIndex, 0);
	EXPECT_TRUE(icon.shapes[0].transformers.empty());
	EXPECT_EQ(icon.shapes[0].name, "box");
	EXPECT_EQ(icon.shapes[1].styleIndex, 1);
	ASSERT_EQ(icon.shapes[1].transformers.size(), 1u);
	const Transformer& stroke = icon.shapes[1].transformers[0];
	EXPECT_EQ(stroke.kind, TRANSFORMER_STROKE);
	EXPECT_DOUBLE_EQ(stroke.width, 2);
	EXPECT_EQ(stroke.lineJoin, JOIN_ROUND);
	EXPECT_EQ(stroke.lineCap, CAP_BUTT);
	// The indices differ while the vertices are equal: the stroke refers to its own path entry and
	// not to the one the fill uses.
	EXPECT_NE(icon.shapes[0].pathIndices, icon.shapes[1].pathIndices);
	EXPECT_EQ(icon.paths[icon.shapes[0].pathIndices[0]].vertices,
		icon.paths[icon.shapes[1].pathIndices[0]].vertices);

	EXPECT_EQ(icon.shapes[2].styleIndex, 1);
	EXPECT_EQ(icon.shapes[2].name, "<shape>");
	// one path per subpath
	EXPECT_EQ(icon.shapes[3].pathIndices.size(), 2u);
	// Two paths for the box (fill and stroke), one for the circle and two for the subpaths. Index
	// 2 is therefore the circle's, which has no id.
	EXPECT_EQ(icon.paths.size(), 5u);
	EXPECT_EQ(icon.paths[0].name, "box");
	EXPECT_EQ(icon.paths[2].name, "<path>");

	// Transforms are worked into the vertices, so a shape is left with nothing to apply.
	for (const Shape& shape : icon.shapes)
		EXPECT_TRUE(shape.transformation.IsIdentity());
}


TEST(SvgCompiler, ClosedContoursDropTheRepeatedStartPoint)
{
	Icon icon = Compile(Wrap(
		"<path d=\"M8 8 L56 8 L56 56 L8 56 Z\"/>"
		"<path d=\"M8 8 C 20 0 44 0 56 8 L 8 8 Z\"/>"
		"<polyline points=\"0,0 10,0 10,10\" fill=\"none\" stroke=\"red\"/>"));
	// The first two elements name no paint and get SVG's default black fill without a stroke; the
	// polyline has only a stroke. That makes one path per element.
	ASSERT_EQ(icon.paths.size(), 3u);
	const Path& square = icon.paths[0];
	EXPECT_TRUE(square.closed);
	ASSERT_EQ(square.vertices.size(), 4u);
	// A straight segment has no separate form: both handles simply lie on their vertex.
	for (const Vertex& vertex : square.vertices) {
		EXPECT_EQ(vertex.in, vertex.point);
		EXPECT_EQ(vertex.out, vertex.point);
	}
	const Path& lens = icon.paths[1];
	// The data goes back to (8, 8) with an explicit L before Z. Keeping that point would give
	// three vertices and a closing edge of no length; dropped, the edge from vertex 1 to vertex 0
	// stands for the line.
	ASSERT_EQ(lens.vertices.size(), 2u);
	EXPECT_POINT(lens.vertices[0].out, 20, 0);
	EXPECT_POINT(lens.vertices[1].in, 44, 0);

	// a stroke keeps an open contour open
	const Path& open = icon.paths[2];
	EXPECT_FALSE(open.closed);
	EXPECT_EQ(open.vertices.size(), 3u);
}


TEST(SvgCompiler, PathCommandsAbsoluteAndRelativeAgree)
{
	struct Case {
		const char*	name;
		const char*	absolute;
		// Offsets count from the current point at the start of the command, handles included: from
		// (10, 10), "c10 -10 20 -10 30 0" gives handles (20, 0) and (30, 0) and the end (40, 10).
		// After z the current point is the subpath's start again, so "l-5 -5" leads from (10, 10)
		// to (5, 5) and not from (20, 20) to (15, 15).
		const char*	relative;
	} cases[] = {
		{"lines", "M10 10 L20 10 H30 V20 Z", "m10 10 l10 0 h10 v10 z"},
		{"cubic", "M10 10 C20 0 30 0 40 10 S60 20 50 30",
			"m10 10 c10 -10 20 -10 30 0 s20 10 10 20"},
		{"quadratic", "M10 10 Q20 0 30 10 T50 10",
			"m10 10 q10 -10 20 0 t20 0"},
		{"arc", "M10 30 A20 20 0 0 1 50 30", "m10 30 a20 20 0 0 1 40 0"},
		{"implicit lineto", "M10 10 20 10 20 20", "m10 10 10 0 0 10"},
		{"after close", "M10 10 L20 10 L20 20 Z L5 5", "m10 10 l10 0 l0 10 z l-5 -5"},
		{"compact numbers", "M10-5.5L.5e1,2E1", "m10-5.5-5 25.5"},
	};
	// In the compact case a sign or a second decimal point ends the number before it:
	// "M10-5.5L.5e1,2E1" reads as (10, -5.5) and (5, 20). The relative form reaches the same end
	// by 10 - 5 and -5.5 + 25.5, with an implicit lineto.
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// Painting only a stroke puts each subpath into the icon once; with the default fill as
		// well, every contour would appear twice.
		Icon a = Compile(Wrap(std::string("<path fill=\"none\" stroke=\"red\" d=\"")
			+ c.absolute + "\"/>"));
		Icon b = Compile(Wrap(std::string("<path fill=\"none\" stroke=\"red\" d=\"")
			+ c.relative + "\"/>"));
		ASSERT_EQ(a.paths.size(), b.paths.size());
		ASSERT_FALSE(a.paths.empty());
		for (size_t i = 0; i < a.paths.size(); i++) {
			ASSERT_EQ(a.paths[i].vertices.size(), b.paths[i].vertices.size());
			EXPECT_EQ(a.paths[i].closed, b.paths[i].closed);
			for (size_t k = 0; k < a.paths[i].vertices.size(); k++) {
				const Vertex& va = a.paths[i].vertices[k];
				const Vertex& vb = b.paths[i].vertices[k];
				// Relative coordinates are sums of earlier ones and may differ in the last bits,
				// hence a comparison within a tolerance.
				EXPECT_POINT(va.point, vb.point.x, vb.point.y);
				EXPECT_POINT(va.in, vb.in.x, vb.in.y);
				EXPECT_POINT(va.out, vb.out.x, vb.out.y);
			}
		}
	}
}


TEST(SvgCompiler, SubpathsOfNoLengthDrawNothingWithButtCaps)
{
	Icon icon = Compile(Wrap(
		"<path d=\"M0 0 L9 9 M5 5 z M6 6 L6 6\" fill=\"none\" stroke=\"red\"/>"
		"<path d=\"M0 0 L9 9 M5 5\" fill=\"none\" stroke=\"red\" "
		"stroke-linecap=\"round\"/>"));
	ASSERT_EQ(icon.shapes.size(), 2u);
	// Only the line to (9, 9) is left of three subpaths. "M5 5 z" and "M6 6 L6 6" never leave
	// their start, and a butt cap adds no area to a segment without length.
	EXPECT_EQ(icon.shapes[0].pathIndices.size(), 1u);
	// A trailing moveto with no command after it is dropped even with round caps. "M5 5 z" with
	// the same caps would have to paint a dot, which is an error in the test of unsupported input.
	EXPECT_EQ(icon.shapes[1].pathIndices.size(), 1u);
}


TEST(SvgCompiler, CurvesBecomeExactCubics)
{
	// S reflects the previous handle; T the previous quadratic control point
	Icon icon = Compile(Wrap(
		"<path d=\"M0 0 C10 0 20 10 20 20 S30 40 40 40\"/>"
		"<path d=\"M0 0 Q30 0 30 30 T60 60\"/>"));
	const Path& cubic = icon.paths[0];
	// The previous handle (20, 10) mirrored about the joint (20, 20): 2 * 20 - 20 = 20 and 2 * 20
	// - 10 = 30.
	EXPECT_POINT(cubic.vertices[1].out, 20, 30);
	const Path& quad = icon.paths[1];
	// Q: handles at 2/3 of the way to the control point
	EXPECT_POINT(quad.vertices[0].out, 20, 0);
	// Seen from the end point (30, 30), two thirds of the way to the control point (30, 0) is y =
	// 30 - 20 = 10.
	EXPECT_POINT(quad.vertices[1].in, 30, 10);
	// T: control point (30, 60)
	EXPECT_POINT(quad.vertices[1].out, 30, 50);
	// From the end (60, 60) towards the control point (30, 60): x = 60 - 20 = 40.
	EXPECT_POINT(quad.vertices[2].in, 40, 60);

	// arcs and circles stay on their circle
	Icon arcs = Compile(Wrap(
		"<path d=\"M12 32 A20 20 0 1 1 52 32 A20 20 0 1 1 12 32 Z\"/>"
		"<circle cx=\"32\" cy=\"32\" r=\"20\"/>"
		"<path d=\"M12 32 A200 200 0 0 0 52 32\"/>"));
	// The arc path and the circle element share the centre (32, 32) and the radius 20; the third
	// path lies on another circle and is left out. The step of 0.125 is exact in binary, so t
	// reaches 1 and the joints are sampled too. The tolerance of 0.02 is there because a cubic can
	// only approximate a circular arc.
	for (size_t p = 0; p < 2; p++) {
		const Path& path = arcs.paths[p];
		SCOPED_TRACE(p);
		for (size_t k = 0; k < path.vertices.size(); k++) {
			for (double t = 0; t <= 1; t += 0.125) {
				Point q = PointOn(path, k, t);
				EXPECT_NEAR(std::hypot(q.x - 32, q.y - 32), 20, 0.02);
			}
		}
	}
	// sweep flag 0 from left to right: against the clock on screen, below
	const Path& flat = arcs.paths[2];
	// The y axis points down, so a larger y is lower on screen. With radius 200 over a chord of 40
	// the arc sags by only 200 - sqrt(200² - 20²), about 1 unit, so the sign is what this checks.
	EXPECT_GT(PointOn(flat, 0, 0.5).y, 32);
	// a radius too small is scaled up to a half circle
	Icon small = Compile(Wrap("<path d=\"M12 32 A1 1 0 0 1 52 32\"/>"));
	// The ends are 40 apart, so the radius of 1 grows to 20 and the centre is (32, 32). The end of
	// the segment before the middle vertex is that vertex: with three vertices, 3 / 2 - 1 = 0 and
	// t = 1 gives vertex 1. This needs an odd number of evenly spaced vertices.
	Point top = PointOn(small.paths[0], small.paths[0].vertices.size() / 2 - 1,
		1);
	EXPECT_POINT(top, 32, 12);
}


TEST(SvgCompiler, ShapesElementsMakeTheirOutlines)
{
	Icon icon = Compile(Wrap(
		"<rect x=\"10\" y=\"20\" width=\"30\" height=\"10\" rx=\"4\"/>"
		"<ellipse cx=\"32\" cy=\"32\" rx=\"20\" ry=\"10\"/>"
		"<polygon points=\"0,0 10,0 10,10\"/>"
		"<line x1=\"0\" y1=\"0\" x2=\"64\" y2=\"64\" stroke=\"red\"/>"
		"<rect width=\"0\" height=\"10\"/>"));
	// the line gives only its stroke; the empty rect nothing
	ASSERT_EQ(icon.shapes.size(), 4u);
	const Path& rounded = icon.paths[0];
	// Each rounded corner takes two vertices, one at either end of its curve. The outline starts
	// after the top left corner at x = 10 + 4 and runs to the right, so vertex 2 is on the right
	// edge at y = 20 + 4.
	ASSERT_EQ(rounded.vertices.size(), 8u);
	EXPECT_POINT(rounded.vertices[0].point, 14, 20);
	EXPECT_POINT(rounded.vertices[2].point, 40, 24);
	// ry defaults to rx
	EXPECT_POINT(rounded.vertices[7].point, 10, 24);
	const Path& ellipse = icon.paths[1];
	ASSERT_EQ(ellipse.vertices.size(), 4u);
	// The four vertices are the ends of the axes, and vertex 1 is the lowest point: y = 32 + 10.
	EXPECT_POINT(ellipse.vertices[1].point, 32, 42);
	EXPECT_TRUE(ellipse.vertices[1].connected);
	EXPECT_EQ(icon.paths[2].vertices.size(), 3u);
	EXPECT_TRUE(icon.paths[2].closed);
	EXPECT_FALSE(icon.paths[3].closed);
	// The line comes last and each shape here has one path, so shape 3 and path 3 are both the
	// line. Its single transformer is the stroke.
	EXPECT_EQ(icon.shapes[3].transformers.size(), 1u);
}


TEST(SvgCompiler, TransformsAndViewBoxAreBakedIntoCoordinates)
{
	struct Case {
		const char*	name;
		const char*	svg;
		// The expected place of the path's first vertex. The second point only gives the path some
		// length and is not compared.
		float		x;
		float		y;
	} cases[] = {
		{"translate",
			"<g transform=\"translate(5 6)\"><path d=\"M1 2 L3 4\" stroke=\"red\"/></g>",
			6, 8},
		{"scale one value", "<path transform=\"scale(2)\" d=\"M1 2 L3 4\" stroke=\"red\"/>",
			2, 4},
		{"rotate about a point",
			"<path transform=\"rotate(90 10 10)\" d=\"M20 10 L3 4\" stroke=\"red\"/>",
			10, 20},
		{"matrix", "<path transform=\"matrix(1 0 0 1 3 4)\" d=\"M1 2 L3 4\" stroke=\"red\"/>",
			4, 6},
		{"skewX", "<path transform=\"skewX(45)\" d=\"M0 10 L3 4\" fill=\"red\"/>",
			10, 10},
		{"skewY", "<path transform=\"skewY(45)\" d=\"M10 0 L3 4\" fill=\"red\"/>",
			10, 10},
		{"list applies right to left",
			"<path transform=\"translate(10,0) scale(2)\" d=\"M1 1 L3 4\" stroke=\"red\"/>",
			12, 2},
		{"nested groups",
			"<g transform=\"translate(10)\"><g transform=\"scale(2)\">"
			"<path d=\"M1 1 L3 4\" stroke=\"red\"/></g></g>", 12, 2},
	};
	// Two cases worked through: rotate(90 10 10) turns the offset (10, 0) of the point (20, 10)
	// into (0, 10), giving (10, 20). For "translate(10,0) scale(2)" the point (1, 1) is doubled
	// first and then moved, giving (12, 2); the other order would give (22, 2).
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Icon icon = Compile(Wrap(c.svg));
		ASSERT_FALSE(icon.paths.empty());
		EXPECT_POINT(icon.paths[0].vertices[0].point, c.x, c.y);
	}

	// another viewBox is scaled onto the canvas, centred when not square
	Icon scaled = Compile("<svg viewBox=\"0 0 32 16\">"
		"<path d=\"M0 0 L32 16\" fill=\"none\" stroke=\"red\" stroke-width=\"1\"/></svg>");
	// The larger side decides the scale: 64 / 32 = 2. The height becomes 16 * 2 = 32, and half of
	// the remaining 32 units goes above it, so y runs from 16 to 48. The stroke width is scaled by
	// the same 2.
	EXPECT_POINT(scaled.paths[0].vertices[0].point, 0, 16);
	EXPECT_POINT(scaled.paths[0].vertices[1].point, 64, 48);
	EXPECT_DOUBLE_EQ(scaled.shapes[0].transformers[0].width, 2);

	Icon offset = Compile("<svg viewBox=\"-10 -10 128 128\">"
		"<path d=\"M-10 -10 L118 118\" stroke=\"red\"/></svg>");
	// Here the origin is moved before the scale of 64 / 128: (-10 + 10) * 0.5 = 0 and (118 + 10) *
	// 0.5 = 64.
	EXPECT_POINT(offset.paths[0].vertices[0].point, 0, 0);
	EXPECT_POINT(offset.paths[0].vertices[1].point, 64, 64);

	// rotation keeps a stroke exact
	Icon rotated = Compile(Wrap("<path transform=\"rotate(30) scale(3)\" "
		"d=\"M0 0 L10 0\" fill=\"none\" stroke=\"red\" stroke-width=\"0.5\"/>"));
	// A rotation with a uniform scale stretches all directions alike, so one width is enough: 0.5
	// * 3 = 1.5. A scale that differs by direction, such as scale(2 1), is rejected for a stroked
	// path.
	EXPECT_NEAR(rotated.shapes[0].transformers[0].width, 1.5, 1e-9);
}


TEST(SvgCompiler, PresentationAttributesInheritAndStyleOverrides)
{
	Icon icon = Compile(Wrap(
		"<g fill=\"red\" stroke=\"blue\" stroke-width=\"3\" opacity=\"0.5\">"
		"  <path d=\"M0 0 L10 0 L10 10 Z\" stroke=\"none\"/>"
		"  <path d=\"M0 0 L10 0 L10 10 Z\" style=\"fill: #00ff00; stroke-width:1\" "
		"fill=\"yellow\" fill-opacity=\"0.5\"/>"
		"  <g fill=\"rgb(0, 0, 255)\"><path d=\"M0 0 L10 0 L10 10 Z\" "
		"stroke-linecap=\"round\" stroke-miterlimit=\"10\"/></g>"
		"</g>"
		"<path d=\"M0 0 L10 0 L10 10 Z\" fill=\"rgb(100%, 50%, 0%)\"/>"
		"<path d=\"M0 0 L10 0 L10 10 Z\" display=\"none\"/>"
		"<path d=\"M0 0 L10 0 L10 10 Z\" visibility=\"hidden\"/>"
		"<path d=\"M0 0 L10 0 L10 10 Z\" color=\"#123456\" fill=\"currentColor\"/>"
		"<path d=\"M0 0 L10 0 L10 10 Z\" opacity=\"0.1\" style=\"opacity:0.5\"/>"));
	// The first path gives one shape, the second and third two each for fill and stroke, and the
	// last block three; display none and visibility hidden give none.
	ASSERT_EQ(icon.shapes.size(), 8u);
	auto color = [&](size_t shape) {
		return icon.styles[icon.shapes[shape].styleIndex].color;
	};
	// The group's opacity goes into the alpha of each paint: 0.5 * 255 = 127.5, rounded to 128.
	EXPECT_EQ(color(0), (Color{255, 0, 0, 128}));
	// style declarations beat attributes; opacities multiply
	EXPECT_EQ(color(1), (Color{0, 255, 0, 64}));
	EXPECT_DOUBLE_EQ(icon.shapes[2].transformers[0].width, 1);
	EXPECT_EQ(color(2), (Color{0, 0, 255, 128}));
	EXPECT_EQ(color(3), (Color{0, 0, 255, 128}));
	EXPECT_EQ(color(4), (Color{0, 0, 255, 128}));
	const Transformer& stroke = icon.shapes[4].transformers[0];
	// The width comes from the outer group through the inner one, which sets only the fill. The
	// second path's own width of 1 does not leak into this one.
	EXPECT_DOUBLE_EQ(stroke.width, 3);
	EXPECT_EQ(stroke.lineCap, CAP_ROUND);
	EXPECT_DOUBLE_EQ(stroke.miterLimit, 10);
	// SVG's miter turns into a bevel past the limit
	EXPECT_EQ(stroke.lineJoin, JOIN_MITER_REVERT);
	EXPECT_EQ(color(5), (Color{255, 128, 0, 255}));
	// The keyword currentColor takes the value of the element's color attribute.
	EXPECT_EQ(color(6), (Color{0x12, 0x34, 0x56, 255}));
	// the declaration replaces the attribute rather than adding to it
	EXPECT_EQ(color(7), (Color{0, 0, 0, 128}));
}


TEST(SvgCompiler, EditorMarkupHasNoEffect)
{
	Icon icon = Compile(
		"<?xml version=\"1.0\"?>\n"
		"<svg xmlns=\"http://www.w3.org/2000/svg\" "
		"xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\" "
		"xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
		"width=\"64\" height=\"64\" inkscape:version=\"1.2\">\n"
		"<title>t</title><desc>d</desc><metadata><x/></metadata>\n"
		"<sodipodi:namedview id=\"nv\" pagecolor=\"#ffffff\"/>\n"
		"<g inkscape:label=\"Layer 1\" inkscape:groupmode=\"layer\">\n"
		"<path sodipodi:nodetypes=\"ccc\" d=\"M0 0 L10 0 L10 10 Z\" "
		"style=\"fill:#ff0000;fill-rule:nonzero;stroke:none;font-size:12px\"/>"
		"</g></svg>");
	// The unknown <x/> passes only because it is inside metadata; an unknown element among the
	// drawing's own is an error. The style may also carry font-size, which has no use here, and
	// the nonzero fill rule, while evenodd is rejected.
	EXPECT_EQ(icon.shapes.size(), 1u);
	EXPECT_EQ(icon.paths.size(), 1u);
}


TEST(SvgCompiler, LinearGradientMapsTheFormatSpaceOntoTheVector)
{
	Icon icon = Compile(Wrap(
		"<defs><linearGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" "
		"x1=\"10\" y1=\"20\" x2=\"50\" y2=\"40\">"
		"<stop offset=\"0\" stop-color=\"#ff0000\"/>"
		"<stop offset=\"1\" style=\"stop-color:#0000ff;stop-opacity:0.5\"/>"
		"</linearGradient></defs>"
		"<rect width=\"64\" height=\"64\" fill=\"url(#g)\"/>"
		"<rect width=\"64\" height=\"32\" fill=\"url(#g)\"/>"));
	// one gradient, one user space: one shared style
	ASSERT_EQ(icon.styles.size(), 1u);
	const Style& style = icon.styles[0];
	ASSERT_TRUE(style.hasGradient);
	EXPECT_EQ(style.name, "g");
	const Gradient& gradient = style.gradient;
	EXPECT_EQ(gradient.kind, GRADIENT_LINEAR);
	EXPECT_EQ(gradient.interpolation, INTERPOLATION_LINEAR);
	EXPECT_TRUE(gradient.inheritTransformation);
	// A linear gradient of the icon runs from x = -64 to x = 64 in its own space. The matrix must
	// take these two ends to (x1, y1) and (x2, y2), which puts the origin at their midpoint (30,
	// 30).
	EXPECT_POINT(Map(gradient.matrix, -64, 0), 10, 20);
	EXPECT_POINT(Map(gradient.matrix, 64, 0), 50, 40);
	// the gradient space's y axis stays perpendicular to the vector
	Point up = Map(gradient.matrix, 0, 64);
	// The dot product of the mapped axis, taken from the midpoint (30, 30), with the vector (40,
	// 20) is zero when the two are perpendicular. The products enlarge rounding errors, hence the
	// wider tolerance.
	EXPECT_NEAR((up.x - 30) * 40 + (up.y - 30) * 20, 0, 1e-3);
	ASSERT_EQ(gradient.stops.size(), 2u);
	EXPECT_EQ(gradient.stops[1].color, (Color{0, 0, 255, 128}));
}


TEST(SvgCompiler, GradientUnitsTransformsAndHrefInheritance)
{
	Icon icon = Compile(Wrap(
		"<linearGradient id=\"ramp\">"
		"<stop offset=\"-1\" stop-color=\"black\"/>"
		"<stop offset=\"60%\" stop-color=\"white\"/>"
		"<stop offset=\"0.3\" stop-color=\"red\"/>"
		"<stop offset=\"2\" stop-color=\"blue\"/>"
		"</linearGradient>"
		"<linearGradient id=\"box\" xlink:href=\"#ramp\" x1=\"0\" y1=\"0\" "
		"x2=\"0\" y2=\"1\"/>"
		"<linearGradient id=\"turned\" href=\"#box\" "
		"gradientTransform=\"rotate(90, 0.5, 0.5)\"/>"
		"<radialGradient id=\"round\" href=\"#ramp\" cx=\"20\" cy=\"30\" r=\"10\" "
		"gradientUnits=\"userSpaceOnUse\"/>"
		"<rect x=\"10\" y=\"20\" width=\"40\" height=\"20\" fill=\"url(#box)\"/>"
		"<rect x=\"10\" y=\"20\" width=\"40\" height=\"20\" fill=\"url(#turned)\"/>"
		"<g transform=\"translate(1 2)\"><rect width=\"1\" height=\"1\" "
		"fill=\"url(#round)\" fill-opacity=\"0.5\"/></g>"));
	ASSERT_EQ(icon.styles.size(), 3u);

	// stops from the referenced gradient, clamped and never decreasing
	const std::vector<ColorStop>& stops = icon.styles[0].gradient.stops;
	// The offsets -1, 60%, 0.3 and 2 become 0, 0.6, 0.6 and 1: the ends are clamped to the range 0
	// to 1, and 0.3 is raised to the offset before it.
	ASSERT_EQ(stops.size(), 4u);
	EXPECT_FLOAT_EQ(stops[0].offset, 0);
	EXPECT_FLOAT_EQ(stops[1].offset, 0.6f);
	EXPECT_FLOAT_EQ(stops[2].offset, 0.6f);
	EXPECT_FLOAT_EQ(stops[3].offset, 1);

	// objectBoundingBox: the vector runs down the box's height
	const Matrix& box = icon.styles[0].gradient.matrix;
	// The box starts at (10, 20) and is 40 by 20, so the vector from (0, 0) to (0, 1) in box space
	// becomes (10, 20) to (10, 40).
	EXPECT_POINT(Map(box, -64, 0), 10, 20);
	EXPECT_POINT(Map(box, 64, 0), 10, 40);
	// perpendicular in box space, so along the box's width in user space
	EXPECT_POINT(Map(box, 0, 64), 10 - 20, 30);

	// gradientTransform acts in box space
	const Matrix& turned = icon.styles[1].gradient.matrix;
	// The coordinates come from "box" through href. The turn about (0.5, 0.5) takes (0, 0) to (1,
	// 0) and (0, 1) to (0, 0); only then does the box scale them, to (50, 20) and (10, 20).
	EXPECT_POINT(Map(turned, -64, 0), 50, 20);
	EXPECT_POINT(Map(turned, 64, 0), 10, 20);

	// radial: radius 64 onto the circle, then the element's transform
	const Style& round = icon.styles[2];
	EXPECT_EQ(round.gradient.kind, GRADIENT_CIRCULAR);
	// The centre (20, 30) is moved by the group's translate(1 2) to (21, 32), and gradient x = 64
	// lands one radius of 10 to the right of it.
	EXPECT_POINT(Map(round.gradient.matrix, 0, 0), 21, 32);
	EXPECT_POINT(Map(round.gradient.matrix, 64, 0), 31, 32);
	// A gradient style has no separate opacity here: fill-opacity is multiplied into the stops,
	// 255 * 0.5 rounded to 128.
	EXPECT_EQ(round.gradient.stops[0].color.alpha, 128);
}


TEST(SvgCompiler, DegenerateGradientsPaintAsSVGSays)
{
	Icon icon = Compile(Wrap(
		"<linearGradient id=\"none\"/>"
		"<linearGradient id=\"one\"><stop stop-color=\"red\"/></linearGradient>"
		"<linearGradient id=\"flat\" x1=\"0.5\" x2=\"0.5\">"
		"<stop stop-color=\"red\"/><stop offset=\"1\" stop-color=\"lime\"/>"
		"</linearGradient>"
		"<rect width=\"10\" height=\"10\" fill=\"url(#none)\"/>"
		"<rect width=\"10\" height=\"10\" fill=\"url(#one)\"/>"
		"<rect width=\"10\" height=\"10\" fill=\"url(#flat)\"/>"
		"<line x2=\"10\" stroke=\"url(#flat)\"/>"
		"<rect width=\"10\" height=\"10\" fill=\"url(#missing) blue\"/>"));
	// no stops: nothing; one stop or a zero vector: a solid colour; a
	// bounding box of no height: nothing; a missing one: the fallback
	ASSERT_EQ(icon.shapes.size(), 3u);
	EXPECT_FALSE(icon.styles[icon.shapes[0].styleIndex].hasGradient);
	EXPECT_EQ(icon.styles[icon.shapes[0].styleIndex].color,
		(Color{255, 0, 0, 255}));
	// Both ends of "flat" are at x = 0.5 with y left at its default of 0, so the vector has no
	// length and the last stop, lime, fills the whole shape.
	EXPECT_EQ(icon.styles[icon.shapes[1].styleIndex].color,
		(Color{0, 255, 0, 255}));
	// The fallback after url() is what makes a missing gradient acceptable; without one, the same
	// reference is an error.
	EXPECT_EQ(icon.styles[icon.shapes[2].styleIndex].color,
		(Color{0, 0, 255, 255}));
}


TEST(SvgCompiler, DocumentRoundTripKeepsEveryElementKind)
{
	Icon icon = Compile(Wrap(
		"<radialGradient id=\"shine\" cx=\"0.4\" cy=\"0.4\" r=\"0.6\">"
		"<stop offset=\"0\" stop-color=\"#ebffd9\"/>"
		"<stop offset=\"1\" stop-color=\"#3f5e00\" stop-opacity=\"0.8\"/>"
		"</radialGradient>"
		"<g transform=\"translate(2 2) rotate(10)\">"
		"<path id=\"arrow\" d=\"M5 5 h10 v10 Q20 20 25 10 T40 10 "
		"C45 15 50 20 55 10 S60 0 50 0 A5 5 0 0 1 40 0 z\" fill=\"url(#shine)\" "
		"stroke=\"#000\" stroke-width=\"1.5\" stroke-linecap=\"square\"/>"
		"<rect x=\"1\" y=\"2\" width=\"20\" height=\"10\" rx=\"2\" ry=\"3\"/>"
		"<circle cx=\"32\" cy=\"32\" r=\"5\" fill=\"white\"/>"
		"<ellipse cx=\"32\" cy=\"32\" rx=\"5\" ry=\"2\"/>"
		"<line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\" stroke=\"white\" "
		"stroke-linejoin=\"bevel\"/>"
		"<polyline points=\"1,1 5,1 5,5\" fill=\"none\" stroke=\"red\"/>"
		"<polygon points=\"1,1 5,1 5,5\" fill=\"red\"/>"
		"</g>"));

	std::vector<uint8> bytes;
	// The input mixes element kinds, paints, caps and joins so that one document exercises many
	// fields of the format at once.
	ASSERT_EQ(WriteMessageIcon(icon, &bytes), B_OK);
	Icon back;
	ASSERT_EQ(ReadMessageIcon(bytes.data(), bytes.size(), &back), B_OK);

	ASSERT_EQ(back.paths.size(), icon.paths.size());
	for (size_t i = 0; i < icon.paths.size(); i++) {
		EXPECT_EQ(back.paths[i].name, icon.paths[i].name);
		EXPECT_EQ(back.paths[i].closed, icon.paths[i].closed);
		// Vertices are compared exactly and not within a tolerance, so the format has to keep
		// coordinates without rounding.
		EXPECT_EQ(back.paths[i].vertices, icon.paths[i].vertices) << i;
	}
	ASSERT_EQ(back.styles.size(), icon.styles.size());
	for (size_t i = 0; i < icon.styles.size(); i++) {
		const Style& a = icon.styles[i];
		const Style& b = back.styles[i];
		EXPECT_EQ(b.name, a.name);
		EXPECT_EQ(b.color, a.color);
		ASSERT_EQ(b.hasGradient, a.hasGradient);
		// The gradient is compared only where the flag says there is one; the flags must agree
		// first, or the test stops.
		if (a.hasGradient) {
			EXPECT_EQ(b.gradient.kind, a.gradient.kind);
			EXPECT_EQ(b.gradient.interpolation, a.gradient.interpolation);
			EXPECT_EQ(b.gradient.matrix, a.gradient.matrix);
			EXPECT_EQ(b.gradient.stops, a.gradient.stops);
		}
	}
	ASSERT_EQ(back.shapes.size(), icon.shapes.size());
	for (size_t i = 0; i < icon.shapes.size(); i++) {
		const Shape& a = icon.shapes[i];
		const Shape& b = back.shapes[i];
		EXPECT_EQ(b.name, a.name);
		EXPECT_EQ(b.styleIndex, a.styleIndex);
		EXPECT_EQ(b.pathIndices, a.pathIndices);
		ASSERT_EQ(b.transformers.size(), a.transformers.size());
		for (size_t k = 0; k < a.transformers.size(); k++) {
			EXPECT_EQ(b.transformers[k].kind, a.transformers[k].kind);
			EXPECT_EQ(b.transformers[k].width, a.transformers[k].width);
			EXPECT_EQ(b.transformers[k].lineCap, a.transformers[k].lineCap);
			EXPECT_EQ(b.transformers[k].lineJoin, a.transformers[k].lineJoin);
			EXPECT_EQ(b.transformers[k].miterLimit,
				a.transformers[k].miterLimit);
		}
	}
	// The arrow gives a fill and a stroke, the six other elements one shape each. The count guards
	// against an element being lost before the round trip, which the comparisons above would not
	// notice.
	EXPECT_EQ(icon.shapes.size(), 8u);
}


TEST(SvgCompiler, UnsupportedOrMalformedInputIsAnErrorWithItsLine)
{
	struct Case {
		const char*	name;
		const char*	body;		// line 2 of the document onwards, or all of it
		int32		line;
		// A part of the expected message. It names the feature at fault and leaves the rest of the
		// wording free.
		const char*	message;
	} cases[] = {
		{"radial focus off the centre",
			"<radialGradient id=\"g\" fx=\"0.2\"><stop/><stop offset=\"1\"/>"
			"</radialGradient>\n<rect width=\"9\" height=\"9\" fill=\"url(#g)\"/>",
			2, "focus"},
		{"reflect spread",
			"<defs>\n<linearGradient id=\"g\" spreadMethod=\"reflect\"><stop/>"
			"<stop offset=\"1\"/></linearGradient></defs>\n"
			"<rect width=\"9\" height=\"9\" fill=\"url(#g)\"/>",
			3, "spreadMethod"},
		{"repeat spread inherited through href",
			"<linearGradient id=\"a\" spreadMethod=\"repeat\"/>\n"
			"<linearGradient id=\"g\" href=\"#a\"><stop/><stop offset=\"1\"/>"
			"</linearGradient>\n<rect width=\"9\" height=\"9\" fill=\"url(#g)\"/>",
			2, "spreadMethod"},
		{"gradient in linear RGB",
			"<linearGradient id=\"g\" color-interpolation=\"linearRGB\"><stop/>"
			"<stop offset=\"1\"/></linearGradient>\n"
			"<rect width=\"9\" height=\"9\" fill=\"url(#g)\"/>", 2, "linearRGB"},
		{"filter", "\n<rect width=\"9\" height=\"9\" filter=\"url(#f)\"/>", 3,
			"filter"},
		{"mask in style", "<rect width=\"9\" height=\"9\" style=\"mask:url(#m)\"/>",
			2, "mask"},
		{"clip path", "<g clip-path=\"url(#c)\"><rect width=\"9\"/></g>", 2,
			"clip-path"},
		{"text", "<text x=\"1\" y=\"1\">hi</text>", 2, "<text>"},
		{"image", "<image href=\"a.png\"/>", 2, "<image>"},
		{"use", "<use href=\"#a\"/>", 2, "<use>"},
		{"pattern", "<defs>\n<pattern id=\"p\"/></defs>\n"
			"<rect width=\"9\" height=\"9\" fill=\"url(#p)\"/>", 4, "<pattern>"},
		{"style sheet", "<style>rect { fill: red }</style>", 2, "<style>"},
		{"dashes", "<path d=\"M0 0 L9 9\" stroke=\"red\" stroke-dasharray=\"2 1\"/>",
			2, "dash"},
		{"even-odd fill", "<path d=\"M0 0 L9 9 L0 9 Z\" fill-rule=\"evenodd\"/>",
			2, "fill-rule"},
		{"unit em", "<rect width=\"2em\" height=\"9\"/>", 2, "unit \"em\""},
		{"unit mm in stroke width",
			"<path d=\"M0 0 L9 9\" stroke=\"red\" stroke-width=\"1mm\"/>", 2,
			"unit \"mm\""},
		{"non-uniform scale of a stroke",
			"<g transform=\"scale(2 1)\">\n<path d=\"M0 0 L9 9\" stroke=\"red\"/></g>",
			3, "non-uniform"},
		{"skewed stroke",
			"<path transform=\"skewX(30)\" d=\"M0 0 L9 9\" stroke=\"red\"/>", 2,
			"non-uniform"},
		{"dot of a round cap", "<path d=\"M0 0 L9 9 M5 5 z\" stroke=\"red\" "
			"stroke-linecap=\"round\"/>", 2, "dot"},
		{"zero-length line with square caps", "<line x1=\"3\" y1=\"3\" "
			"x2=\"3\" y2=\"3\" stroke=\"red\" stroke-linecap=\"square\"/>", 2,
			"dot"},
		{"bad path data", "<path d=\"M0 0 L9\"/>", 2, "path data"},
		{"path without moveto", "<path d=\"L9 9\"/>", 2, "moveto"},
		{"bad arc flag", "<path d=\"M0 0 A5 5 0 2 1 9 9\"/>", 2, "arc flag"},
		{"odd points", "<polygon points=\"0,0 9,9 4\"/>", 2, "odd"},
		{"bad colour", "<rect width=\"9\" height=\"9\" fill=\"#12345\"/>", 2,
			"colour"},
		{"unknown colour name", "<rect width=\"9\" height=\"9\" fill=\"blurple\"/>",
			2, "colour"},
		{"missing gradient", "<rect width=\"9\" height=\"9\" fill=\"url(#nope)\"/>",
			2, "nope"},
		{"circular href",
			"<linearGradient id=\"a\" href=\"#b\"/>\n"
			"<linearGradient id=\"b\" href=\"#a\"/>\n"
			"<rect width=\"9\" height=\"9\" fill=\"url(#a)\"/>", 2, "circular"},
		{"bad transform", "<g transform=\"rotate(1, 2)\"><rect/></g>", 2,
			"arguments"},
		{"unknown transform", "<g transform=\"shear(1)\"><rect/></g>", 2,
			"transform"},
		{"negative size", "<rect width=\"-1\" height=\"9\"/>", 2, "negative"},
		{"unknown element", "<blob/>", 2, "unknown element"},
		{"nested svg", "<g><svg/></g>", 2, "<svg>"},
		{"malformed XML", "<g>\n<rect></g>", 3, "malformed XML"},
		{"infinite number", "<rect width=\"1e999\" height=\"9\"/>", 2, "width"},
		{"transform on the root", "<svg transform=\"scale(2)\">\n</svg>", 1,
			"root"},
		{"empty viewBox", "<svg viewBox=\"0 0 0 64\">\n</svg>", 1, "viewBox"},
		{"aspect ratio slice",
			"<svg viewBox=\"0 0 64 32\" preserveAspectRatio=\"xMinYMin slice\">"
			"</svg>", 1, "preserveAspectRatio"},
		{"gradient out of range",
			"<linearGradient id=\"g\" gradientTransform=\"scale(1e300)\">\n"
			"<stop/><stop offset=\"1\"/></linearGradient>"
			"<rect width=\"9\" height=\"9\" fill=\"url(#g)\"/>", 2, "range"},
		{"stroke miter limit below one",
			"<path d=\"M0 0 L9 9\" stroke=\"red\" stroke-miterlimit=\"0.5\"/>", 2,
			"miterlimit"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::string svg = strncmp(c.body, "<svg", 4) == 0 ? c.body : Wrap(c.body);
		Icon icon;
		// One empty path serves as a marker: if a failing compile cleared or partly filled the
		// output, the count at the end of the loop would change.
		icon.paths.resize(1);
		SvgError error;
		EXPECT_EQ(CompileSvg(svg.data(), svg.size(), &icon, &error), B_BAD_DATA);
		// The line is not always that of the element being painted: a bad spreadMethod is reported
		// at the gradient that declares it, even when another gradient inherits it. A fill that
		// refers to a pattern is reported at the rect that uses it.
		EXPECT_EQ(error.line, c.line);
		EXPECT_NE(error.message.find(c.message), std::string::npos)
			<< error.message;
		// the output stays as it was
		EXPECT_EQ(icon.paths.size(), 1u);
	}

	Icon icon;
	SvgError error;
	// Well-formed XML with another root element must be told apart from a broken document, so the
	// message has to name <svg>.
	std::string notSvg = "<html/>";
	EXPECT_EQ(CompileSvg(notSvg.data(), notSvg.size(), &icon, &error),
		B_BAD_DATA);
	EXPECT_NE(error.message.find("<svg>"), std::string::npos);
	EXPECT_EQ(CompileSvg("", 0, &icon, &error), B_BAD_DATA);
}


// The visibility range of data-min-scale and data-max-scale goes to every
// shape of its element and survives the document; a range the model cannot
// hold is an error on its line.
TEST(SvgCompiler, ScaleAttributesGiveTheShapesAVisibilityRange)
{
	Icon icon = Compile(Wrap(
		"<path d=\"M8 8 L56 8 L56 56 Z\" fill=\"white\" stroke=\"black\""
		" data-min-scale=\"0.3\"/>\n"
		"<rect width=\"9\" height=\"9\" data-max-scale=\"0.26\"/>\n"
		"<rect width=\"9\" height=\"9\"/>"));
	// The path gives two shapes, fill and stroke, and the two rects one each.
	ASSERT_EQ(icon.shapes.size(), 4u);
	for (size_t i : {0, 1}) {
		// A limit that is not given takes the end of the full range, 0 to 4: the path sets only
		// the minimum, the first rect only the maximum, and the last rect neither.
		EXPECT_FLOAT_EQ(icon.shapes[i].minVisibilityScale, 0.3f);
		EXPECT_FLOAT_EQ(icon.shapes[i].maxVisibilityScale, 4.0f);
	}
	EXPECT_FLOAT_EQ(icon.shapes[2].minVisibilityScale, 0.0f);
	EXPECT_FLOAT_EQ(icon.shapes[2].maxVisibilityScale, 0.26f);
	EXPECT_FLOAT_EQ(icon.shapes[3].minVisibilityScale, 0.0f);
	EXPECT_FLOAT_EQ(icon.shapes[3].maxVisibilityScale, 4.0f);

	std::vector<uint8> document;
	ASSERT_EQ(WriteMessageIcon(icon, &document), B_OK);
	Icon back;
	ASSERT_EQ(ReadMessageIcon(document.data(), document.size(), &back), B_OK);
	EXPECT_FLOAT_EQ(back.shapes[0].minVisibilityScale, 0.3f);
	EXPECT_FLOAT_EQ(back.shapes[2].maxVisibilityScale, 0.26f);

	// In order: below 0, above 4, not a number, a number with text after it, and a minimum greater
	// than the maximum, where each value alone would be valid.
	const char* const bad[] = {
		"data-min-scale=\"-0.1\"", "data-max-scale=\"4.5\"",
		"data-min-scale=\"half\"", "data-min-scale=\"0.5x\"",
		"data-min-scale=\"0.6\" data-max-scale=\"0.5\"",
	};
	for (const char* attributes : bad) {
		SCOPED_TRACE(attributes);
		std::string svg = Wrap(std::string("\n<rect width=\"9\" height=\"9\" ")
			+ attributes + "/>");
		SvgError error;
		EXPECT_EQ(CompileSvg(svg.data(), svg.size(), &icon, &error), B_BAD_DATA);
		EXPECT_EQ(error.line, 3);
		EXPECT_NE(error.message.find("scale"), std::string::npos)
			<< error.message;
	}
}
