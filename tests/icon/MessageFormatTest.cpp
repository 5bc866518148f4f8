/*
 * Checks the message-based icon format by reading documents into an Icon, writing them back, and
 * comparing fields or bytes. Fixture files go through ReadFixture and must re-write either to
 * their own bytes or to a form that no longer changes. Other tests build a BMessage with Root,
 * PathMessage and ShapeMessage, flatten it with Document and read it, which isolates defaults,
 * filtering and clamping. The last tests patch or cut flattened bytes at fixed offsets and expect
 * the read to fail, so they depend on the layout of a flattened BMessage.
 */
#include "icon/MessageFormat.h"

#include "FormatTestSupport.h"

#include <Message.h>

#include <cstring>
#include <functional>

using namespace icon;
using icon_test::ReadFixture;

namespace {

// Selects how strictly a fixture is compared: NATIVE must re-write byte for byte, R5 only has to
// settle after one write, and DANO is skipped if its read fails but is checked like R5 if it
// succeeds.
enum DocumentKind { NATIVE, R5, DANO };

struct DocumentFixture {
	const char*		file;
	DocumentKind	kind;
	// The three counts describe the Icon after reading, so a shape that the reader drops does not
	// count here.
	size_t			paths;
	size_t			styles;
	size_t			shapes;
};

const DocumentFixture kDocuments[] = {
	{"Misc_Dragger.iom", NATIVE, 1, 2, 2},
	{"TO-Tonga.iom", NATIVE, 1, 3, 6},
	{"Overlay_Be_2.iom", NATIVE, 2, 3, 3},
	{"Deskbar_Window_Hidden.iom", NATIVE, 5, 4, 5},
	{"HaikuDepot_Native.iom", NATIVE, 2, 3, 6},
	{"PF-French-Polynesia.iom", NATIVE, 3, 4, 7},
	{"Action_GoBack.iom", NATIVE, 1, 4, 7},
	{"PH-Philippines.iom", NATIVE, 3, 6, 9},
	{"Overlay_opendocument.iom", NATIVE, 4, 6, 5},
	{"Mail_Signature.iom", NATIVE, 3, 6, 7},
	{"Device_SD_2.iom", NATIVE, 9, 7, 7},
	{"Prefs_OpenGL.iom", NATIVE, 6, 6, 8},
	{"File_Image_2.iom", NATIVE, 8, 8, 8},
	{"App_Haiku3d.iom", NATIVE, 10, 6, 11},
	{"File_Diagram.iom", NATIVE, 13, 8, 12},
	{"App_Heidi.iom", NATIVE, 28, 9, 22},
	{"Website_Comment.iom", R5, 1, 4, 2},
	{"App_Beacon.iom", R5, 6, 7, 7},
	{"App_OpenTargetFolder.iom", R5, 8, 8, 11},
	{"App_CharacterMap.iom", R5, 9, 6, 17},
	{"App_NetSurf_Original.iom", DANO, 18, 6, 18},
};


class DocumentFixtureTest : public testing::TestWithParam<DocumentFixture> {
};


// Native documents re-write to the editor's bytes; the older formats
// re-write to a native document that is stable from then on.
TEST_P(DocumentFixtureTest, ReadsAndRewrites)
{
	const DocumentFixture& fixture = GetParam();
	// The original bytes are kept for the whole test because the NATIVE branch compares the
	// written document with them.
	std::vector<uint8> bytes = ReadFixture(fixture.file);

	Icon icon;
	status_t status = ReadMessageIcon(bytes.data(), bytes.size(), &icon);
	// Only a failed read of a DANO file skips. If the reader accepts it, the counts and the
	// re-write below apply to it too.
	if (fixture.kind == DANO && status != B_OK)
		GTEST_SKIP() << "messages in the Dano format are not read";
	ASSERT_EQ(B_OK, status);
	EXPECT_EQ(fixture.paths, icon.paths.size());
	EXPECT_EQ(fixture.styles, icon.styles.size());
	EXPECT_EQ(fixture.shapes, icon.shapes.size());

	std::vector<uint8> written;
	ASSERT_EQ(B_OK, WriteMessageIcon(icon, &written));
	if (fixture.kind == NATIVE) {
		EXPECT_TRUE(written == bytes) << "re-written document differs";
		return;
	}
	Icon again;
	// The second read takes the document just written, not the fixture, so the comparison below
	// asks whether write, read and write again gives the same bytes. It does not say how the older
	// document differed from the first output.
	ASSERT_EQ(B_OK, ReadMessageIcon(written.data(), written.size(), &again));
	std::vector<uint8> rewritten;
	ASSERT_EQ(B_OK, WriteMessageIcon(again, &rewritten));
	EXPECT_TRUE(written == rewritten);
}


INSTANTIATE_TEST_SUITE_P(Fixtures, DocumentFixtureTest,
	testing::ValuesIn(kDocuments),
	[](const testing::TestParamInfo<DocumentFixture>& info) {
		// Test names may hold only letters, digits and underscores and must be unique in the
		// suite. The name is cut at the first dot and the rest replaced, so "TO-Tonga.iom" becomes
		// "TO_Tonga". Two files that differ only in punctuation or extension would collide.
		std::string name = info.param.file;
		name = name.substr(0, name.find('.'));
		for (char& c : name) {
			// The cast matters because isalnum is undefined for negative values, which a plain
			// char can hold for non-ASCII bytes.
			if (!isalnum((unsigned char)c))
				c = '_';
		}
		return name;
	});


// Uses EXPECT because ASSERT needs a function returning void. After a failed read the caller still
// gets an Icon and goes on, so callers should assert sizes before they index into it.
Icon
ReadDocument(const char* file)
{
	std::vector<uint8> bytes = ReadFixture(file);
	Icon icon;
	EXPECT_EQ(B_OK, ReadMessageIcon(bytes.data(), bytes.size(), &icon));
	return icon;
}


TEST(MessageFormat, FixtureDetails)
{
	Icon dragger = ReadDocument("Misc_Dragger.iom");
	// An ASSERT, since the lines below index both shapes and would run past the end if the read
	// had given fewer.
	ASSERT_EQ(2u, dragger.shapes.size());
	EXPECT_TRUE(dragger.shapes[0].hinting);
	EXPECT_FALSE(dragger.shapes[0].hasTypeField);
	ASSERT_EQ(1u, dragger.shapes[0].transformers.size());
	EXPECT_EQ(TRANSFORMER_STROKE, dragger.shapes[0].transformers[0].kind);
	EXPECT_EQ(4.0, dragger.shapes[0].transformers[0].width);
	EXPECT_EQ((Color{0xff, 0xcb, 0x98, 0xff}), dragger.styles[1].color);
	EXPECT_TRUE(dragger.paths[0].closed);
	EXPECT_EQ(31u, dragger.paths[0].vertices.size());

	Icon tonga = ReadDocument("TO-Tonga.iom");
	// The flag is or-ed over the shapes, so one shape without path references is enough. This
	// shows that such a shape is kept and not filtered out as undrawable.
	bool shapeWithoutPaths = false;
	for (const Shape& shape : tonga.shapes)
		shapeWithoutPaths |= shape.pathIndices.empty();
	EXPECT_TRUE(shapeWithoutPaths);

	Icon depot = ReadDocument("HaikuDepot_Native.iom");
	EXPECT_TRUE(depot.shapes[0].hasTypeField);
	bool minLimited = false;
	bool maxLimited = false;
	for (const Shape& shape : depot.shapes) {
		// 0 and 4 are the values a shape gets when its scale fields are missing, so anything
		// inside that range proves that a stored limit was read.
		minLimited |= shape.minVisibilityScale > 0;
		maxLimited |= shape.maxVisibilityScale < 4;
	}
	EXPECT_TRUE(minLimited);
	EXPECT_TRUE(maxLimited);

	Icon back = ReadDocument("Action_GoBack.iom");
	bool negativeContour = false;
	for (const Shape& shape : back.shapes) {
		for (const Transformer& transformer : shape.transformers) {
			// A contour width may be negative, so the reader must keep the sign and not clamp it
			// to 0.
			negativeContour |= transformer.kind == TRANSFORMER_CONTOUR
				&& transformer.width < 0;
		}
	}
	EXPECT_TRUE(negativeContour);

	Icon diagram = ReadDocument("File_Diagram.iom");
	int perspectives = 0;
	// The comparison in the inner loop adds 1 for a match and 0 otherwise, which totals the
	// perspective transformers over all shapes.
	for (const Shape& shape : diagram.shapes) {
		for (const Transformer& transformer : shape.transformers)
			perspectives += transformer.kind == TRANSFORMER_PERSPECTIVE;
	}
	EXPECT_EQ(6, perspectives);

	Icon haiku = ReadDocument("App_Haiku3d.iom");
	bool linear = false;
	for (const Style& style : haiku.styles) {
		if (style.hasGradient) {
			EXPECT_EQ("BPrivate::Icon::Gradient", style.gradient.className);
			linear |= style.gradient.interpolation == INTERPOLATION_LINEAR;
		}
	}
	EXPECT_TRUE(linear);
}


// Mail_Signature stores one gradient's stops as (1.0, 0.0); the model
// holds them sorted and the writer still reproduces the stored order.
TEST(MessageFormat, UnsortedStopsAreSortedButRewrittenAsStored)
{
	Icon icon = ReadDocument("Mail_Signature.iom");
	// Points into icon.styles, so that vector must not grow while the pointer is in use. If
	// several gradients had a stored order, the last one would be taken.
	const Gradient* unsorted = NULL;
	for (const Style& style : icon.styles) {
		if (style.hasGradient && !style.gradient.storedStops.empty())
			unsorted = &style.gradient;
		if (style.hasGradient) {
			for (size_t i = 1; i < style.gradient.stops.size(); i++) {
				EXPECT_LE(style.gradient.stops[i - 1].offset,
					style.gradient.stops[i].offset);
			}
		}
	}
	ASSERT_NE(nullptr, unsorted);
	// With stops stored as (1.0, 0.0), the sorted list is (0.0, 1.0), so the first stored stop
	// must have the colour of the second sorted one.
	EXPECT_EQ(1.0f, unsorted->storedStops[0].offset);
	EXPECT_EQ(unsorted->storedStops[0].color, unsorted->stops[1].color);

	// Once the stops are edited, the stored order is stale and the list is
	// written as it stands.
	for (Style& style : icon.styles) {
		// 0.25 keeps the list sorted as (0.25, 1.0) but no longer matches the stored (1.0, 0.0).
		// storedStops is left alone on purpose: the writer has to notice the mismatch itself.
		if (style.hasGradient && !style.gradient.storedStops.empty())
			style.gradient.stops[0].offset = 0.25f;
	}
	std::vector<uint8> bytes;
	ASSERT_EQ(B_OK, WriteMessageIcon(icon, &bytes));
	Icon again;
	ASSERT_EQ(B_OK, ReadMessageIcon(bytes.data(), bytes.size(), &again));
	for (size_t i = 0; i < icon.styles.size(); i++) {
		EXPECT_TRUE(again.styles[i].gradient.stops
			== icon.styles[i].gradient.stops) << "style " << i;
		EXPECT_TRUE(again.styles[i].gradient.storedStops.empty()
			|| i != 0) << "style " << i;
	}
}


// #pragma mark - documents built by hand


std::vector<uint8>
Document(const BMessage& root, bool magic = true)
{
	// Flatten needs a buffer of exactly this size. The four magic bytes are inserted afterwards,
	// so the message starts at offset 4 with them and at offset 0 without; tests that patch bytes
	// must allow for that.
	ssize_t size = root.FlattenedSize();
	std::vector<uint8> bytes(size);
	EXPECT_EQ(B_OK, root.Flatten((char*)bytes.data(), size));
	if (magic)
		bytes.insert(bytes.begin(), {'I', 'M', 'S', 'G'});
	return bytes;
}


// Builds the three containers that the reader requires. An empty list still adds an empty
// container, because a document that lacks one is refused. One container message is reused:
// AddMessage stores a flattened copy, so emptying it afterwards does not change what root holds.
BMessage
Root(const std::vector<BMessage>& paths, const std::vector<BMessage>& styles,
	const std::vector<BMessage>& shapes)
{
	BMessage root;
	BMessage container;
	for (const BMessage& path : paths)
		container.AddMessage("path", &path);
	root.AddMessage("paths", &container);
	container.MakeEmpty();
	for (const BMessage& style : styles)
		container.AddMessage("style", &style);
	root.AddMessage("styles", &container);
	container.MakeEmpty();
	for (const BMessage& shape : shapes)
		container.AddMessage("shape", &shape);
	root.AddMessage("shapes", &container);
	return root;
}


// Adds the point as raw data, two floats in x, y order, which is how B_POINT_TYPE is laid out.
// Repeated calls with one name append items to the same field.
void
AddPoint(BMessage* message, const char* name, float x, float y)
{
	float point[2] = {x, y};
	message->AddData(name, B_POINT_TYPE, point, sizeof(point));
}


// A path is four parallel arrays in which item i of each describes vertex i. They are filled in
// step here, and a test adds extra items afterwards to make the lengths differ.
BMessage
PathMessage(int points)
{
	BMessage path;
	for (int i = 0; i < points; i++) {
		AddPoint(&path, "point", i, i);
		AddPoint(&path, "point in", i, i);
		AddPoint(&path, "point out", i, i);
		path.AddBool("connected", false);
	}
	return path;
}


// Indices are written unchecked so that tests can pass invalid ones. With no paths, the "path ref"
// field is absent altogether.
BMessage
ShapeMessage(int32 style, std::vector<int32> paths)
{
	BMessage shape;
	shape.AddInt32("style ref", style);
	for (int32 path : paths)
		shape.AddInt32("path ref", path);
	return shape;
}


// For documents expected to read. A failure is recorded but does not stop the caller, which still
// gets an Icon.
Icon
ReadBuilt(const BMessage& root)
{
	std::vector<uint8> bytes = Document(root);
	Icon icon;
	EXPECT_EQ(B_OK, ReadMessageIcon(bytes.data(), bytes.size(), &icon));
	return icon;
}


TEST(MessageFormat, MissingFieldsTakeDefaults)
{
	BMessage style;
	BMessage gradient;
	// One double short of the six a matrix needs. The reader must ignore the field as a whole and
	// leave the identity, not apply the first five values.
	double shortMatrix[5] = {2, 0, 0, 2, 0};
	gradient.AddData("transformation", B_DOUBLE_TYPE, shortMatrix,
		sizeof(shortMatrix));
	style.AddMessage("gradient", &gradient);

	BMessage shape = ShapeMessage(0, {0});
	// The message's what code alone decides the transformer kind, so this one has no fields and
	// every stroke setting must come from the defaults.
	BMessage stroke('strk');
	shape.AddMessage("transformer", &stroke);
	BMessage perspective('prsp');
	// Unlike the short gradient matrix, a perspective list with too few items is still used: the
	// 2.0 lands in item 0.
	perspective.AddDouble("matrix", 2.0);
	shape.AddMessage("transformer", &perspective);

	Icon icon = ReadBuilt(Root({BMessage()}, {style}, {shape}));
	ASSERT_EQ(1u, icon.paths.size());
	EXPECT_EQ("<path>", icon.paths[0].name);
	EXPECT_TRUE(icon.paths[0].vertices.empty());
	EXPECT_FALSE(icon.paths[0].closed);

	ASSERT_EQ(1u, icon.styles.size());
	const Style& s = icon.styles[0];
	EXPECT_EQ("<style>", s.name);
	EXPECT_EQ((Color{255, 255, 255, 255}), s.color);
	ASSERT_TRUE(s.hasGradient);
	EXPECT_EQ(GRADIENT_LINEAR, s.gradient.kind);
	EXPECT_EQ(INTERPOLATION_SMOOTH, s.gradient.interpolation);
	EXPECT_TRUE(s.gradient.inheritTransformation);
	EXPECT_TRUE(s.gradient.matrix.IsIdentity());
	EXPECT_TRUE(s.gradient.stops.empty());

	ASSERT_EQ(1u, icon.shapes.size());
	const Shape& sh = icon.shapes[0];
	EXPECT_EQ("<shape>", sh.name);
	EXPECT_FALSE(sh.hasTypeField);
	EXPECT_FALSE(sh.hinting);
	EXPECT_TRUE(sh.transformation.IsIdentity());
	EXPECT_EQ(0.0f, sh.minVisibilityScale);
	EXPECT_EQ(4.0f, sh.maxVisibilityScale);
	ASSERT_EQ(2u, sh.transformers.size());
	const Transformer& t = sh.transformers[0];
	EXPECT_EQ("Stroke", t.name);
	EXPECT_EQ(CAP_BUTT, t.lineCap);
	EXPECT_EQ(JOIN_MITER, t.lineJoin);
	EXPECT_EQ(INNER_MITER, t.innerJoin);
	EXPECT_EQ(1.0, t.width);
	EXPECT_EQ(4.0, t.miterLimit);
	EXPECT_EQ(1.01, t.innerMiterLimit);
	EXPECT_EQ(0.0, t.shorten);
	// Missing perspective items read as 0.
	const Transformer& p = sh.transformers[1];
	EXPECT_EQ(2.0, p.perspective[0]);
	for (int i = 1; i < 9; i++)
		EXPECT_EQ(0.0, p.perspective[i]) << i;
}


TEST(MessageFormat, StopsAreInsertedInStableSortedOrder)
{
	BMessage gradient;
	const float offsets[] = {1.0f, 0.5f, 0.5f, 0.0f};
	for (int i = 0; i < 4; i++) {
		// The number goes into the low byte of the colour, which reads back as red, so each stop
		// can be recognised by its red value.
		gradient.AddInt32("color", i + 1);
		gradient.AddFloat("offset", offsets[i]);
	}
	// An offset without a colour ends the stops.
	gradient.AddFloat("offset", 0.75f);
	BMessage style;
	style.AddMessage("gradient", &gradient);

	Icon icon = ReadBuilt(Root({}, {style}, {}));
	const std::vector<ColorStop>& stops = icon.styles[0].gradient.stops;
	ASSERT_EQ(4u, stops.size());
	// Offsets 1, 0.5, 0.5, 0 belong to reds 1, 2, 3, 4. Sorted they give 4, 2, 3, 1, and 2 stays
	// before 3 because stops with equal offsets keep their stored order.
	const uint8 reds[] = {4, 2, 3, 1};
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(reds[i], stops[i].color.red) << i;
}


TEST(MessageFormat, PointArraysStopAtTheShortest)
{
	BMessage path = PathMessage(3);
	// Now "point" has four items and the other three arrays have three, so the fourth point has no
	// partners and is left out.
	AddPoint(&path, "point", 7, 7);
	path.AddBool("path closed", true);
	BMessage wrongType;
	// An int32 field under the name "point" counts as no points, which makes the shortest array
	// empty. The path itself stays, because dropping it would shift the indices that shapes refer
	// to.
	wrongType.AddInt32("point", 1);
	AddPoint(&wrongType, "point in", 0, 0);
	AddPoint(&wrongType, "point out", 0, 0);
	wrongType.AddBool("connected", false);

	Icon icon = ReadBuilt(Root({path, wrongType}, {}, {}));
	ASSERT_EQ(2u, icon.paths.size());
	EXPECT_EQ(3u, icon.paths[0].vertices.size());
	EXPECT_TRUE(icon.paths[0].closed);
	EXPECT_TRUE(icon.paths[1].vertices.empty());
}


// Shapes that are not drawn disappear; bad path references are dropped.
TEST(MessageFormat, ShapesAndReferencesAreFiltered)
{
	struct Case {
		const char*						name;
		// A function and not a message, so each case builds its shape when the loop reaches it.
		std::function<BMessage()>		shape;
		bool							kept;
		// The path indices expected after filtering, compared only when the shape is kept.
		std::vector<int32>				paths;
	};
	// Each case is read with two paths and two styles, so 0 and 1 are the valid indices for both.
	// Path references {2, -1, 1} therefore shrink to {1}, whereas a single bad style reference
	// removes the whole shape.
	const Case cases[] = {
		{"valid", [] { return ShapeMessage(1, {0, 1}); }, true, {0, 1}},
		{"style ref past the end", [] { return ShapeMessage(2, {0}); },
			false, {}},
		{"negative style ref", [] { return ShapeMessage(-1, {0}); }, false,
			{}},
		{"no style ref", [] {
			BMessage shape;
			shape.AddInt32("path ref", 0);
			return shape;
		}, false, {}},
		{"path refs out of range", [] { return ShapeMessage(0, {2, -1, 1}); },
			true, {1}},
		{"reference image", [] {
			BMessage shape = ShapeMessage(0, {0});
			// A type other than the path shape's 'shps' removes the shape even though its style
			// and path references are valid. A missing type field counts as a path shape, as the
			// "valid" case shows.
			shape.AddInt32("type", 'shri');
			return shape;
		}, false, {}},
		{"unknown kind", [] {
			BMessage shape = ShapeMessage(0, {0});
			shape.AddInt32("type", 'abcd');
			return shape;
		}, false, {}},
		{"path shape", [] {
			BMessage shape = ShapeMessage(0, {0});
			shape.AddInt32("type", 'shps');
			return shape;
		}, true, {0}},
	};
	for (const Case& c : cases) {
		Icon icon = ReadBuilt(Root({PathMessage(1), PathMessage(2)},
			{BMessage(), BMessage()}, {c.shape()}));
		ASSERT_EQ(c.kept ? 1u : 0u, icon.shapes.size()) << c.name;
		if (c.kept) {
			EXPECT_EQ(c.paths, icon.shapes[0].pathIndices) << c.name;
		}
	}
}


TEST(MessageFormat, OutOfRangeValuesAreClamped)
{
	BMessage shape = ShapeMessage(0, {});
	// The scales move to the nearest end of 0 to 4: -1 becomes 0 and 9 becomes 4.
	shape.AddFloat("min visibility scale", -1.0f);
	shape.AddFloat("max visibility scale", 9.0f);
	BMessage stroke('strk');
	// Enumerated values are not moved to the nearest valid one. Cap 7, join -2 and inner join 4
	// each fall back to the default, so too large and too small give the same result.
	stroke.AddInt32("line cap", 7);
	stroke.AddInt32("line join", -2);
	stroke.AddInt32("inner join", 4);
	shape.AddMessage("transformer", &stroke);
	// A transformer of unknown kind is dropped without failing the shape, which is why just one
	// transformer is expected below.
	BMessage unknown('abcd');
	shape.AddMessage("transformer", &unknown);
	BMessage gradient;
	gradient.AddInt32("type", 6);
	gradient.AddInt32("interpolation", 2);
	BMessage style;
	style.AddMessage("gradient", &gradient);

	Icon icon = ReadBuilt(Root({}, {style}, {shape}));
	ASSERT_EQ(1u, icon.shapes.size());
	EXPECT_EQ(0.0f, icon.shapes[0].minVisibilityScale);
	EXPECT_EQ(4.0f, icon.shapes[0].maxVisibilityScale);
	ASSERT_EQ(1u, icon.shapes[0].transformers.size());
	const Transformer& t = icon.shapes[0].transformers[0];
	EXPECT_EQ(CAP_BUTT, t.lineCap);
	EXPECT_EQ(JOIN_MITER, t.lineJoin);
	EXPECT_EQ(INNER_MITER, t.innerJoin);
	EXPECT_EQ(GRADIENT_LINEAR, icon.styles[0].gradient.kind);
	EXPECT_EQ(INTERPOLATION_SMOOTH, icon.styles[0].gradient.interpolation);
}


TEST(MessageFormat, DocumentWithoutMagicIsRead)
{
	Icon icon;
	// Passing false leaves off the four leading bytes, so the reader has to recognise a message
	// that starts at offset 0.
	std::vector<uint8> bare = Document(Root({PathMessage(2)}, {}, {}), false);
	ASSERT_EQ(B_OK, ReadMessageIcon(bare.data(), bare.size(), &icon));
	EXPECT_EQ(1u, icon.paths.size());
}


// Everything the fixtures do not show survives a write and a read.
TEST(MessageFormat, ConstructedIconRoundTrips)
{
	Icon icon;
	Path path;
	path.name = "curve";
	path.closed = true;
	path.vertices.push_back({{1, 2}, {0.5f, 2}, {1.5f, 2}, true});
	// Negative, fractional and larger coordinates come back exactly, since these values have exact
	// float representations and are compared with ==.
	path.vertices.push_back({{-130.25f, 200}, {-130.25f, 200},
		{-130.25f, 200}, false});
	icon.paths.push_back(path);
	// A path without vertices must keep its place, because the shapes below refer to it by index
	// 1.
	icon.paths.push_back(Path());

	Style solid;
	solid.color = {1, 2, 3, 4};
	icon.styles.push_back(solid);
	Style gradient;
	gradient.hasGradient = true;
	gradient.gradient.kind = GRADIENT_SQRT_XY;
	gradient.gradient.interpolation = INTERPOLATION_LINEAR;
	gradient.gradient.inheritTransformation = false;
	gradient.gradient.matrix = {0.5, 0.25, -0.25, 0.5, 10, -3};
	// Two stops share offset 0.5 with different colours, so a write or read that swapped equal
	// offsets would fail the comparison.
	gradient.gradient.stops = {{0.0f, {0, 0, 0, 255}}, {0.5f, {9, 9, 9, 9}},
		{0.5f, {7, 7, 7, 7}}};
	gradient.gradient.className = "";
	icon.styles.push_back(gradient);

	Shape current;
	current.styleIndex = 1;
	current.pathIndices = {0, 1};
	current.hinting = true;
	current.minVisibilityScale = 0.5f;
	current.maxVisibilityScale = 1.5f;
	current.transformation = {1, 0, 0, 1, 3, 4};
	Transformer affine;
	affine.kind = TRANSFORMER_AFFINE;
	affine.name = "turn";
	affine.matrix = {0, 1, -1, 0, 64, 0};
	Transformer perspective;
	perspective.kind = TRANSFORMER_PERSPECTIVE;
	perspective.name = "Perspective";
	perspective.perspective[2] = 0.001;
	Transformer contour;
	contour.kind = TRANSFORMER_CONTOUR;
	contour.name = "Contour";
	contour.lineJoin = JOIN_MITER_REVERT;
	contour.innerJoin = INNER_JAG;
	contour.width = -2.5;
	contour.miterLimit = 7;
	contour.innerMiterLimit = 2;
	Transformer stroke;
	stroke.name = "Stroke";
	stroke.lineCap = CAP_SQUARE;
	stroke.lineJoin = JOIN_MITER_ROUND;
	stroke.innerJoin = INNER_ROUND;
	stroke.shorten = 1.5;
	// The order is part of the data: the loop below compares transformers by position.
	current.transformers = {affine, perspective, contour, stroke};
	icon.shapes.push_back(current);
	// A copy that differs in the type field, name and transformers. It checks that a shape without
	// the field is written without it again.
	Shape older = current;
	older.hasTypeField = false;
	older.name = "older";
	older.transformers = {stroke};
	icon.shapes.push_back(older);

	std::vector<uint8> bytes;
	ASSERT_EQ(B_OK, WriteMessageIcon(icon, &bytes));
	Icon read;
	ASSERT_EQ(B_OK, ReadMessageIcon(bytes.data(), bytes.size(), &read));

	ASSERT_EQ(2u, read.paths.size());
	EXPECT_EQ(path.name, read.paths[0].name);
	EXPECT_TRUE(path.vertices == read.paths[0].vertices);
	EXPECT_TRUE(read.paths[0].closed);
	EXPECT_TRUE(read.paths[1].vertices.empty());

	ASSERT_EQ(2u, read.styles.size());
	EXPECT_EQ(solid.color, read.styles[0].color);
	EXPECT_FALSE(read.styles[0].hasGradient);
	const Gradient& g = read.styles[1].gradient;
	EXPECT_EQ(GRADIENT_SQRT_XY, g.kind);
	EXPECT_EQ(INTERPOLATION_LINEAR, g.interpolation);
	EXPECT_FALSE(g.inheritTransformation);
	EXPECT_EQ(gradient.gradient.matrix, g.matrix);
	EXPECT_TRUE(gradient.gradient.stops == g.stops);
	EXPECT_EQ("", g.className);

	ASSERT_EQ(2u, read.shapes.size());
	for (size_t i = 0; i < 2; i++) {
		const Shape& e = icon.shapes[i];
		const Shape& a = read.shapes[i];
		EXPECT_EQ(e.name, a.name);
		EXPECT_EQ(e.hasTypeField, a.hasTypeField);
		EXPECT_EQ(e.styleIndex, a.styleIndex);
		EXPECT_EQ(e.pathIndices, a.pathIndices);
		EXPECT_EQ(e.hinting, a.hinting);
		EXPECT_EQ(e.transformation, a.transformation);
		EXPECT_EQ(e.minVisibilityScale, a.minVisibilityScale);
		EXPECT_EQ(e.maxVisibilityScale, a.maxVisibilityScale);
		ASSERT_EQ(e.transformers.size(), a.transformers.size());
		for (size_t t = 0; t < e.transformers.size(); t++) {
			const Transformer& et = e.transformers[t];
			const Transformer& at = a.transformers[t];
			EXPECT_EQ(et.kind, at.kind) << t;
			EXPECT_EQ(et.name, at.name) << t;
			EXPECT_EQ(et.matrix, at.matrix) << t;
			// Compares raw bytes, which is stricter than ==: 0.0 and -0.0 would count as
			// different.
			EXPECT_EQ(0, memcmp(et.perspective, at.perspective,
				sizeof(et.perspective))) << t;
			// Line settings are compared only for contour and stroke, and cap and shorten further
			// down only for stroke.
			if (et.kind == TRANSFORMER_AFFINE
				|| et.kind == TRANSFORMER_PERSPECTIVE)
				continue;
			EXPECT_EQ(et.lineJoin, at.lineJoin) << t;
			EXPECT_EQ(et.innerJoin, at.innerJoin) << t;
			EXPECT_EQ(et.width, at.width) << t;
			EXPECT_EQ(et.miterLimit, at.miterLimit) << t;
			EXPECT_EQ(et.innerMiterLimit, at.innerMiterLimit) << t;
			if (et.kind == TRANSFORMER_STROKE) {
				EXPECT_EQ(et.lineCap, at.lineCap) << t;
				EXPECT_EQ(et.shorten, at.shorten) << t;
			}
		}
	}

	// and the written bytes are stable
	std::vector<uint8> again;
	// Writing the model that was just read also catches differences that the field checks above do
	// not look at.
	ASSERT_EQ(B_OK, WriteMessageIcon(read, &again));
	EXPECT_TRUE(bytes == again);
}


TEST(MessageFormat, EmptyIconIsThreeEmptyContainers)
{
	std::vector<uint8> bytes;
	// The size below adds up to 380 bytes: 4 + 68 + 72 for magic and headers, 20 for the names
	// with their terminating zeros, and 216 for the three items.
	ASSERT_EQ(B_OK, WriteMessageIcon(Icon(), &bytes));
	// magic, root header, three field headers, three names with a
	// length word and an empty 68-byte message each
	EXPECT_EQ(4u + 68 + 3 * 24 + (6 + 7 + 7) + 3 * (4 + 68), bytes.size());
	Icon icon;
	// Starts with one path so that the final check proves a successful read replaces the old
	// contents instead of adding to them.
	icon.paths.resize(1);
	ASSERT_EQ(B_OK, ReadMessageIcon(bytes.data(), bytes.size(), &icon));
	EXPECT_TRUE(icon.paths.empty());
}


// #pragma mark - damaged documents


uint32
Read32(const std::vector<uint8>& bytes, size_t offset)
{
	// Copied with memcpy because offsets here need not be aligned; the length word at dataArea + 6
	// lies at 150. The value is in host byte order, and the caller must make sure four bytes exist
	// at the offset.
	uint32 value;
	memcpy(&value, bytes.data() + offset, 4);
	return value;
}


void
Write32(std::vector<uint8>* bytes, size_t offset, uint32 value)
{
	memcpy(bytes->data() + offset, &value, 4);
}


// Each damaged document must fail without touching the icon.
TEST(MessageFormat, DamagedDocumentsFail)
{
	const std::vector<uint8> good = ReadFixture("Misc_Dragger.iom");
	// The root's first field header (paths) begins at 4 + 68.
	const size_t field0 = 4 + 68;
	// Equals 144, the end of the three 24-byte field headers. The first field's name starts here,
	// followed by its item.
	const size_t dataArea = 4 + 68 + 3 * 24;

	struct Case {
		const char*									name;
		// The lambdas that damage the fixture copy it first, so one case cannot affect the next.
		std::function<std::vector<uint8>()>			make;
	};
	const Case cases[] = {
		{"empty", [] { return std::vector<uint8>(); }},
		{"magic only", [] { return std::vector<uint8>{'I', 'M', 'S', 'G'}; }},
		{"bad magic", [&] {
			std::vector<uint8> bytes = good;
			bytes[0] = 'X';
			return bytes;
		}},
		{"bad message magic", [&] {
			std::vector<uint8> bytes = good;
			// Offset 5 is the second byte of the flattened message behind the four-byte prefix, so
			// the prefix stays valid and only the message's own magic is wrong.
			bytes[5] = 'X';
			return bytes;
		}},
		{"truncated in the header", [&] {
			return std::vector<uint8>(good.begin(), good.begin() + 40);
		}},
		{"truncated in the field headers", [&] {
			// Ends at byte 102, six bytes into the second field header, which starts at 96.
			return std::vector<uint8>(good.begin(), good.begin() + field0 + 30);
		}},
		{"truncated in the data", [&] {
			return std::vector<uint8>(good.begin(), good.begin() + good.size() / 2);
		}},
		{"last byte missing", [&] {
			return std::vector<uint8>(good.begin(), good.end() - 1);
		}},
		{"lying data size", [&] {
			std::vector<uint8> bytes = good;
			// The data size is at offset 36 of the message header. Added to the 140 bytes of
			// header and fields in 32 bits, it would wrap to 124 and look small enough, so the
			// length check must not overflow.
			Write32(&bytes, 4 + 36, 0xfffffff0);
			return bytes;
		}},
		{"lying field count", [&] {
			std::vector<uint8> bytes = good;
			// The field count is at offset 40 of the header. At 24 bytes each, these fields need
			// 0x180000000 bytes, which does not fit in 32 bits.
			Write32(&bytes, 4 + 40, 0x10000000);
			return bytes;
		}},
		{"lying item size", [&] {
			std::vector<uint8> bytes = good;
			// Offset 12 of a field header is the size of that field's data. This value is still
			// positive as a signed number, so a test for negative sizes alone would let it
			// through.
			Write32(&bytes, field0 + 12, 0x7ffffff0);
			return bytes;
		}},
		{"nested message too long", [&] {
			// the length word of the one "paths" item, after "paths\0"
			std::vector<uint8> bytes = good;
			// Only the item's own length grows by 100. The sizes in the root stay correct, so the
			// reader has to check the item against the end of its field.
			Write32(&bytes, dataArea + 6, Read32(bytes, dataArea + 6) + 100);
			return bytes;
		}},
		{"damaged nested message", [&] {
			std::vector<uint8> bytes = good;
			// The first byte of the nested message, just after its length word. The root still
			// parses, so the failure has to come from reading the nested message.
			bytes[dataArea + 6 + 4] = 'X';
			return bytes;
		}},
		{"no containers", [] { return Document(BMessage()); }},
		{"styles missing", [] {
			BMessage root;
			BMessage container;
			root.AddMessage("paths", &container);
			root.AddMessage("shapes", &container);
			return Document(root);
		}},
		{"paths of the wrong type", [] {
			BMessage root = Root({}, {}, {});
			BMessage container;
			// A wrongly typed "path" field fails the whole document, whereas a wrongly typed
			// "point" inside a path merely leaves that path empty.
			container.AddInt32("path", 3);
			root.ReplaceMessage("paths", &container);
			return Document(root);
		}},
	};
	for (const Case& c : cases) {
		std::vector<uint8> bytes = c.make();
		Icon icon;
		// Three placeholder paths act as a marker. The fixture has one path, so a reader that
		// filled the icon before finding the damage would change the count.
		icon.paths.resize(3);
		EXPECT_NE(B_OK, ReadMessageIcon(bytes.data(), bytes.size(), &icon))
			<< c.name;
		EXPECT_EQ(3u, icon.paths.size()) << c.name;
	}
}


// The platform's reader takes a message whose chains miss a field; its
// lookups then do not find that field, and the icon is drawn without it.
TEST(MessageFormat, AFieldNoLookupReachesIsLeftOut)
{
	BMessage style;
	style.AddInt32("color", 0x11223344);
	style.AddString("name", "kept");
	// Flattened without the prefix, so the header offsets used below count from 0.
	std::vector<uint8> flat = Document(style, false);
	// "color" (field 0, bucket 3) chained from bucket 0 instead
	Write32(&flat, 48 + 4 * 0, 0);
	// The bucket table starts at offset 48 with four bytes per bucket, so this is offset 60. The
	// value -1 marks an empty chain: a lookup of "color" goes to bucket 3 and finds nothing,
	// although the field's data is still there.
	Write32(&flat, 48 + 4 * 3, (uint32)-1);

	BMessage root = Root({}, {}, {});
	BMessage styles;
	// Added as raw bytes because AddMessage would flatten the style again with correct chains and
	// undo the patch.
	ASSERT_EQ(B_OK, styles.AddData("style", B_MESSAGE_TYPE, flat.data(),
		flat.size()));
	root.ReplaceMessage("styles", &styles);
	Icon icon = ReadBuilt(root);
	ASSERT_EQ(1u, icon.styles.size());
	EXPECT_EQ("kept", icon.styles[0].name);
	// White is the default for a missing colour, so the stored 0x11223344 was not picked up by
	// walking the fields directly.
	EXPECT_EQ((Color{255, 255, 255, 255}), icon.styles[0].color);
}


// No prefix of a document reads past its end (the sanitizer build checks
// the bytes are never touched).
TEST(MessageFormat, EveryTruncationFails)
{
	std::vector<uint8> good = ReadFixture("Misc_Dragger.iom");
	// Runs from the empty prefix up to one byte short of the full document, which is itself valid
	// and so left out.
	for (size_t size = 0; size < good.size(); size++) {
		// Each prefix gets its own allocation, so a read past its end leaves the buffer. Passing
		// the full document with a smaller size would hide such a read.
		std::vector<uint8> prefix(good.begin(), good.begin() + size);
		Icon icon;
		EXPECT_NE(B_OK, ReadMessageIcon(prefix.data(), prefix.size(), &icon))
			<< size;
	}
}

} // namespace
