/*
 * Checks the flat icon reader and writer against each other, against fixture files and against
 * bytes spelled out by hand. Fixture documents are read, exported and read back, and where the
 * matching flat file is present the export must equal it byte for byte. Smaller tests pin down
 * single encodings (coordinates, 24-bit floats, transformer bodies, path commands) by building an
 * icon or a stream and looking at known offsets. The last groups cover refusal: the writer must
 * reject icons the format cannot hold, the reader must reject damaged data, and both must leave
 * the caller's output as it was.
 */
#include "icon/FlatFormat.h"
#include "icon/MessageFormat.h"

#include "FormatTestSupport.h"

#include <cstring>
#include <functional>

using namespace icon;
using icon_test::ExpectSameFlatMeaning;
using icon_test::ReadFixture;

namespace {

// One flat file with the element counts the reader must report. A null twin means there is no
// document to compare with, so only the counts are checked.
struct FlatFixture {
	const char*	file;
	size_t		paths;
	size_t		styles;
	size_t		shapes;
	const char*	twin;		// the document it was exported from
};

const FlatFixture kFlatIcons[] = {
	{"src_apps_deskbar_icons-rdef_8268.hvif", 5, 4, 5,
		"Deskbar_Window_Hidden.iom"},
	{"src_kits_CountryFlags-rdef_122857.hvif", 1, 3, 6, "TO-Tonga.iom"},
	{"src_apps_haikudepot_HaikuDepot-rdef_4445.hvif", 2, 3, 6,
		"HaikuDepot_Native.iom"},
	{"src_kits_CountryFlags-rdef_96117.hvif", 3, 4, 7,
		"PF-French-Polynesia.iom"},
	{"src_kits_CountryFlags-rdef_97622.hvif", 3, 6, 9, "PH-Philippines.iom"},
	{"src_apps_mail_pictures-rdef_1259.hvif", 3, 6, 7, NULL},
	{"src_add-ons_tracker_opentargetfolder_opentargetfolder-rdef_501.hvif",
		8, 8, 11, "App_OpenTargetFolder.iom"},
	{"src_tests_kits_opengl_glinfo_GLInfo-rdef_438.hvif", 6, 6, 8,
		"Prefs_OpenGL.iom"},
	{"src_kits_tracker_TrackerIcons-rdef_22075.hvif", 9, 8, 10, NULL},
	{"src_apps_haiku3d_Haiku3d-rdef_535.hvif", 10, 6, 11, "App_Haiku3d.iom"},
	{"src_apps_charactermap_CharacterMap-rdef_395.hvif", 9, 6, 17,
		"App_CharacterMap.iom"},
	{"src_servers_midi_midi_server-rdef_1799.hvif", 3, 9, 12, NULL},
	{"src_kits_tracker_TrackerIcons-rdef_23844.hvif", 21, 14, 19, NULL},
	{"src_apps_mediaplayer_MediaPlayer-rdef_715.hvif", 19, 13, 18, NULL},
	{"src_kits_tracker_TrackerIcons-rdef_27189.hvif", 23, 22, 24, NULL},
	{"src_apps_softwareupdater_SoftwareUpdater-rdef_406.hvif", 28, 31, 37,
		NULL},
	{"src_apps_webpositive_WebPositive-rdef_788.hvif", 53, 69, 44, NULL},
};


class FlatFixtureTest : public testing::TestWithParam<FlatFixture> {
};


// Every flat icon reads with its counts; one exported from a document the
// set also holds is that document's export, to the byte.
TEST_P(FlatFixtureTest, ReadsAndMatchesItsDocument)
{
	const FlatFixture& fixture = GetParam();
	std::vector<uint8> flat = ReadFixture(fixture.file);

	Icon icon;
	ASSERT_EQ(B_OK, ReadFlatIcon(flat.data(), flat.size(), &icon));
	EXPECT_EQ(fixture.paths, icon.paths.size());
	EXPECT_EQ(fixture.styles, icon.styles.size());
	EXPECT_EQ(fixture.shapes, icon.shapes.size());

	if (fixture.twin == NULL)
		return;
	std::vector<uint8> document = ReadFixture(fixture.twin);
	Icon source;
	ASSERT_EQ(B_OK, ReadMessageIcon(document.data(), document.size(),
		&source));
	std::vector<uint8> exported;
	// Comparing bytes rather than parsed icons also pins the writer's choices where the format
	// allows several encodings of one value, such as one-byte or two-byte coordinates.
	ASSERT_EQ(B_OK, WriteFlatIcon(source, &exported));
	EXPECT_TRUE(exported == flat) << "export of " << fixture.twin
		<< " differs";
}


INSTANTIATE_TEST_SUITE_P(Fixtures, FlatFixtureTest,
	testing::ValuesIn(kFlatIcons),
	[](const testing::TestParamInfo<FlatFixture>& info) {
		// Test names may hold only letters, digits and underscores and must be unique. The part
		// before the first dot is kept and the rest replaced, so "icons-rdef_8268.hvif" ends as
		// "icons_rdef_8268"; two entries differing only in punctuation would clash.
		std::string name = info.param.file;
		name = name.substr(0, name.find('.'));
		for (char& c : name) {
			// The cast matters: isalnum() is undefined for a negative char.
			if (!isalnum((unsigned char)c))
				c = '_';
		}
		return name;
	});


// Contains every twin named in kFlatIcons as well as documents with no flat counterpart there,
// which can be checked by reading back only.
const char* const kDocuments[] = {
	"Misc_Dragger.iom", "TO-Tonga.iom", "Overlay_Be_2.iom",
	"Deskbar_Window_Hidden.iom", "HaikuDepot_Native.iom",
	"PF-French-Polynesia.iom", "Action_GoBack.iom", "PH-Philippines.iom",
	"Overlay_opendocument.iom", "Mail_Signature.iom", "Device_SD_2.iom",
	"Prefs_OpenGL.iom", "File_Image_2.iom", "App_Haiku3d.iom",
	"File_Diagram.iom", "App_Heidi.iom", "Website_Comment.iom",
	"App_Beacon.iom", "App_OpenTargetFolder.iom", "App_CharacterMap.iom",
	"App_NetSurf_Original.iom",
};


// Points outside -128 ... 192 are clamped by the format, and identity
// affine steps are not written.
Icon
AsExported(Icon icon)
{
	// The icon was passed by value, so the caller's source stays as read.
	for (Shape& shape : icon.shapes) {
		std::vector<Transformer> kept;
		for (const Transformer& transformer : shape.transformers) {
			// A non-identity affine stays in the list, since it changes what is drawn.
			if (transformer.kind != TRANSFORMER_AFFINE
				|| !transformer.matrix.IsIdentity())
				kept.push_back(transformer);
		}
		shape.transformers = kept;
	}

	// The same limits as in the coordinate test below: 250 becomes 192 and -200 becomes -128.
	auto clamp = [](float v) { return std::min(std::max(v, -128.0f), 192.0f); };
	for (Path& path : icon.paths) {
		for (Vertex& vertex : path.vertices) {
			// Handles are clamped as well as points, and x and y independently, so a handle
			// outside the range may change direction.
			for (Point* point : {&vertex.point, &vertex.in, &vertex.out}) {
				point->x = clamp(point->x);
				point->y = clamp(point->y);
			}
		}
	}
	return icon;
}


TEST(FlatFormat, ExportOfEveryDocumentReadsBackTheSame)
{
	for (const char* file : kDocuments) {
		SCOPED_TRACE(file);
		std::vector<uint8> document = ReadFixture(file);
		Icon source;
		ASSERT_EQ(B_OK, ReadMessageIcon(document.data(), document.size(),
			&source));
		std::vector<uint8> flat;
		ASSERT_EQ(B_OK, WriteFlatIcon(source, &flat));
		Icon read;
		ASSERT_EQ(B_OK, ReadFlatIcon(flat.data(), flat.size(), &read));
		// Clamping has to come before the removal of zero-length segments: points at x 200 and 250
		// both land on 192, and the segment between them vanishes only then. The reader merges
		// such points, so the expected icon must too.
		ExpectSameFlatMeaning(icon_test::WithoutZeroLengthSegments(
			AsExported(source), icon_test::FlatTolerance().coordinate), read);
	}
}


// #pragma mark - encodings


// A path of one point (v, 0) is written in the points-only form: magic,
// no styles, one path (flags, count, x, y), no shapes.
std::vector<uint8>
CoordinateBytes(float value)
{
	Icon icon;
	Path path;
	// Both handles sit on the point, so nothing is lost by the points-only form that the flags
	// check below expects.
	path.vertices.push_back({{value, 0}, {value, 0}, {value, 0}, false});
	icon.paths.push_back(path);
	std::vector<uint8> flat;
	EXPECT_EQ(B_OK, WriteFlatIcon(icon, &flat));
	EXPECT_EQ(0x08, flat[6]);
	// The x coordinate starts at byte 8, after magic (4), style count, path count, flags and point
	// count. The last two bytes are y, 0x20 for zero, and the shape count. What remains is one or
	// two bytes of x.
	return std::vector<uint8>(flat.begin() + 8, flat.end() - 2);
}


TEST(FlatFormat, CoordinatesAreEncodedAsThePlatformDoes)
{
	struct Case {
		float				value;
		std::vector<uint8>	bytes;
		float				readBack;
	};
	// Whole values from -32 to 95 take one byte, value + 32: 64 is 0x60. Others take two, with the
	// top bit set over (value + 128) * 102, truncated: 0.5 gives 13107, or 0x3333, stored as b3
	// 33. 12.25 gives 14305.5, cut to 14305, which reads back as 12.245098. Values very close to a
	// whole number use the short form rounded down, so 2.005 reads as 2 but -0.005 as -1.
	const Case cases[] = {
		{0, {0x20}, 0},
		{-32, {0x00}, -32},
		{64, {0x60}, 64},
		{95, {0x7f}, 95},
		{96, {0xd9, 0x40}, 96},
		{0.5f, {0xb3, 0x33}, 0.5f},
		{-0.5f, {0xb2, 0xcd}, -0.5f},
		{12.25f, {0xb7, 0xe1}, 12.245098f},
		{2.005f, {0x22}, 2},
		{-0.005f, {0x1f}, -1},
		{250, {0xff, 0x80}, 192},
		{-200, {0x80, 0x00}, -128},
	};
	for (const Case& c : cases) {
		std::vector<uint8> bytes = CoordinateBytes(c.value);
		EXPECT_TRUE(bytes == c.bytes) << c.value;

		// The stream is assembled from the expected bytes, not from the writer's output, so a
		// mistake shared by writer and reader cannot hide.
		std::vector<uint8> flat = {'n', 'c', 'i', 'f', 0, 1, 0x08, 1};
		flat.insert(flat.end(), c.bytes.begin(), c.bytes.end());
		flat.insert(flat.end(), {0x20, 0});
		Icon icon;
		ASSERT_EQ(B_OK, ReadFlatIcon(flat.data(), flat.size(), &icon));
		ASSERT_EQ(1u, icon.paths[0].vertices.size());
		EXPECT_NEAR(c.readBack, icon.paths[0].vertices[0].point.x, 1e-4)
			<< c.value;
	}
}


// A shape's matrix is six 24-bit floats; sx is the first.
TEST(FlatFormat, MatrixValuesAre24BitFloats)
{
	struct Case {
		double				value;
		std::vector<uint8>	bytes;
		float				readBack;
	};
	// The layout is a sign bit, 6 exponent bits biased by 32 and 17 mantissa bits. For 0.1 the
	// exponent field is 28, meaning 1/16, and the mantissa 0x13333 adds 0.599998, giving
	// 0.0999999. Magnitudes whose exponent does not fit are stored as zero at both ends: 1e-12 is
	// too small, and 5e9, above 2 to the 32nd, would need exponent field 64.
	const Case cases[] = {
		{1.0, {0x40, 0x00, 0x00}, 1.0f},
		{0.5, {0x3e, 0x00, 0x00}, 0.5f},
		{-2.0, {0xc2, 0x00, 0x00}, -2.0f},
		{32.0, {0x4a, 0x00, 0x00}, 32.0f},
		{0.1, {0x39, 0x33, 0x33}, 0.0999999f},
		{0.0, {0x00, 0x00, 0x00}, 0.0f},
		{1e-12, {0x00, 0x00, 0x00}, 0.0f},
		{5e9, {0x00, 0x00, 0x00}, 0.0f},
	};
	for (const Case& c : cases) {
		Icon icon;
		icon.styles.push_back(Style());
		Shape shape;
		shape.styleIndex = 0;
		shape.transformation.sx = c.value;
		// Keeps the matrix from being an identity or a plain translation, so the full six-value
		// form (flag 0x02) is needed even when sx is 1.
		shape.transformation.shy = 0.5;
		icon.shapes.push_back(shape);
		std::vector<uint8> flat;
		ASSERT_EQ(B_OK, WriteFlatIcon(icon, &flat));
		// magic, style count, grey style (2), path count, shape count,
		// kind, style, path count, flags
		ASSERT_EQ(0x02, flat[12]) << c.value;
		// Bytes 13 to 15 are sx; shy follows at 16.
		EXPECT_TRUE(std::vector<uint8>(flat.begin() + 13, flat.begin() + 16)
			== c.bytes) << c.value;

		Icon read;
		ASSERT_EQ(B_OK, ReadFlatIcon(flat.data(), flat.size(), &read));
		EXPECT_NEAR(c.readBack, read.shapes[0].transformation.sx, 1e-6)
			<< c.value;
	}
}


// Whole widths from -128 to 127 and whole miter limits survive; the rest
// is truncated towards zero and pinned to the byte's range.
TEST(FlatFormat, TransformerBodies)
{
	// The expected bytes are the kind, the width + 128, the options and the miter limit. A stroke
	// packs its options as cap << 4 | join, so a square cap (1) with a round join (2) is 0x12; a
	// contour stores the join alone.
	struct Case {
		TransformerKind		kind;
		double				width;
		double				miterLimit;
		LineJoin			join;
		LineCap				cap;
		std::vector<uint8>	bytes;
	};
	// Truncation happens before 128 is added: -1.5 becomes -1 and then 127 (0x7f), whereas adding
	// first would give 126. Out of range, 300 pins to 0xff and -300 to 0x00.
	const Case cases[] = {
		{TRANSFORMER_STROKE, 2, 4, JOIN_MITER, CAP_BUTT, {0x17, 0x82, 0x00, 4}},
		{TRANSFORMER_STROKE, 1.5, 4.9, JOIN_ROUND, CAP_SQUARE,
			{0x17, 0x81, 0x12, 4}},
		{TRANSFORMER_STROKE, 0, 0, JOIN_BEVEL, CAP_ROUND, {0x17, 0x80, 0x23, 0}},
		{TRANSFORMER_STROKE, 300, 1000, JOIN_MITER, CAP_BUTT,
			{0x17, 0xff, 0x00, 0xff}},
		{TRANSFORMER_CONTOUR, -1.5, 4, JOIN_MITER_ROUND, CAP_BUTT,
			{0x15, 0x7f, 0x04, 4}},
		{TRANSFORMER_CONTOUR, -2.5, 2, JOIN_ROUND, CAP_BUTT,
			{0x15, 0x7e, 0x02, 2}},
		{TRANSFORMER_CONTOUR, -300, -1, JOIN_MITER, CAP_BUTT,
			{0x15, 0x00, 0x00, 0}},
	};
	for (const Case& c : cases) {
		Icon icon;
		icon.styles.push_back(Style());
		Shape shape;
		shape.styleIndex = 0;
		Transformer transformer;
		transformer.kind = c.kind;
		transformer.width = c.width;
		transformer.miterLimit = c.miterLimit;
		transformer.lineJoin = c.join;
		transformer.lineCap = c.cap;
		shape.transformers.push_back(transformer);
		icon.shapes.push_back(shape);
		std::vector<uint8> flat;
		ASSERT_EQ(B_OK, WriteFlatIcon(icon, &flat));
		// The transformer is the last thing in the last shape, so its body is the final four bytes
		// whatever comes before it.
		EXPECT_TRUE(std::vector<uint8>(flat.end() - 4, flat.end()) == c.bytes)
			<< c.kind << " width " << c.width;
	}
}


TEST(FlatFormat, WorkedExample)
{
	// After the magic: one style of kind 3 (RGB), red; one path with flags 0x0a, points only
	// (0x08) and closed (0x02), and 4 points, where 0x28 is 8 and 0x58 is 56. Then two shapes of
	// kind 0x0a, each with style 0 and one path, number 0. The first has no flags; the second has
	// 0x10 for transformers, then one stroke of width 2 with miter limit 4.
	const std::vector<uint8> expected = {
		0x6e, 0x63, 0x69, 0x66,
		0x01, 0x03, 0xff, 0x00, 0x00,
		0x01, 0x0a, 0x04, 0x28, 0x28, 0x58, 0x28, 0x58, 0x58, 0x28, 0x58,
		0x02,
		0x0a, 0x00, 0x01, 0x00, 0x00,
		0x0a, 0x00, 0x01, 0x00, 0x10, 0x01, 0x17, 0x82, 0x00, 0x04,
	};

	Icon icon;
	Style red;
	red.color = {255, 0, 0, 255};
	icon.styles.push_back(red);
	Path square;
	square.closed = true;
	for (Point point : {Point{8, 8}, Point{56, 8}, Point{56, 56},
			Point{8, 56}})
		square.vertices.push_back({point, point, point, false});
	icon.paths.push_back(square);
	Shape fill;
	fill.styleIndex = 0;
	fill.pathIndices = {0};
	icon.shapes.push_back(fill);
	Shape outline = fill;
	Transformer stroke;
	// Kind, join, cap and miter limit are left at their defaults, so the expected bytes also fix
	// those: a stroke, mitred, butt-capped, limit 4.
	stroke.width = 2;
	outline.transformers.push_back(stroke);
	icon.shapes.push_back(outline);

	std::vector<uint8> flat;
	ASSERT_EQ(B_OK, WriteFlatIcon(icon, &flat));
	EXPECT_TRUE(flat == expected);

	Icon read;
	// Reads the literal bytes rather than the writer's output, so the reader is checked on its
	// own.
	ASSERT_EQ(B_OK, ReadFlatIcon(expected.data(), expected.size(), &read));
	ExpectSameFlatMeaning(icon, read);
}


// One of the platform's icons has 4-byte stroke bodies; read that way, it
// parses to its end and its strokes are what the platform drew.
TEST(FlatFormat, EarlyStrokeBodiesAreRecognised)
{
	std::vector<uint8> flat
		= ReadFixture("src_kits_tracker_TrackerIcons-rdef_22075.hvif");
	Icon icon;
	ASSERT_EQ(B_OK, ReadFlatIcon(flat.data(), flat.size(), &icon));
	ASSERT_EQ(10u, icon.shapes.size());
	int strokes = 0;
	for (const Shape& shape : icon.shapes) {
		for (const Transformer& transformer : shape.transformers) {
			// A wrong guess at the body length would shift the bytes after it, and they would
			// decode as other kinds or values; hence the check on every transformer and on the
			// total of two.
			ASSERT_EQ(TRANSFORMER_STROKE, transformer.kind);
			EXPECT_EQ(4.0, transformer.width);
			EXPECT_EQ(4.0, transformer.miterLimit);
			EXPECT_EQ(JOIN_MITER, transformer.lineJoin);
			EXPECT_EQ(CAP_BUTT, transformer.lineCap);
			strokes++;
		}
	}
	EXPECT_EQ(2, strokes);
	// its last shape has the default visibility range stored explicitly
	EXPECT_EQ(0.0f, icon.shapes.back().minVisibilityScale);
	// The stored byte is divided by 63.75, so 255 stands for exactly 4.
	EXPECT_EQ(4.0f, icon.shapes.back().maxVisibilityScale);
	// its kind-1 style holds a grey colour
	EXPECT_FALSE(icon.styles[0].hasGradient);
}


TEST(FlatFormat, PathsWithoutPointsAndUnsortedStops)
{
	std::vector<uint8> flat
		= ReadFixture("src_apps_webpositive_WebPositive-rdef_788.hvif");
	Icon icon;
	ASSERT_EQ(B_OK, ReadFlatIcon(flat.data(), flat.size(), &icon));
	int empty = 0;
	for (const Path& path : icon.paths)
		empty += path.vertices.empty();
	// A path without points has to keep its place, because shapes refer to paths by index and
	// dropping one would shift those after it.
	EXPECT_EQ(2, empty);

	flat = ReadFixture("src_apps_mail_pictures-rdef_1259.hvif");
	// The same icon object is used again: a successful read replaces the earlier contents and does
	// not add to them.
	ASSERT_EQ(B_OK, ReadFlatIcon(flat.data(), flat.size(), &icon));
	bool diamond = false;
	for (const Style& style : icon.styles) {
		diamond |= style.hasGradient
			&& style.gradient.kind == GRADIENT_DIAMOND;
		// Solid styles have no stops to compare, and starting at 1 keeps the unsigned index from
		// wrapping. Equal offsets are allowed, as two stops at one place make a hard edge.
		for (size_t i = 1; i < style.gradient.stops.size(); i++) {
			EXPECT_LE(style.gradient.stops[i - 1].offset,
				style.gradient.stops[i].offset);
		}
	}
	EXPECT_TRUE(diamond);
}


// #pragma mark - hand-made streams


std::vector<uint8>
Stream(std::initializer_list<uint8> body)
{
	// Adds just the magic; the body must begin with its own style count.
	std::vector<uint8> bytes = {'n', 'c', 'i', 'f'};
	bytes.insert(bytes.end(), body);
	return bytes;
}


// one grey style, one two-point path, then the given shapes part
std::vector<uint8>
WithShapes(std::initializer_list<uint8> shapes)
{
	// Style kind 5 is one grey byte. Path flags 0x08 mean points only, here (0, 0) and (32, 32).
	// The given part must start with the shape count, and the valid indices in it are style 0 and
	// path 0.
	std::vector<uint8> bytes = Stream({1, 5, 0x80, 1, 0x08, 2, 0x20, 0x20,
		0x40, 0x40});
	bytes.insert(bytes.end(), shapes);
	return bytes;
}


TEST(FlatFormat, UnknownKindsAreSkippedByLength)
{
	// an unknown style kind, then a solid RGB style
	std::vector<uint8> flat = Stream({2, 9, 2, 0, 0xaa, 0xbb, 3, 1, 2, 3,
		0, 2, 0x30, 2, 0, 0xee, 0xee, 0x0a, 0, 0, 0});
	Icon icon;
	// Unknown entries carry a 16-bit length, low byte first, so 2, 0 skips two bytes. The stream
	// declares two styles and two shapes, and one of each is expected to remain.
	ASSERT_EQ(B_OK, ReadFlatIcon(flat.data(), flat.size(), &icon));
	ASSERT_EQ(1u, icon.styles.size());
	EXPECT_EQ((Color{1, 2, 3, 255}), icon.styles[0].color);
	ASSERT_EQ(1u, icon.shapes.size());

	// an unknown transformer between two strokes
	flat = WithShapes({1, 0x0a, 0, 1, 0, 0x10, 3, 0x17, 0x81, 0x22, 4, 0x40,
		1, 0, 0x55, 0x17, 0x83, 0, 2, 0xff, 0xff});
	// The middle transformer, kind 0x40, has length 1 and body 0x55. Skipping one byte too many or
	// too few would spoil the second stroke, whose width 0x83 must read as 3.
	ASSERT_EQ(B_OK, ReadFlatIcon(flat.data(), flat.size(), &icon));
	ASSERT_EQ(1u, icon.shapes.size());
	const std::vector<Transformer>& t = icon.shapes[0].transformers;
	ASSERT_EQ(2u, t.size());
	EXPECT_EQ(1.0, t[0].width);
	EXPECT_EQ(JOIN_ROUND, t[0].lineJoin);
	EXPECT_EQ(CAP_ROUND, t[0].lineCap);
	EXPECT_EQ(3.0, t[1].width);
	EXPECT_EQ(2.0, t[1].miterLimit);
	// and the trailing ff ff are ignored
}


TEST(FlatFormat, ShapeFieldsAreRead)
{
	Icon icon;
	// translation, then hinting with a visibility range and a contour
	std::vector<uint8> flat = WithShapes({2,
		0x0a, 0, 2, 0, 7, 0x20, 0x2c, 0x20,
		0x0a, 0, 1, 0, 0x04 | 0x08 | 0x10, 16, 32, 1, 0x15, 0x7e, 3, 9});
	// Shape one has flag 0x20, a translation held as two coordinates: 0x2c is 44 - 32 = 12 and
	// 0x20 is 0. Shape two combines 0x04 for hinting, 0x08 for two visibility bytes and 0x10 for
	// transformers, which follow in that order.
	ASSERT_EQ(B_OK, ReadFlatIcon(flat.data(), flat.size(), &icon));
	ASSERT_EQ(2u, icon.shapes.size());
	const Shape& moved = icon.shapes[0];
	// The stream has a single path, so index 7 names nothing. The reader drops it and keeps the
	// shape, whereas a style index past the end fails the whole icon.
	EXPECT_EQ(std::vector<int32>{0}, moved.pathIndices);	// 7 is skipped
	EXPECT_EQ(12.0, moved.transformation.tx);
	EXPECT_TRUE(moved.transformation.IsTranslation());
	const Shape& other = icon.shapes[1];
	EXPECT_TRUE(other.hinting);
	EXPECT_FLOAT_EQ(16 / 63.75f, other.minVisibilityScale);
	EXPECT_FLOAT_EQ(32 / 63.75f, other.maxVisibilityScale);
	ASSERT_EQ(1u, other.transformers.size());
	EXPECT_EQ(TRANSFORMER_CONTOUR, other.transformers[0].kind);
	EXPECT_EQ(-2.0, other.transformers[0].width);
	EXPECT_EQ(JOIN_BEVEL, other.transformers[0].lineJoin);
	EXPECT_EQ(9.0, other.transformers[0].miterLimit);
}


TEST(FlatFormat, PathCommandsAndTidying)
{
	// commands h, v, line, curve: 0 | 1 << 2 | 2 << 4 | 3 << 6
	std::vector<uint8> flat = Stream({0, 1, 0x04 | 0x02, 4, 0xe4,
		0x30, 0x30, 0x28, 0x29, 0x40, 0x40, 0x38, 0x38, 0x48, 0x48, 0});
	Icon icon;
	// Commands are packed four to a byte, lowest bits first, so 0xe4 is h, v, line, curve. From
	// (0, 0), h 0x30 moves x to 16, v 0x30 moves y to 16, and the line goes to (8, 9). The curve
	// then gives its point, in handle and out handle.
	ASSERT_EQ(B_OK, ReadFlatIcon(flat.data(), flat.size(), &icon));
	ASSERT_EQ(1u, icon.paths.size());
	const Path& path = icon.paths[0];
	EXPECT_TRUE(path.closed);
	ASSERT_EQ(4u, path.vertices.size());
	EXPECT_EQ((Point{16, 0}), path.vertices[0].point);
	EXPECT_EQ((Point{16, 16}), path.vertices[1].point);
	EXPECT_EQ((Point{8, 9}), path.vertices[2].point);
	EXPECT_EQ((Point{32, 32}), path.vertices[3].point);
	EXPECT_EQ((Point{24, 24}), path.vertices[3].in);
	EXPECT_EQ((Point{40, 40}), path.vertices[3].out);
	// The handles (24, 24) and (40, 40) lie opposite each other across the point (32, 32), unlike
	// anything the h command can give vertex 0.
	EXPECT_TRUE(path.vertices[3].connected);
	EXPECT_FALSE(path.vertices[0].connected);

	// a point repeated across a degenerate segment is merged into the next
	flat = Stream({0, 1, 0, 3,
		0x30, 0x30, 0x28, 0x28, 0x30, 0x30,
		0x30, 0x30, 0x30, 0x30, 0x30, 0x30,
		0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0});
	ASSERT_EQ(B_OK, ReadFlatIcon(flat.data(), flat.size(), &icon));
	// With flags 0 each vertex stores point, in and out. The first two vertices are both at (16,
	// 16) with nothing between them, so three become two.
	ASSERT_EQ(2u, icon.paths[0].vertices.size());
	EXPECT_EQ((Point{16, 16}), icon.paths[0].vertices[0].point);
	// The merged vertex keeps the in handle of the first of the pair; the second one's handle sat
	// on the point itself.
	EXPECT_EQ((Point{8, 8}), icon.paths[0].vertices[0].in);
}


// The reader takes six binary32 floats; the exporter's 24-bit form is
// recognised when that is the reading that ends at the end of the data.
TEST(FlatFormat, AffineBodiesOfBothWidths)
{
	// The affine is the last item of the last shape, so its length alone decides where the data
	// ends: 24 bytes for six binary32 values, 18 for six 24-bit ones. Anything appended after the
	// body would take away what tells them apart.
	auto withAffine = [](const std::vector<uint8>& body) {
		std::vector<uint8> flat = WithShapes({1, 0x0a, 0, 1, 0, 0x10, 1,
			0x14});
		flat.insert(flat.end(), body.begin(), body.end());
		return flat;
	};
	std::vector<uint8> wide;
	for (float value : {2.0f, 0.0f, 0.0f, 2.0f, 1.0f, -1.0f}) {
		uint8 bytes[4];
		memcpy(bytes, &value, 4);
		wide.insert(wide.end(), bytes, bytes + 4);
	}
	std::vector<uint8> narrow = {0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0x42, 0, 0,
		0x40, 0, 0, 0xc0, 0, 0};

	for (const std::vector<uint8>* body : {&wide, &narrow}) {
		std::vector<uint8> flat = withAffine(*body);
		Icon icon;
		ASSERT_EQ(B_OK, ReadFlatIcon(flat.data(), flat.size(), &icon));
		ASSERT_EQ(1u, icon.shapes[0].transformers.size());
		const Transformer& affine = icon.shapes[0].transformers[0];
		EXPECT_EQ(TRANSFORMER_AFFINE, affine.kind);
		// The order is sx, shy, shx, sy, tx, ty. In the narrow body 0x42 is 2, 0x40 is 1 and 0xc0
		// is -1, so both bodies must give the same matrix.
		EXPECT_EQ((Matrix{2, 0, 0, 2, 1, -1}), affine.matrix);
	}
}


// The writer never emits an affine transformer: the platform's reader
// would misread it and everything after it.
TEST(FlatFormat, AffineTransformersAreFoldedAway)
{
	Icon icon;
	icon.styles.push_back(Style());
	Style gradient;
	gradient.hasGradient = true;
	gradient.gradient.stops = {{0, {0, 0, 0, 255}}, {1, {255, 255, 255, 255}}};
	icon.styles.push_back(gradient);
	Path path;
	path.vertices.push_back({{1, 2}, {1, 2}, {1, 2}, false});
	path.vertices.push_back({{10, 2}, {10, 2}, {12, 4}, false});
	icon.paths.push_back(path);

	Transformer identity;
	identity.kind = TRANSFORMER_AFFINE;
	Transformer turn = identity;
	// Maps (x, y) to (32 - y, x): (1, 2) becomes (30, 1), (10, 2) becomes (30, 10) and the handle
	// (12, 4) becomes (28, 12).
	turn.matrix = {0, 1, -1, 0, 32, 0};
	Transformer stroke;

	Shape shape;
	shape.styleIndex = 1;
	shape.pathIndices = {0};
	// identity dropped, the leading turn moved into a copy of the path
	shape.transformers = {identity, turn, stroke, identity};
	icon.shapes.push_back(shape);
	// after a stroke on a solid style: the same map as a perspective
	Shape late = shape;
	// A map that follows a stroke bends the stroke's outline too, so it cannot be moved into the
	// path's points as in the first shape. A solid colour has no geometry, so a perspective can
	// carry the map instead.
	late.styleIndex = 0;
	late.transformers = {stroke, turn};
	icon.shapes.push_back(late);

	std::vector<uint8> flat;
	ASSERT_EQ(B_OK, WriteFlatIcon(icon, &flat));
	Icon read;
	ASSERT_EQ(B_OK, ReadFlatIcon(flat.data(), flat.size(), &read));

	// The path is copied, not changed in place, because the second shape still uses the original
	// at index 0. The turned copy is appended, and the first shape is pointed at index 1.
	ASSERT_EQ(2u, read.paths.size());
	EXPECT_TRUE(read.paths[0].vertices[0].point == path.vertices[0].point);
	ASSERT_EQ(2u, read.paths[1].vertices.size());
	EXPECT_EQ((Point{30, 1}), read.paths[1].vertices[0].point);
	EXPECT_EQ((Point{30, 10}), read.paths[1].vertices[1].point);
	EXPECT_EQ((Point{28, 12}), read.paths[1].vertices[1].out);
	ASSERT_EQ(2u, read.shapes.size());
	EXPECT_EQ(std::vector<int32>{1}, read.shapes[0].pathIndices);
	ASSERT_EQ(1u, read.shapes[0].transformers.size());
	EXPECT_EQ(TRANSFORMER_STROKE, read.shapes[0].transformers[0].kind);

	EXPECT_EQ(std::vector<int32>{0}, read.shapes[1].pathIndices);
	ASSERT_EQ(2u, read.shapes[1].transformers.size());
	const Transformer& perspective = read.shapes[1].transformers[1];
	EXPECT_EQ(TRANSFORMER_PERSPECTIVE, perspective.kind);
	// The affine as a 3 by 3 matrix: sx, shy, 0, then shx, sy, 0, then tx, ty, 1.
	const double expected[9] = {0, 1, 0, -1, 0, 0, 32, 0, 1};
	for (int i = 0; i < 9; i++)
		EXPECT_EQ(expected[i], perspective.perspective[i]) << i;

	// after a stroke on a gradient, the perspective would bend the
	// gradient too: that icon cannot be written
	icon.shapes[1].styleIndex = 1;
	// A different error from the B_BAD_VALUE given for broken limits: every count and index here
	// is valid, but the drawing has no equivalent in the format.
	EXPECT_EQ(B_NOT_ALLOWED, WriteFlatIcon(icon, &flat));
}


TEST(FlatFormat, IconsOverTheLimitsAreRefused)
{
	Path point;
	point.vertices.push_back(Vertex());
	struct Case {
		const char*					name;
		std::function<void(Icon*)>	spoil;
	};
	// Counts are stored in one byte, so 255 is the most the format can hold and each count case
	// goes one past it. Each function changes one thing in an otherwise writable icon.
	const Case cases[] = {
		{"256 styles", [](Icon* icon) { icon->styles.resize(256); }},
		{"256 paths", [&](Icon* icon) { icon->paths.resize(256, point); }},
		{"256 shapes", [](Icon* icon) {
			icon->shapes.resize(256, icon->shapes[0]);
		}},
		{"256 points", [](Icon* icon) {
			icon->paths[0].vertices.resize(256);
		}},
		{"256 paths in a shape", [](Icon* icon) {
			icon->shapes[0].pathIndices.resize(256, 0);
		}},
		{"256 transformers", [](Icon* icon) {
			icon->shapes[0].transformers.resize(256);
		}},
		{"256 stops", [](Icon* icon) {
			icon->styles[0].hasGradient = true;
			icon->styles[0].gradient.stops.resize(256);
		}},
		{"style index past the end", [](Icon* icon) {
			icon->shapes[0].styleIndex = 1;
		}},
		{"path index past the end", [](Icon* icon) {
			icon->shapes[0].pathIndices = {1};
		}},
		{"more bytes than a reader takes", [](Icon* icon) {
			// Every coordinate has a fraction and takes two bytes, so a vertex with both handles
			// takes 12. That is 3060 bytes of coordinates per path and 780300 for 255 paths. Path
			// and point counts stay at the permitted 255, which leaves the total size as the only
			// reason to refuse.
			Path curve;
			for (int i = 0; i < 255; i++) {
				Vertex vertex;
				vertex.point = {100.5f, 0.5f + i / 3.0f};
				vertex.in = {120.5f, 10.5f};
				vertex.out = {-20.5f, 150.5f};
				curve.vertices.push_back(vertex);
			}
			icon->paths.assign(255, curve);
		}},
	};
	for (const Case& c : cases) {
		Icon icon;
		icon.styles.push_back(Style());
		icon.paths.push_back(point);
		Shape shape;
		shape.styleIndex = 0;
		shape.pathIndices = {0};
		icon.shapes.push_back(shape);
		std::vector<uint8> flat;
		// Writing the unspoiled icon first shows that the later refusal comes from the change, and
		// fills the buffer with bytes to compare against.
		ASSERT_EQ(B_OK, WriteFlatIcon(icon, &flat)) << c.name;
		c.spoil(&icon);
		std::vector<uint8> before = flat;
		EXPECT_EQ(B_BAD_VALUE, WriteFlatIcon(icon, &flat)) << c.name;
		// A failed write must not touch the output, so a caller keeps its last good data.
		EXPECT_TRUE(flat == before) << c.name;
	}
}


// #pragma mark - damaged flat icons


TEST(FlatFormat, DamagedIconsFail)
{
	struct Case {
		const char*				name;
		std::vector<uint8>		bytes;
	};
	// Begins as a valid icon with no styles, paths or shapes. Trailing bytes are otherwise
	// ignored, so the size limit is what must reject it.
	std::vector<uint8> huge = Stream({0, 0, 0});
	huge.resize(kMaxFlatIconSize + 1);
	// The "lying" entries declare more elements than the remaining bytes can hold; the truncated
	// ones stop inside a single value. The reader has to check the remaining length before each
	// part, not just at the start.
	const Case cases[] = {
		{"empty", {}},
		{"magic only", Stream({})},
		{"bad magic", {'n', 'c', 'i', 'g', 0, 0, 0}},
		{"document magic", {'I', 'M', 'S', 'G', 0, 0, 0}},
		{"lying style count", Stream({255, 5, 0})},
		{"lying path count", Stream({0, 200})},
		{"lying shape count", Stream({0, 0, 9, 0x0a, 0})},
		{"lying point count", Stream({0, 1, 0x08, 255, 0x20, 0x20})},
		{"lying stop count", Stream({1, 2, 0, 0, 200, 0, 1, 2, 3, 4})},
		{"lying command count", Stream({0, 1, 0x04, 200, 0xff})},
		{"unknown style longer than the data", Stream({1, 9, 0xff, 0x7f, 0})},
		{"unknown shape longer than the data",
			Stream({0, 0, 1, 0x0b, 0x10, 0x00, 1, 2})},
		{"truncated gradient matrix", Stream({1, 2, 0, 0x02, 0, 0x40, 0})},
		{"truncated two-byte coordinate", Stream({0, 1, 0x08, 1, 0x20, 0x80})},
		{"style index past the end", WithShapes({1, 0x0a, 1, 0, 0})},
		{"shape without its flags", WithShapes({1, 0x0a, 0, 0})},
		{"truncated shape matrix", WithShapes({1, 0x0a, 0, 0, 0x02, 0x40})},
		{"truncated visibility", WithShapes({1, 0x0a, 0, 0, 0x08, 0x10})},
		{"lying transformer count", WithShapes({1, 0x0a, 0, 0, 0x10, 9, 0x17,
			0x81, 0, 4})},
		{"truncated perspective", WithShapes({1, 0x0a, 0, 0, 0x10, 1, 0x16,
			0x40, 0, 0})},
		{"larger than the platform reads", huge},
	};
	for (const Case& c : cases) {
		Icon icon;
		// The three paths are a marker: if a failed read had cleared or partly filled the icon,
		// the count below would differ.
		icon.paths.resize(3);
		// The "empty" case may pass a null pointer with size 0, since that is what an empty
		// vector's data() can return. No particular error code is required.
		EXPECT_NE(B_OK, ReadFlatIcon(c.bytes.data(), c.bytes.size(), &icon))
			<< c.name;
		EXPECT_EQ(3u, icon.paths.size()) << c.name;
	}
}


TEST(FlatFormat, EveryTruncationFails)
{
	// The second file has the early 4-byte stroke bodies, so cutting it also checks that no
	// shortened prefix becomes acceptable under the other reading. Both files must need their very
	// last byte; one with ignored trailing bytes would pass some cuts.
	for (const char* file : {"src_apps_haikudepot_HaikuDepot-rdef_4445.hvif",
			"src_kits_tracker_TrackerIcons-rdef_22075.hvif"}) {
		std::vector<uint8> flat = ReadFixture(file);
		for (size_t size = 0; size < flat.size(); size++) {
			// Copying the prefix gives it its own allocation, so a read past the cut leaves the
			// buffer and a memory checker can report it, instead of quietly finding the rest of
			// the file.
			std::vector<uint8> prefix(flat.begin(), flat.begin() + size);
			Icon icon;
			EXPECT_NE(B_OK, ReadFlatIcon(prefix.data(), prefix.size(), &icon))
				<< file << " cut at " << size;
		}
	}
}

} // namespace
