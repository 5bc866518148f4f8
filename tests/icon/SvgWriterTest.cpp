// The SVG writer: what it writes compiles back to the same icon, it is
// well-formed for every fixture, and it names what SVG cannot say.

#include "icon/FlatFormat.h"
#include "icon/MessageFormat.h"
#include "icon/SvgCompiler.h"
#include "icon/SvgWriter.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>

using namespace icon;

namespace {

// Both the round-trip test and the last part of NamesWhatSvgCannotSay use this drawing, so it may
// only hold things the writer can put into SVG without a warning. Within that limit it mixes what
// is easily lost on the way: a transformed gradient, a translucent stop, opacity over a gradient
// fill, a shape with both fill and stroke, an open path, and one path element with two subpaths.
const char* const kDrawing =
	"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\">"
	"<linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0.3\" y2=\"1\" "
	"gradientTransform=\"rotate(10)\"><stop offset=\"0\" stop-color=\"#ebffd9\"/>"
	"<stop offset=\"0.4\" stop-color=\"#79cd19\" stop-opacity=\"0.25\"/>"
	"<stop offset=\"1\" stop-color=\"#3f5e00\"/></linearGradient>"
	"<radialGradient id=\"sun\" cx=\"0.4\" cy=\"0.4\" r=\"0.6\">"
	"<stop offset=\"0\" stop-color=\"#fff\"/><stop offset=\"1\" stop-color=\"#ef8729\"/>"
	"</radialGradient>"
	"<rect id=\"ground\" x=\"2\" y=\"30\" width=\"60\" height=\"30\" rx=\"3\" "
	"fill=\"url(#sky)\" stroke=\"#000\" stroke-width=\"2.5\" "
	"stroke-linejoin=\"round\"/>"
	"<circle id=\"disc\" cx=\"40\" cy=\"20\" r=\"12\" fill=\"url(#sun)\" "
	"opacity=\"0.75\"/>"
	"<polyline id=\"ray\" points=\"4,4 20,10 12,24\" fill=\"#123456\" "
	"stroke=\"#fff\" stroke-linecap=\"round\" stroke-linejoin=\"bevel\" "
	"stroke-miterlimit=\"8\"/>"
	"<path d=\"M10 50 C20 40 30 60 40 50 M44 44 l6 0 0 6 z\" fill=\"none\" "
	"stroke=\"red\" stroke-width=\"0.75\" stroke-linejoin=\"miter-clip\"/>"
	"</svg>";


// Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function
// that returns an Icon. A compile error is therefore recorded with its line and the whole text,
// and the caller goes on with whatever is in the result.
Icon
CompileText(const std::string& svg)
{
	Icon result;
	SvgError error;
	EXPECT_EQ(CompileSvg(svg.data(), svg.size(), &result, &error), B_OK)
		<< error.line << ": " << error.message << "\n" << svg;
	return result;
}


// A file that cannot be opened gives an empty vector and no failure here, so callers have to check
// what they make of the bytes.
std::vector<uint8>
ReadFixture(const std::string& name)
{
	std::ifstream file(std::string(TOLM_FIXTURES) + "/" + name,
		std::ios::binary);
	return std::vector<uint8>((std::istreambuf_iterator<char>(file)),
		std::istreambuf_iterator<char>());
}


// Coordinates have been through decimal text, so they are compared with a tolerance rather than
// bit for bit.
void
ExpectNear(const Point& a, const Point& b)
{
	EXPECT_NEAR(a.x, b.x, 1e-4);
	EXPECT_NEAR(a.y, b.y, 1e-4);
}

} // namespace


