// The artwork as the build compiles it: each icon's composition, the shared
// palette, the piece line widths, and the board's squares in pixels. The
// documents are read back from the build's icon folder, so these tests see
// what goes into the executable, not the drawings' source text.

#include "icon/FlatFormat.h"
#include "icon/Icon.h"
#include "icon/MessageFormat.h"
#include "icon/Renderer.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace icon;

namespace {

std::vector<uint8>
ReadBytes(const std::string& path)
{
	std::vector<uint8> data;
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr)
		return data;
	uint8 buffer[4096];
	size_t count;
	while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0)
		data.insert(data.end(), buffer, buffer + count);
	fclose(file);
	return data;
}


// Reads <name>.iom, which must be a document with the "IMSG" magic.
::testing::AssertionResult
LoadDocument(const std::string& name, Icon* icon)
{
	std::string path = std::string(TOLM_ICON_DIR) + "/" + name + ".iom";
	std::vector<uint8> data = ReadBytes(path);
	if (data.size() < 4)
		return ::testing::AssertionFailure() << path << ": missing or empty";
	if (std::string(data.begin(), data.begin() + 4) != "IMSG")
		return ::testing::AssertionFailure() << path << ": no IMSG magic";
	if (ReadMessageIcon(data.data(), data.size(), icon) != B_OK)
		return ::testing::AssertionFailure() << path << ": unreadable";
	return ::testing::AssertionSuccess();
}


Color
Rgb(uint32 rgb, uint8 alpha = 255)
{
	return Color{(uint8)(rgb >> 16), (uint8)(rgb >> 8), (uint8)rgb, alpha};
}


std::string
Describe(const Color& c)
{
	char text[16];
	snprintf(text, sizeof(text), "#%02x%02x%02x/%u", c.red, c.green, c.blue,
		c.alpha);
	return text;
}


bool
HasStroke(const Shape& shape)
{
	for (const Transformer& t : shape.transformers) {
		if (t.kind == TRANSFORMER_STROKE)
			return true;
	}
	return false;
}


// The green every command icon shares, light to dark.
const std::vector<ColorStop>&
GreenRamp()
{
	static const std::vector<ColorStop> ramp = {
		{0.00f, Rgb(0xebffd9)}, {0.09f, Rgb(0xd3f5a9)}, {0.18f, Rgb(0xbcea7b)},
		{0.27f, Rgb(0xa5dd52)}, {0.36f, Rgb(0x90cf33)}, {0.45f, Rgb(0x7fbf20)},
		{0.54f, Rgb(0x70ae14)}, {0.63f, Rgb(0x629c0c)}, {0.72f, Rgb(0x568a07)},
		{0.81f, Rgb(0x4b7903)}, {0.90f, Rgb(0x446a01)}, {1.00f, Rgb(0x3f5e00)},
	};
	return ramp;
}


bool
SameStops(const std::vector<ColorStop>& a, const std::vector<ColorStop>& b)
{
	if (a.size() != b.size())
		return false;
	for (size_t i = 0; i < a.size(); i++) {
		if (a[i].color != b[i].color || fabsf(a[i].offset - b[i].offset) > 1e-6f)
			return false;
	}
	return true;
}


// Whether `stops` holds every stop of `ramp`, in order, and one more.
bool
RampWithOneMore(const std::vector<ColorStop>& stops,
	const std::vector<ColorStop>& ramp)
{
	if (stops.size() != ramp.size() + 1)
		return false;
	for (size_t skip = 0; skip < stops.size(); skip++) {
		std::vector<ColorStop> rest = stops;
		rest.erase(rest.begin() + skip);
		if (SameStops(rest, ramp))
			return true;
	}
	return false;
}


bool
IsGreen(const Gradient& gradient)
{
	for (const ColorStop& stop : gradient.stops) {
		if (stop.color.green <= stop.color.red
			|| stop.color.green <= stop.color.blue)
			return false;
	}
	return true;
}


bool
IsGrey(const Gradient& gradient)
{
	for (const ColorStop& stop : gradient.stops) {
		if (stop.color.red != stop.color.green
			|| stop.color.green != stop.color.blue)
			return false;
	}
	return true;
}


bool
IsBrown(const Gradient& gradient)
{
	for (const ColorStop& stop : gradient.stops) {
		if (!(stop.color.red > stop.color.green
				&& stop.color.green > stop.color.blue))
			return false;
	}
	return true;
}


// #pragma mark - composition


struct Composition {
	const char*	name;
	int			paths;
	int			radial;
	int			linear;
	int			solid;
	int			shapes;
	int			strokes;
};