// Compares two compiled icons, not two texts, so the writer is free to phrase the SVG differently
// from kDrawing. A mistake the compiler makes the same way in both passes does not show here; the
// comparison with librsvg is what covers that.
TEST(SvgWriter, WrittenSvgCompilesBackToTheSameIcon)
{
	Icon icon = CompileText(kDrawing);
	std::string svg;
	ASSERT_EQ(WriteSvg(icon, &svg), B_OK);
	Icon back = CompileText(svg);

	// The sizes are asserted, here and for the lists below, because the loops index both icons by
	// the same number and would read past the end of a shorter one.
	ASSERT_EQ(back.paths.size(), icon.paths.size());
	for (size_t i = 0; i < icon.paths.size(); i++) {
		SCOPED_TRACE(i);
		const Path& a = icon.paths[i];
		const Path& b = back.paths[i];
		EXPECT_EQ(b.name, a.name);
		EXPECT_EQ(b.closed, a.closed);
		ASSERT_EQ(b.vertices.size(), a.vertices.size());
		for (size_t k = 0; k < a.vertices.size(); k++) {
			ExpectNear(b.vertices[k].point, a.vertices[k].point);
			// The control points count as much as the point itself: with only the points compared,
			// a curve written as a straight line would pass.
			ExpectNear(b.vertices[k].in, a.vertices[k].in);
			ExpectNear(b.vertices[k].out, a.vertices[k].out);
		}
	}
	ASSERT_EQ(back.styles.size(), icon.styles.size());
	for (size_t i = 0; i < icon.styles.size(); i++) {
		SCOPED_TRACE(i);
		const Style& a = icon.styles[i];
		const Style& b = back.styles[i];
		EXPECT_EQ(b.name, a.name);
		ASSERT_EQ(b.hasGradient, a.hasGradient);
		// A solid style has just its colour to compare; the gradient fields matter only when
		// hasGradient is set.
		if (!a.hasGradient) {
			EXPECT_EQ(b.color, a.color);
			continue;
		}
		EXPECT_EQ(b.gradient.kind, a.gradient.kind);
		EXPECT_EQ(b.gradient.stops, a.gradient.stops);
		const Matrix& m = a.gradient.matrix;
		const Matrix& n = b.gradient.matrix;
		// Listed in the order of SVG's matrix(a b c d e f), so the index printed on failure names
		// the element: 1 is shy, 4 is tx.
		const double a6[] = {m.sx, m.shy, m.shx, m.sy, m.tx, m.ty};
		const double b6[] = {n.sx, n.shy, n.shx, n.sy, n.tx, n.ty};
		for (int k = 0; k < 6; k++)
			EXPECT_NEAR(b6[k], a6[k], 1e-9) << k;
	}
	ASSERT_EQ(back.shapes.size(), icon.shapes.size());
	for (size_t i = 0; i < icon.shapes.size(); i++) {
		SCOPED_TRACE(i);
		const Shape& a = icon.shapes[i];
		const Shape& b = back.shapes[i];
		EXPECT_EQ(b.name, a.name);
		EXPECT_EQ(b.styleIndex, a.styleIndex);
		// Indices can be compared directly because the paths and styles were already found to be
		// equal in number and order.
		EXPECT_EQ(b.pathIndices, a.pathIndices);
		ASSERT_EQ(b.transformers.size(), a.transformers.size());
		for (size_t k = 0; k < a.transformers.size(); k++) {
			EXPECT_NEAR(b.transformers[k].width, a.transformers[k].width, 1e-9);
			EXPECT_EQ(b.transformers[k].lineCap, a.transformers[k].lineCap);
			EXPECT_EQ(b.transformers[k].lineJoin, a.transformers[k].lineJoin);
			EXPECT_EQ(b.transformers[k].miterLimit,
				a.transformers[k].miterLimit);
		}
	}
}


TEST(SvgWriter, EveryFixtureGivesWellFormedSvg)
{
	DIR* directory = opendir(TOLM_FIXTURES);
	ASSERT_NE(directory, nullptr);
	int count = 0;
	while (dirent* entry = readdir(directory)) {
		std::string name = entry->d_name;
		// The size test comes first because substr() with a start that wrapped below zero would
		// throw on short names such as ".". For "a.iom" the size is 5 and substr(1) gives ".iom".
		bool document = name.size() > 4 && name.substr(name.size() - 4) == ".iom";
		bool flat = name.size() > 5 && name.substr(name.size() - 5) == ".hvif";
		if (!document && !flat)
			continue;
		SCOPED_TRACE(name);
		std::vector<uint8> data = ReadFixture(name);
		Icon icon;
		ASSERT_EQ(document ? ReadMessageIcon(data.data(), data.size(), &icon)
			: ReadFlatIcon(data.data(), data.size(), &icon), B_OK);
		std::string svg;
		std::vector<std::string> warnings;
		ASSERT_EQ(WriteSvg(icon, &svg, &warnings), B_OK);

		pugi::xml_document parsed;
		pugi::xml_parse_result result = parsed.load_string(svg.c_str());
		ASSERT_TRUE(result) << result.description();
		pugi::xml_node root = parsed.document_element();
		EXPECT_STREQ(root.name(), "svg");
		EXPECT_STREQ(root.attribute("viewBox").value(), "0 0 64 64");
		// every url() names a gradient that is there
		for (pugi::xpath_node node : parsed.select_nodes("//*[@fill or @stroke]")) {
			for (const char* attribute : {"fill", "stroke"}) {
				// pugixml gives an empty string for an attribute that is missing, so an element
				// with only one of the two passes through the other round harmlessly.
				std::string value = node.node().attribute(attribute).value();
				if (value.compare(0, 5, "url(#") != 0)
					continue;
				// Drops the five characters of "url(#" and the closing bracket: "url(#g1)" has 8
				// characters, so 2 are taken from position 5, giving "g1".
				std::string id = value.substr(5, value.size() - 6);
				EXPECT_TRUE(parsed.find_node([&](pugi::xml_node n) {
					return id == n.attribute("id").value();
				})) << id;
			}
		}
		// it also compiles: the writer stays inside the compiler's subset
		CompileText(svg);
		count++;
	}
	closedir(directory);
	// Without a lower bound the test would pass when the directory holds no fixtures at all, since
	// the loop would then check nothing.
	EXPECT_GT(count, 30);
}


TEST(SvgWriter, NamesWhatSvgCannotSay)
{
	struct Case {
		const char*	name;
		const char*	fixture;
		// A fragment to be found in one of the warnings. The fixture may cause others as well,
		// which is why the size range can be looked for in the same icon as the hidden shape.
		const char*	warning;
	} cases[] = {
		{"conic gradient", "App_Beacon.iom", "no conic gradient"},
		{"diamond gradient", "Mail_Signature.iom", "no diamond gradient"},
		{"contour", "Action_GoBack.iom", "contour"},
		{"perspective", "File_Diagram.iom", "perspective"},
		{"hidden at 64 pixels", "HaikuDepot_Native.iom", "not drawn at 64"},
		{"size range", "HaikuDepot_Native.iom",
			"shapes 0, 3 drawn at 64 pixels but not at every size"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<uint8> data = ReadFixture(c.fixture);
		Icon icon;
		ASSERT_EQ(ReadMessageIcon(data.data(), data.size(), &icon), B_OK);
		std::string svg;
		std::vector<std::string> warnings;
		ASSERT_EQ(WriteSvg(icon, &svg, &warnings), B_OK);
		bool found = false;
		for (const std::string& warning : warnings)
			found = found || warning.find(c.warning) != std::string::npos;
		EXPECT_TRUE(found);
		// the same notes, one a line, in a comment before the drawing
		pugi::xml_document document;
		ASSERT_TRUE(document.load_string(svg.c_str(),
			pugi::parse_default | pugi::parse_comments));
		// Whitespace between tags is dropped by pugixml's default parsing, so the first child is
		// the comment itself and not a line break before it. Comments are dropped by default too,
		// hence the extra flag above.
		pugi::xml_node comment = document.document_element().first_child();
		ASSERT_EQ(comment.type(), pugi::node_comment);
		// The comment must hold the warnings in the order WriteSvg() returned them, each after a
		// tab and ended by a newline, the last one included.
		std::string expected = " What SVG cannot show of this icon:\n";
		for (const std::string& warning : warnings)
			expected += "\t" + warning + "\n";
		EXPECT_EQ(comment.value(), expected);
	}

	// nothing to say, no comment
	Icon plain = CompileText(kDrawing);
	std::string svg;
	std::vector<std::string> warnings;
	ASSERT_EQ(WriteSvg(plain, &svg, &warnings), B_OK);
	EXPECT_TRUE(warnings.empty());
	EXPECT_EQ(svg.find("<!--"), std::string::npos);

	// xy and sqrt-xy appear in no fixture
	for (GradientKind kind : {GRADIENT_XY, GRADIENT_SQRT_XY}) {
		Icon icon;
		// A small closed triangle. Setting in and out to the point itself makes the sides
		// straight, so the gradient kind is the only thing left to warn about.
		icon.paths.resize(1);
		icon.paths[0].vertices.resize(3);
		icon.paths[0].vertices[1].point = icon.paths[0].vertices[1].in
			= icon.paths[0].vertices[1].out = Point{10, 0};
		icon.paths[0].vertices[2].point = icon.paths[0].vertices[2].in
			= icon.paths[0].vertices[2].out = Point{0, 10};
		icon.paths[0].closed = true;
		icon.styles.resize(1);
		icon.styles[0].hasGradient = true;
		icon.styles[0].gradient.kind = kind;
		icon.styles[0].gradient.stops = {ColorStop{0, {0, 0, 0, 255}},
			ColorStop{1, {255, 255, 255, 255}}};
		icon.shapes.resize(1);
		icon.shapes[0].styleIndex = 0;
		icon.shapes[0].pathIndices = {0};
		std::string svg;
		std::vector<std::string> warnings;
		ASSERT_EQ(WriteSvg(icon, &svg, &warnings), B_OK);
		// Exactly one warning is expected, and asserting it also keeps the access to warnings[0]
		// within range.
		ASSERT_EQ(warnings.size(), 1u);
		// The two fragments cannot be mistaken for each other: "no sqrt-xy" does not contain "no
		// xy".
		EXPECT_NE(warnings[0].find(kind == GRADIENT_XY ? "no xy" : "no sqrt-xy"),
			std::string::npos) << warnings[0];
	}
}