const Composition kCompositions[] = {
	{"swap",		12, 12, 0, 0, 12, 0},
	{"next",		6, 6, 0, 0, 6, 0},
	{"new",			21, 17, 3, 1, 21, 0},
	{"marked",		1, 0, 1, 0, 1, 0},
	{"last",		6, 6, 0, 0, 6, 0},
	{"first",		6, 6, 0, 0, 6, 0},
	{"back",		6, 6, 0, 0, 6, 0},
	{"wR",			13, 0, 0, 2, 13, 7},
	{"wQ",			17, 0, 0, 2, 17, 10},
	{"wP",			2, 0, 0, 2, 2, 1},
	{"wN",			9, 0, 0, 2, 9, 5},
	{"wK",			9, 0, 0, 2, 9, 7},
	{"wB",			10, 0, 0, 2, 10, 7},
	{"bR",			17, 0, 0, 2, 17, 11},
	{"bQ",			17, 0, 0, 2, 17, 10},
	{"bP",			2, 0, 0, 1, 2, 1},
	{"bN",			10, 0, 0, 2, 10, 5},
	{"bK",			10, 0, 0, 2, 10, 8},
	{"bB",			10, 0, 0, 2, 10, 7},
	{"move_now",	4, 0, 4, 0, 4, 0},
	{"hide_menu",	5, 4, 0, 1, 5, 0},
	{"quit",		6, 5, 1, 0, 6, 0},
	{"board",		32, 0, 0, 1, 32, 0},
};

const char* const kCommandIcons[] = {
	"swap", "next", "new", "marked", "last", "first", "back", "move_now",
	"hide_menu", "quit"
};

const char* const kPieces[] = {
	"wR", "wQ", "wP", "wN", "wK", "wB", "bR", "bQ", "bP", "bN", "bK", "bB"
};


TEST(Artwork, EachIconHasItsComposition)
{
	for (const Composition& expected : kCompositions) {
		SCOPED_TRACE(expected.name);
		Icon icon;
		ASSERT_TRUE(LoadDocument(expected.name, &icon));

		int radial = 0, linear = 0, solid = 0, other = 0;
		for (const Style& style : icon.styles) {
			if (!style.hasGradient)
				solid++;
			else if (style.gradient.kind == GRADIENT_CIRCULAR)
				radial++;
			else if (style.gradient.kind == GRADIENT_LINEAR)
				linear++;
			else
				other++;
		}
		int strokes = 0;
		for (const Shape& shape : icon.shapes)
			strokes += HasStroke(shape) ? 1 : 0;

		EXPECT_EQ(expected.paths, (int)icon.paths.size());
		EXPECT_EQ(expected.radial, radial);
		EXPECT_EQ(expected.linear, linear);
		EXPECT_EQ(expected.solid, solid);
		EXPECT_EQ(0, other);
		EXPECT_EQ(expected.shapes, (int)icon.shapes.size());
		EXPECT_EQ(expected.strokes, strokes);
	}
}


// Shared traits: one path per shape and a path of its own, no shape
// transformation, no transformer but the stroke, and all of it on the
// 64-unit canvas.
TEST(Artwork, ShapesDrawOnePathEachOnTheCanvas)
{
	for (const Composition& entry : kCompositions) {
		SCOPED_TRACE(entry.name);
		Icon icon;
		ASSERT_TRUE(LoadDocument(entry.name, &icon));

		std::set<int32> usedPaths;
		for (const Shape& shape : icon.shapes) {
			SCOPED_TRACE(shape.name);
			ASSERT_EQ(1u, shape.pathIndices.size());
			EXPECT_TRUE(usedPaths.insert(shape.pathIndices[0]).second)
				<< "path shared with another shape";
			EXPECT_TRUE(shape.transformation.IsIdentity());
			for (const Transformer& t : shape.transformers)
				EXPECT_EQ(TRANSFORMER_STROKE, t.kind);
		}
		for (const Path& path : icon.paths) {
			ASSERT_FALSE(path.vertices.empty());
			for (const Vertex& v : path.vertices) {
				for (const Point& p : {v.point, v.in, v.out}) {
					EXPECT_TRUE(p.x >= 0 && p.x <= 64 && p.y >= 0 && p.y <= 64)
						<< path.name << " at " << p.x << "," << p.y;
				}
			}
		}
	}
}


// Every shape is drawn at every size: none carries a visibility range, so
// each keeps the format's whole range from 0 to 4.
TEST(Artwork, NoShapeHasAVisibilityRange)
{
	for (const Composition& entry : kCompositions) {
		SCOPED_TRACE(entry.name);
		Icon icon;
		ASSERT_TRUE(LoadDocument(entry.name, &icon));
		for (const Shape& shape : icon.shapes) {
			SCOPED_TRACE(shape.name);
			EXPECT_EQ(0.0f, shape.minVisibilityScale);
			EXPECT_EQ(4.0f, shape.maxVisibilityScale);
		}
	}
}


// No shape hides under the others or vanishes at small sizes: leaving any
// one out changes the icon rendered at 64 pixels by 16 levels somewhere, and
// at 16 pixels, where a highlight covers a pixel or two in part, by 8. The
// application icon's fine grey edges are held at 64 pixels only: the set's
// drawings promise every shape at every size, the application icon does not.
// Nor is a black piece's black fill at 16 pixels: shapes of one colour add
// their covers in a pixel, so a fill boxed in by its own outline and its
// neighbour's, less than a pixel apart, is already covered there.
TEST(Artwork, EveryShapeShowsAt64And16Pixels)
{
	auto render = [&](const Icon& icon, int32 size) {
		std::vector<uint8> bits((size_t)size * size * 4, 0);
		EXPECT_EQ(B_OK, RenderIcon(icon, bits.data(), size, size, size * 4));
		return bits;
	};
	auto difference = [](const std::vector<uint8>& a,
			const std::vector<uint8>& b) {
		int most = 0;
		for (size_t i = 0; i < a.size(); i++)
			most = std::max(most, abs((int)a[i] - (int)b[i]));
		return most;
	};
	std::vector<std::string> names;
	for (const Composition& entry : kCompositions)
		names.push_back(entry.name);
	names.push_back("Tolm-icon");
	for (const std::string& name : names) {
		SCOPED_TRACE(name);
		Icon icon;
		if (name == "Tolm-icon") {
			std::vector<uint8> data = ReadBytes(
				std::string(TOLM_ICON_DIR) + "/Tolm-icon.hvif");
			ASSERT_EQ(B_OK, ReadFlatIcon(data.data(), data.size(), &icon));
		} else {
			ASSERT_TRUE(LoadDocument(name, &icon));
		}
		for (int32 size : {64, 16}) {
			if (size == 16 && name == "Tolm-icon")
				continue;
			SCOPED_TRACE(size);
			const int least = size == 64 ? 16 : 8;
			std::vector<uint8> whole = render(icon, size);
			for (size_t i = 0; i < icon.shapes.size(); i++) {
				const Style& style = icon.styles[icon.shapes[i].styleIndex];
				if (size == 16 && name[0] == 'b' && name != "board"
					&& !HasStroke(icon.shapes[i]) && !style.hasGradient
					&& style.color == Rgb(0x000000))
					continue;
				Icon without = icon;
				without.shapes.erase(without.shapes.begin() + i);
				EXPECT_GE(difference(whole, render(without, size)), least)
					<< "shape " << i << " \"" << icon.shapes[i].name
					<< "\" does not show";
			}
		}
	}
}


// #pragma mark - outlines


// The application icon or one of the set.
::testing::AssertionResult
LoadAny(const std::string& name, Icon* icon)
{
	if (name != "Tolm-icon")
		return LoadDocument(name, icon);
	std::vector<uint8> data = ReadBytes(std::string(TOLM_ICON_DIR)
		+ "/Tolm-icon.hvif");
	if (ReadFlatIcon(data.data(), data.size(), icon) != B_OK)
		return ::testing::AssertionFailure() << "Tolm-icon.hvif unreadable";
	return ::testing::AssertionSuccess();
}


struct Vec {
	double	x, y;
};

Vec operator-(Vec a, Vec b) { return Vec{a.x - b.x, a.y - b.y}; }
double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double Length(Vec a) { return sqrt(Dot(a, a)); }


// The path as a polyline, each curve cut into 24 pieces, points closer
// than a hundredth of a unit merged (so that a touch, at a thousandth, is
// never a neighbour's end); a closed path does not repeat its first point.
std::vector<Vec>
Flatten(const Path& path)
{
	std::vector<Vec> points;
	auto add = [&](Vec p) {
		if (points.empty() || Length(p - points.back()) > 1e-2)
			points.push_back(p);
	};
	const size_t count = path.vertices.size();
	add(Vec{path.vertices[0].point.x, path.vertices[0].point.y});
	for (size_t i = 0; i + 1 < count + (path.closed ? 1 : 0); i++) {
		const Vertex& from = path.vertices[i];
		const Vertex& to = path.vertices[(i + 1) % count];
		const int pieces = from.out == from.point && to.in == to.point ? 1 : 24;
		for (int k = 1; k <= pieces; k++) {
			double t = (double)k / pieces, u = 1 - t;
			double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t,
				d = t * t * t;
			add(Vec{a * from.point.x + b * from.out.x + c * to.in.x
					+ d * to.point.x,
				a * from.point.y + b * from.out.y + c * to.in.y
					+ d * to.point.y});
		}
	}
	if (path.closed && points.size() > 1
		&& Length(points.front() - points.back()) <= 1e-2)
		points.pop_back();
	return points;
}


double
DistanceToSegment(Vec p, Vec a, Vec b)
{
	Vec ab = b - a;
	double t = std::max(0.0, std::min(1.0, Dot(p - a, ab) / Dot(ab, ab)));
	return Length(p - Vec{a.x + t * ab.x, a.y + t * ab.y});
}


// Where the path crosses or touches itself away from its joints, or folds
// back along itself (a spur of no width); empty if nowhere.
std::string
SelfCrossing(const Path& path)
{
	const double touch = 1e-3;
	std::vector<Vec> p = Flatten(path);
	const size_t n = p.size();
	const size_t edges = path.closed ? n : n - 1;
	char text[96];
	for (size_t i = 0; i < edges; i++) {
		Vec a = p[i], b = p[(i + 1) % n];
		// folding back at the joint with the next edge
		if (i + 1 < edges || path.closed) {
			Vec c = p[(i + 2) % n];
			if (fabs(Cross(b - a, c - b)) <= touch * Length(b - a)
				&& Dot(b - a, c - b) < 0) {
				snprintf(text, sizeof(text), "folds back at %.2f,%.2f",
					b.x, b.y);
				return text;
			}
		}
		for (size_t j = i + 2; j < edges; j++) {
			if (path.closed && i == 0 && j == edges - 1)
				continue;
			Vec c = p[j], d = p[(j + 1) % n];
			double d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a);
			double d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
			bool crosses = ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0))
				&& ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
			bool touches = DistanceToSegment(c, a, b) < touch
				|| DistanceToSegment(d, a, b) < touch
				|| DistanceToSegment(a, c, d) < touch
				|| DistanceToSegment(b, c, d) < touch;
			if (crosses || touches) {
				snprintf(text, sizeof(text), "%s near %.2f,%.2f",
					crosses ? "crosses itself" : "touches itself", a.x, a.y);
				return text;
			}
		}
	}
	return std::string();
}


TEST(Artwork, SelfCrossingFindsCrossingsTouchesAndSpurs)
{
	auto line = [](std::vector<Point> points, bool closed) {
		Path path;
		for (const Point& p : points)
			path.vertices.push_back(Vertex{p, p, p});
		path.closed = closed;
		return path;
	};
	struct Case {
		const char*			what;
		std::vector<Point>	points;
		bool				closed;
		bool				faulty;
	} cases[] = {
		{"square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true, false},
		{"open corner", {{0, 0}, {4, 0}, {4, 4}}, false, false},
		{"bow tie", {{0, 0}, {4, 4}, {4, 0}, {0, 4}}, true, true},
		{"pinch", {{0, 0}, {2, 2}, {4, 0}, {4, 4}, {2, 2}, {0, 4}}, true,
			true},
		{"spur", {{0, 0}, {4, 0}, {4, 4}, {4, 1}, {4, 4}, {0, 4}}, true,
			true},
		{"line traced twice", {{0, 0}, {0, 4}, {1, 4}, {0, 4}, {0, 1}},
			false, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.faulty, !SelfCrossing(line(c.points, c.closed)).empty());
	}
}


// No outline crosses or touches itself or traces a line twice: such a path
// fills where its shape should not, or leaves a hairline spur.
TEST(Artwork, NoPathCrossesItself)
{
	std::vector<std::string> names;
	for (const Composition& entry : kCompositions)
		names.push_back(entry.name);
	names.push_back("Tolm-icon");
	for (const std::string& name : names) {
		SCOPED_TRACE(name);
		Icon icon;
		ASSERT_TRUE(LoadAny(name, &icon));
		for (size_t i = 0; i < icon.paths.size(); i++) {
			std::string crossing = SelfCrossing(icon.paths[i]);
			EXPECT_TRUE(crossing.empty()) << "path " << i << " \""
				<< icon.paths[i].name << "\" " << crossing;
		}
	}
}


// In the command icons each shape paints a style of its own.
TEST(Artwork, CommandIconShapesHaveStylesOfTheirOwn)
{
	for (const char* name : kCommandIcons) {
		SCOPED_TRACE(name);
		Icon icon;
		ASSERT_TRUE(LoadDocument(name, &icon));
		std::set<int32> styles;
		for (const Shape& shape : icon.shapes)
			EXPECT_TRUE(styles.insert(shape.styleIndex).second) << shape.name;
		EXPECT_EQ(icon.styles.size(), styles.size());
	}
}


TEST(Artwork, ApplicationIconIsAFlatIconInFiveGreys)
{
	std::string path = std::string(TOLM_ICON_DIR) + "/Tolm-icon.hvif";
	std::vector<uint8> data = ReadBytes(path);
	ASSERT_GE(data.size(), 4u) << path;
	EXPECT_EQ("ncif", std::string(data.begin(), data.begin() + 4));
	Icon icon;
	ASSERT_EQ(B_OK, ReadFlatIcon(data.data(), data.size(), &icon));

	EXPECT_EQ(42u, icon.paths.size());
	EXPECT_EQ(42u, icon.shapes.size());
	std::set<std::string> colors;
	for (const Style& style : icon.styles) {
		EXPECT_FALSE(style.hasGradient);
		colors.insert(Describe(style.color));
	}
	EXPECT_EQ((std::set<std::string>{Describe(Rgb(0x000000)),
			Describe(Rgb(0x2b2b2b)), Describe(Rgb(0x464646)),
			Describe(Rgb(0x646464)), Describe(Rgb(0xbebebe, 99))}),
		colors);
	EXPECT_EQ(5u, icon.styles.size());
	for (const Shape& shape : icon.shapes) {
		EXPECT_TRUE(shape.transformers.empty());
		EXPECT_EQ(1u, shape.pathIndices.size());
	}
}


// #pragma mark - light and edges of the command icons


std::vector<uint8>
Render(const Icon& icon, int32 size)
{
	std::vector<uint8> bits((size_t)size * size * 4, 0);
	EXPECT_EQ(B_OK, RenderIcon(icon, bits.data(), size, size, size * 4));
	return bits;
}


// The icon with only the shapes [first, last).
Icon
Only(const Icon& icon, size_t first, size_t last)
{
	Icon part = icon;
	part.shapes.assign(icon.shapes.begin() + first, icon.shapes.begin() + last);
	return part;
}


// Luminance (0 to 255) of a B, G, R, A pixel.
double
Luma(const uint8* pixel)
{
	return 0.114 * pixel[0] + 0.587 * pixel[1] + 0.299 * pixel[2];
}


bool
IsLight(const std::string& name)
{
	for (const char* word : {"highlight", "gloss", "glint", "shine",
			"reflection"}) {
		if (name.find(word) != std::string::npos)
			return true;
	}
	return false;
}


bool
IsRim(const std::string& name)
{
	size_t at = name.rfind("rim");
	return at != std::string::npos && at + 3 == name.size();
}


// Every light shape (a highlight, gloss, glint, shine or reflection)
// brightens what it lies on wherever it covers it; a darker one reads as a
// groove.
TEST(Artwork, HighlightsAreLighterThanWhatTheyLieOn)
{
	const int32 size = 128;
	for (const char* name : kCommandIcons) {
		Icon icon;
		ASSERT_TRUE(LoadDocument(name, &icon));
		for (size_t i = 1; i < icon.shapes.size(); i++) {
			if (!IsLight(icon.shapes[i].name))
				continue;
			SCOPED_TRACE(std::string(name) + " " + icon.shapes[i].name);
			std::vector<uint8> under = Render(Only(icon, 0, i), size);
			std::vector<uint8> over = Render(Only(icon, 0, i + 1), size);
			double worst = 0;
			int32 where = 0;
			for (int32 p = 0; p < size * size; p++) {
				double darker = Luma(&under[p * 4]) - Luma(&over[p * 4]);
				if (under[p * 4 + 3] == 255 && darker > worst) {
					worst = darker;
					where = p;
				}
			}
			EXPECT_LE(worst, 2.0) << "darker by " << worst << " (" << Luma(&under[where * 4]) << " to " << Luma(&over[where * 4]) << ") at " << where % size << ","
				<< where / size << " of " << size;
		}
	}
}


// Where a rim shows around its body, and nothing lies on it, it is darker
// than the body just inside, so that the edge holds on light grounds.
TEST(Artwork, RimsAreDarkerThanTheirBodies)
{
	const int32 size = 128;
	for (const char* name : kCommandIcons) {
		Icon icon;
		ASSERT_TRUE(LoadDocument(name, &icon));
		for (size_t r = 0; r < icon.shapes.size(); r++) {
			const std::string& rimName = icon.shapes[r].name;
			if (!IsRim(rimName))
				continue;
			size_t at = rimName.rfind("rim");
			std::string bodyName = rimName.substr(0, at) + "body";
			size_t b = r + 1;
			while (b < icon.shapes.size() && icon.shapes[b].name != bodyName)
				b++;
			if (b == icon.shapes.size())
				continue;
			SCOPED_TRACE(std::string(name) + " " + rimName);
			std::vector<uint8> rim = Render(Only(icon, r, r + 1), size);
			std::vector<uint8> body = Render(Only(icon, b, b + 1), size);
			std::vector<uint8> above = Render(Only(icon, b + 1,
				icon.shapes.size()), size);
			double worst = -255;
			int32 where = 0, edges = 0;
			// q on the rim, p two pixels on, past the body's soft edge
			for (int32 y = 2; y < size - 2; y++) {
				for (int32 x = 2; x < size - 2; x++) {
					int32 q = y * size + x;
					if (rim[q * 4 + 3] != 255 || body[q * 4 + 3] != 0
						|| above[q * 4 + 3] != 0)
						continue;
					for (int32 p : {q - 2, q + 2, q - 2 * size, q + 2 * size}) {
						if (body[p * 4 + 3] != 255)
							continue;
						edges++;
						double lighter = Luma(&rim[q * 4]) - Luma(&body[p * 4]);
						if (lighter > worst) {
							worst = lighter;
							where = q;
						}
					}
				}
			}
			EXPECT_GT(edges, 0);
			EXPECT_LE(worst, -6.0) << "rim lighter by " << worst << " at " << where % size
				<< "," << where / size << " of " << size;
		}
	}
}


// A rim is the icon's edge: wherever it shows it stands apart from a light
// (#e0e0e0, luma 224) and from a dark ground (#202020, luma 32) by 40
// levels of luma, so the drawing keeps its outline on both (the green
// ramp's darkest stop is 42 above the dark ground).
TEST(Artwork, RimsHoldOnLightAndDarkGrounds)
{
	const int32 size = 128;
	const double light = 224, dark = 32, apart = 40;
	for (const char* name : kCommandIcons) {
		Icon icon;
		ASSERT_TRUE(LoadDocument(name, &icon));
		for (size_t r = 0; r < icon.shapes.size(); r++) {
			if (!IsRim(icon.shapes[r].name))
				continue;
			SCOPED_TRACE(std::string(name) + " " + icon.shapes[r].name);
			std::vector<uint8> rim = Render(Only(icon, r, r + 1), size);
			std::vector<uint8> above = Render(Only(icon, r + 1,
				icon.shapes.size()), size);
			double lightest = 0, darkest = 255;
			int32 atLightest = 0, atDarkest = 0, shown = 0;
			for (int32 p = 0; p < size * size; p++) {
				if (rim[p * 4 + 3] != 255 || above[p * 4 + 3] != 0)
					continue;
				shown++;
				double luma = Luma(&rim[p * 4]);
				if (luma > lightest) {
					lightest = luma;
					atLightest = p;
				}
				if (luma < darkest) {
					darkest = luma;
					atDarkest = p;
				}
			}
			EXPECT_GT(shown, 0);
			EXPECT_LE(lightest, light - apart) << "lost on light grounds at "
				<< atLightest % size << "," << atLightest / size << " of "
				<< size;
			EXPECT_GE(darkest, dark + apart) << "lost on dark grounds at "
				<< atDarkest % size << "," << atDarkest / size << " of "
				<< size;
		}
	}
}


// Pixels an icon covers, partly covered ones in part.
double
Coverage(const Icon& icon, int32 size)
{
	std::vector<uint8> bits = Render(icon, size);
	double sum = 0;
	for (int32 p = 0; p < size * size; p++)
		sum += bits[p * 4 + 3] / 255.0;
	return sum;
}


// The solid forms (the circle, the clipboard, the X) look as large as the
// arrows when they cover a little more than an arrow, not when they reach
// the same margin: at 16 px each covers between one and 1.6 times what
// "next" covers.
const char* const kSolidForms[] = {"hide_menu", "new", "quit"};

TEST(Artwork, SolidFormsWeighAsMuchAsTheArrows)
{
	Icon next;
	ASSERT_TRUE(LoadDocument("next", &next));
	const double arrow = Coverage(next, 16);
	for (const char* name : kSolidForms) {
		SCOPED_TRACE(name);
		Icon icon;
		ASSERT_TRUE(LoadDocument(name, &icon));
		double weight = Coverage(icon, 16) / arrow;
		EXPECT_LE(weight, 1.6);
		EXPECT_GE(weight, 1.0);
	}
}


// One optical margin for the toolbar: each command drawing fits the
// 4-unit inset of the canvas and is centred in it; all but the solid forms,
// which are sized by weight, span it along their longer side.
TEST(Artwork, CommandIconsKeepOneMargin)
{
	const int32 size = 256;
	const double unit = size / 64.0, margin = 4, tolerance = 0.3;
	for (const char* name : kCommandIcons) {
		SCOPED_TRACE(name);
		Icon icon;
		ASSERT_TRUE(LoadDocument(name, &icon));
		std::vector<uint8> bits = Render(icon, size);
		int32 left = size, top = size, right = -1, bottom = -1;
		for (int32 y = 0; y < size; y++) {
			for (int32 x = 0; x < size; x++) {
				if (bits[((size_t)y * size + x) * 4 + 3] < 8)
					continue;
				left = std::min(left, x);
				right = std::max(right, x);
				top = std::min(top, y);
				bottom = std::max(bottom, y);
			}
		}
		ASSERT_GE(right, left);
		double l = left / unit, t = top / unit, r = (size - 1 - right) / unit,
			b = (size - 1 - bottom) / unit;
		EXPECT_GE(std::min({l, t, r, b}), margin - tolerance)
			<< l << " " << t << " " << r << " " << b;
		if (std::find_if(std::begin(kSolidForms), std::end(kSolidForms),
				[&](const char* form) { return std::string(form) == name; })
			== std::end(kSolidForms)) {
			EXPECT_LE(std::min(l + r, t + b), 2 * margin + 2 * tolerance)
				<< "does not span the inset";
		}
		EXPECT_LE(fabs(l - r), 2 * tolerance) << "not centred across";
		EXPECT_LE(fabs(t - b), 2 * tolerance) << "not centred down";
	}
}


// The application icon is a black king: its silhouette keeps an edge light
// enough to stand out from a black ground.
TEST(Artwork, ApplicationIconHasAnEdgeOnDarkGrounds)
{
	std::vector<uint8> data = ReadBytes(std::string(TOLM_ICON_DIR)
		+ "/Tolm-icon.hvif");
	Icon icon;
	ASSERT_EQ(B_OK, ReadFlatIcon(data.data(), data.size(), &icon));
	for (int32 size : {32, 64, 128}) {
		SCOPED_TRACE(size);
		std::vector<uint8> bits = Render(icon, size);
		auto alpha = [&](int32 x, int32 y) {
			return bits[((size_t)y * size + x) * 4 + 3];
		};
		// the opaque pixels next to the ground
		double sum = 0;
		int count = 0;
		for (int32 y = 1; y < size - 1; y++) {
			for (int32 x = 1; x < size - 1; x++) {
				if (alpha(x, y) != 255)
					continue;
				if (alpha(x - 1, y) < 128 || alpha(x + 1, y) < 128
					|| alpha(x, y - 1) < 128 || alpha(x, y + 1) < 128) {
					sum += Luma(&bits[((size_t)y * size + x) * 4]);
					count++;
				}
			}
		}
		ASSERT_GT(count, 0);
		EXPECT_GE(sum / count, 70.0);
	}
}


// #pragma mark - palette


// Every green gradient runs on the one twelve-stop ramp; "new" has one
// gradient on a thirteen-stop variant, the rest of it brown and grey, and
// its one solid part white, as is the arrow of "hide_menu".
TEST(Artwork, GreenPartsShareOneRamp)
{
	const char* const greenOnly[] = {
		"swap", "next", "last", "first", "back", "move_now", "hide_menu"
	};
	for (const char* name : greenOnly) {
		SCOPED_TRACE(name);
		Icon icon;
		ASSERT_TRUE(LoadDocument(name, &icon));
		for (const Style& style : icon.styles) {
			SCOPED_TRACE(style.name);
			if (style.hasGradient) {
				EXPECT_TRUE(SameStops(GreenRamp(), style.gradient.stops));
			} else {
				EXPECT_EQ(Rgb(0xffffff), style.color);
			}
		}
	}

	Icon icon;
	ASSERT_TRUE(LoadDocument("new", &icon));
	int onRamp = 0, variants = 0, brown = 0, grey = 0;
	for (const Style& style : icon.styles) {
		SCOPED_TRACE(style.name);
		if (!style.hasGradient) {
			EXPECT_EQ(Rgb(0xffffff), style.color);
			continue;
		}
		const std::vector<ColorStop>& stops = style.gradient.stops;
		if (SameStops(GreenRamp(), stops))
			onRamp++;
		else if (RampWithOneMore(stops, GreenRamp()))
			variants++;
		else if (IsBrown(style.gradient))
			brown++;
		else if (IsGrey(style.gradient))
			grey++;
		else
			ADD_FAILURE() << "neither the green ramp, brown nor grey";
		if (IsGreen(style.gradient)) {
			EXPECT_TRUE(SameStops(GreenRamp(), stops)
				|| RampWithOneMore(stops, GreenRamp()));
		}
	}
	EXPECT_GE(onRamp, 1);
	EXPECT_EQ(1, variants);
	EXPECT_GE(brown, 1);
	EXPECT_GE(grey, 1);
}


TEST(Artwork, CheckMarkAndCrossHaveTheirOwnRamps)
{
	Icon marked;
	ASSERT_TRUE(LoadDocument("marked", &marked));
	ASSERT_EQ(1u, marked.styles.size());
	ASSERT_TRUE(marked.styles[0].hasGradient);
	const std::vector<ColorStop>& check = marked.styles[0].gradient.stops;
	ASSERT_EQ(2u, check.size());
	EXPECT_EQ(Rgb(0x79cd19), check.front().color);
	EXPECT_EQ(Rgb(0x1b6332), check.back().color);

	Icon quit;
	ASSERT_TRUE(LoadDocument("quit", &quit));
	ASSERT_FALSE(quit.styles.empty());
	const std::vector<ColorStop>& ramp = quit.styles[0].gradient.stops;
	ASSERT_GE(ramp.size(), 3u);
	EXPECT_EQ(Rgb(0xffffff), ramp.front().color);
	EXPECT_EQ(Rgb(0x871301), ramp.back().color);
	EXPECT_TRUE(std::any_of(ramp.begin(), ramp.end(),
		[](const ColorStop& s) { return s.color == Rgb(0xef8729); }));
	for (const Style& style : quit.styles) {
		SCOPED_TRACE(style.name);
		ASSERT_TRUE(style.hasGradient);
		EXPECT_TRUE(SameStops(ramp, style.gradient.stops));
	}
}


// Pieces are line art: black and white only (the black pawn black only),
// white pieces white inside, black pieces black inside, strokes of the two
// widths 64/30 and 64/45.
TEST(Artwork, PiecesAreBlackAndWhiteLineArt)
{
	const Color black = Rgb(0x000000), white = Rgb(0xffffff);
	std::set<double> widths;
	for (const char* name : kPieces) {
		SCOPED_TRACE(name);
		Icon icon;
		ASSERT_TRUE(LoadDocument(name, &icon));
		for (const Style& style : icon.styles) {
			EXPECT_FALSE(style.hasGradient);
			EXPECT_TRUE(style.color == black || style.color == white)
				<< Describe(style.color);
		}
		if (std::string(name) == "bP") {
			ASSERT_EQ(1u, icon.styles.size());
			EXPECT_EQ(black, icon.styles[0].color);
		}

		// An outline is a stroke right after a fill of the same path, and is
		// black. White pieces have black lines only; black pieces draw
		// their inner lines in white (silhouette strokes like the king's
		// cross stay black).
		const Color body = name[0] == 'w' ? white : black;
		int bodyFills = 0, whiteLines = 0;
		for (size_t i = 0; i < icon.shapes.size(); i++) {
			const Shape& shape = icon.shapes[i];
			SCOPED_TRACE(shape.name);
			ASSERT_EQ(1u, shape.pathIndices.size());
			const Color& color = icon.styles[shape.styleIndex].color;
			for (const Transformer& t : shape.transformers) {
				widths.insert(t.width);
				EXPECT_TRUE(fabs(t.width - 64.0 / 30) < 1e-5
						|| fabs(t.width - 64.0 / 45) < 1e-5)
					<< "width " << t.width;
			}
			if (!HasStroke(shape)) {
				bodyFills += color == body ? 1 : 0;
				continue;
			}
			const Shape* previous = i > 0 ? &icon.shapes[i - 1] : nullptr;
			bool outline = previous != nullptr && !HasStroke(*previous)
				&& previous->pathIndices.size() == 1
				&& icon.paths[previous->pathIndices[0]].vertices
					== icon.paths[shape.pathIndices[0]].vertices;
			if (outline || name[0] == 'w') {
				EXPECT_EQ(black, color) << (outline ? "outline" : "line");
			}
			whiteLines += color == white ? 1 : 0;
		}
		EXPECT_GE(bodyFills, 1);
		if (name[0] == 'b' && std::string(name) != "bP") {
			EXPECT_GE(whiteLines, 1) << "no white inner lines";
		}
	}
	EXPECT_EQ(2u, widths.size()) << "both widths in use";
}


// A fine line across a white piece that straddles two pixel rows at 16
// pixels paints both grey, and a few of them stripe the piece. Each fine
// band (a 64/45 line within 2 units of level) keeps nearly all its ink
// in one pixel row there.
TEST(Artwork, WhitePiecesFineBandsLieInOnePixelRowAt16Pixels)
{
	const int32 size = 16;
	for (const char* name : kPieces) {
		if (name[0] != 'w')
			continue;
		SCOPED_TRACE(name);
		Icon icon;
		ASSERT_TRUE(LoadDocument(name, &icon));
		for (size_t i = 0; i < icon.shapes.size(); i++) {
			const Shape& shape = icon.shapes[i];
			if (shape.transformers.size() != 1
				|| fabs(shape.transformers[0].width - 64.0 / 45) > 1e-5)
				continue;
			float top = 64, bottom = 0;
			for (const Vertex& v : icon.paths[shape.pathIndices[0]].vertices) {
				for (const Point& p : {v.point, v.in, v.out}) {
					top = std::min(top, p.y);
					bottom = std::max(bottom, p.y);
				}
			}
			if (bottom - top > 2.0f)
				continue;
			SCOPED_TRACE(shape.name);
			std::vector<uint8> bits = Render(Only(icon, i, i + 1), size);
			double total = 0, most = 0;
			for (int32 y = 0; y < size; y++) {
				double row = 0;
				for (int32 x = 0; x < size; x++)
					row += bits[((size_t)y * size + x) * 4 + 3];
				total += row;
				most = std::max(most, row);
			}
			ASSERT_GT(total, 0);
			EXPECT_GE(most / total, 0.85) << "ink spread over rows";
		}
	}
}


// The sheet's ruled lines show at 16 pixels only if each fills one pixel
// row with white rows between: spread over two rows they grey the sheet.
TEST(Artwork, RulesOfTheSheetLieInOnePixelRowAt16Pixels)
{
	const int32 size = 16;
	Icon icon;
	ASSERT_TRUE(LoadDocument("new", &icon));
	std::set<int32> rows;
	int rules = 0;
	for (size_t i = 0; i < icon.shapes.size(); i++) {
		if (icon.shapes[i].name.rfind("rule-", 0) != 0)
			continue;
		SCOPED_TRACE(icon.shapes[i].name);
		rules++;
		std::vector<uint8> bits = Render(Only(icon, i, i + 1), size);
		double total = 0, most = 0;
		int32 mostRow = 0;
		for (int32 y = 0; y < size; y++) {
			double row = 0;
			for (int32 x = 0; x < size; x++)
				row += bits[((size_t)y * size + x) * 4 + 3];
			total += row;
			if (row > most) {
				most = row;
				mostRow = y;
			}
		}
		ASSERT_GT(total, 0);
		EXPECT_GE(most / total, 0.85) << "ink spread over rows";
		rows.insert(mostRow);
	}
	EXPECT_EQ(7, rules);
	for (int32 row : rows)
		EXPECT_EQ(0u, rows.count(row + 1)) << "rows " << row << " and "
			<< row + 1 << " run together";
}


// #pragma mark - board


TEST(Artwork, BoardSquaresAreTealWhereRowPlusColumnIsOdd)
{
	Icon icon;
	ASSERT_TRUE(LoadDocument("board", &icon));
	for (int32 size : {64, 32}) {
		SCOPED_TRACE(size);
		std::vector<uint8> bits((size_t)size * size * 4, 0);
		ASSERT_EQ(B_OK, RenderIcon(icon, bits.data(), size, size, size * 4));
		int32 square = size / 8;
		for (int row = 0; row < 8; row++) {
			for (int column = 0; column < 8; column++) {
				SCOPED_TRACE(::testing::Message() << "row " << row
					<< ", column " << column);
				int32 x = column * square + square / 2;
				int32 y = row * square + square / 2;
				const uint8* pixel = bits.data() + ((size_t)y * size + x) * 4;
				if ((row + column) % 2 == 1) {
					// B, G, R, A
					EXPECT_EQ(0xac, pixel[0]);
					EXPECT_EQ(0xa6, pixel[1]);
					EXPECT_EQ(0x00, pixel[2]);
					EXPECT_EQ(0xff, pixel[3]);
				} else {
					EXPECT_EQ(0, pixel[3]);
				}
			}
		}
		// the squares meet the canvas edges: the corner pixels of the
		// teal corners (top right, bottom left) are fully covered
		EXPECT_EQ(0xff, bits[((size_t)0 * size + size - 1) * 4 + 3]);
		EXPECT_EQ(0xff, bits[((size_t)(size - 1) * size) * 4 + 3]);
		EXPECT_EQ(0, bits[3]);
	}
}

} // namespace
