/*
 * Tests the resource compiler from the outside: scripts are written to a folder, the tool is run
 * on them, and its exit code, error text and output file are checked. Three tables carry most
 * cases: scripts against exact bytes, short forms against their long-hand equivalents, and faulty
 * scripts against one exact error line. Single tests cover what takes several runs or files, such
 * as search order, merging and output names. Compile() uses the same file names on each call, so a
 * test loads what it wants to keep before it compiles again in that folder.
 */
#include "ToolRunner.h"

#include <Resources.h>

#include <map>


namespace {

typedef std::vector<uint8> Bytes;


// Keeps only the hex digits and pairs them up, so blanks can group the bytes in any way: "2c 0100"
// gives 2c, 01, 00. A last digit without a partner is dropped without an error, so an expected
// value needs an even number of digits.
Bytes
Hex(const std::string& text)
{
	Bytes bytes;
	std::string digits;
	for (char c : text) {
		if (isxdigit((unsigned char)c))
			digits += c;
	}
	for (size_t i = 0; i + 1 < digits.size(); i += 2)
		bytes.push_back((uint8)std::stoi(digits.substr(i, 2), NULL, 16));
	return bytes;
}


// Adds no closing zero. Cases that expect a string resource append '\0' to the text themselves,
// since the compiler stores it with the string.
Bytes
Text(const std::string& text)
{
	return Bytes(text.begin(), text.end());
}


// Joins the parts in order with nothing between them, for expected values that mix numbers, padded
// strings and fill bytes.
Bytes
Concat(std::initializer_list<Bytes> parts)
{
	Bytes out;
	for (const Bytes& part : parts)
		out.insert(out.end(), part.begin(), part.end());
	return out;
}


// A string field of fixed size, zero-padded.
Bytes
Padded(const std::string& text, size_t size)
{
	Bytes bytes(text.begin(), text.end());
	// Also cuts a text longer than size, and a text of exactly size bytes gets no closing zero. A
	// case that expects a cut string therefore passes the shortened text: 63 characters for a
	// field of 64.
	bytes.resize(size, 0);
	return bytes;
}


// The blanks in the first line matter to the MessageWhat case. It skips 17 characters, two groups
// of eight digits and the blank between them, and puts its own start in front of the rest.
// Regrouping these digits would shift that cut.
const char* const kEmptyMessage = "484d4631 00000000 01000000"
	"ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff"
	"00000000 00000000 05000000 ffffffff ffffffff ffffffff ffffffff ffffffff";


// What one run of the compiler leaves behind: the result of the process and the full paths of the
// script and the output. The error tests build the expected message from the script path.
struct Compiled {
	ToolResult	run;
	std::string	script;
	std::string	output;
};


// Writes the script and runs the compiler on it, without judging the result; the caller checks
// run.exitCode. The names test.rdef and out.rsrc are fixed, so a second call in the same folder
// replaces the script and aims at the same output. The merge test and the tests for a kept output
// build on that.
Compiled
Compile(const std::string& dir, const std::string& script,
	const std::vector<std::string>& extra = {})
{
	Compiled compiled;
	compiled.script = dir + "/test.rdef";
	compiled.output = dir + "/out.rsrc";
	WriteText(compiled.script, script);
	std::vector<std::string> args = extra;
	// The extra options come before the output and the script, so an option with a separate value,
	// such as "-I" and its folder, must bring both as two entries.
	args.insert(args.end(), {"-o", compiled.output, compiled.script});
	compiled.run = RunTool(RC, args, dir);
	return compiled;
}


// #pragma mark - one resource per script


struct GoodCase {
	// Becomes the last part of the test's name, so it must be unique in the table and hold only
	// letters, digits and underscores, as GoogleTest demands.
	const char*							name;
	std::string							script;
	// The type the resource must end up with, whether the script gives a type code or leaves it to
	// the data: a bare string becomes 'CSTR', an integer 'LONG', an array 'RAWT'.
	type_code							type;
	int32								id;
	// An empty string here stands for a resource without a name.
	std::string							resourceName;
	// The whole content of the resource, compared byte for byte and in length.
	Bytes								data;
	// Files to create before the run, from a path relative to the test's folder to the content.
	// The default lets cases without imports leave it out.
	std::map<std::string, Bytes>		files = {};
};


// GoogleTest finds this by argument type when it describes a parameter. Without it a failure would
// show the raw bytes of the struct.
void
PrintTo(const GoodCase& c, std::ostream* out)
{
	*out << c.name;
}


// Needs no state of its own: each case gets its folder from TestDir() inside the test body.
class RcCompiles : public testing::TestWithParam<GoodCase> {};


// Runs one row of the table: creates the files it imports, compiles the script, then reads the
// output back through BResources and compares type, id, name and bytes. The checks that later
// lines depend on are ASSERTs, so a failed compile does not lead to reading a file that is not
// there.
TEST_P(RcCompiles, ToTheExpectedBytes)
{
	const GoodCase& c = GetParam();
	std::string dir = TestDir();
	for (const auto& file : c.files) {
		std::string path = dir + "/" + file.first;
		// Always found, since path was just built with a "/" after dir.
		size_t slash = path.rfind('/');
		// Creates the folder in front of the file name, such as icons for "icons/next.iom". With
		// -p it is no error if the folder exists, as it does for a plain name like "x.bin".
		ASSERT_EQ(system(("mkdir -p '" + path.substr(0, slash) + "'")
			.c_str()), 0);
		WriteText(path, std::string(file.second.begin(), file.second.end()));
	}
	Compiled compiled = Compile(dir, c.script);
	ASSERT_EQ(compiled.run.exitCode, 0) << compiled.run.err;
	// Success must also be silent: a warning on a good script fails the test.
	EXPECT_EQ(compiled.run.err, "");

	BResources resources(compiled.output.c_str());
	ASSERT_EQ(resources.InitCheck(), B_OK);
	// With exactly one resource, index 0 below can only be the one under test.
	ASSERT_EQ(resources.CountResources(), 1);
	type_code type;
	int32 id;
	const char* name;
	size_t size;
	ASSERT_TRUE(resources.GetResourceInfo(0, &type, &id, &name, &size));
	EXPECT_EQ(type, c.type);
	EXPECT_EQ(id, c.id);
	EXPECT_EQ(std::string(name), c.resourceName);
	const uint8* data = (const uint8*)resources.LoadResource(type, id, &size);
	// Holds for a resource without any bytes too: BareBuiltinTypeIsNoData expects a size of 0 but
	// still a pointer that is not null.
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(Bytes(data, data + size), c.data);
}


// Gives 260 bytes that serve both as the imported file and as the expected resource. An import
// that stopped at a zero, changed line ends or treated high bytes as signed text would show up as
// a difference.
Bytes
AllByteValues()
{
	Bytes bytes;
	for (int i = 0; i < 256; i++)
		bytes.push_back((uint8)i);
	// The loop has '\n' before '\r', so the pair in this order is added, and two zeros at the end
	// show that trailing zeros are kept.
	bytes.insert(bytes.end(), {'\r', '\n', 0, 0});
	return bytes;
}


// Numbers in the expected bytes are little-endian, and a cast keeps the low bytes: (int8) 300 is
// 0x12c and leaves 2c, (uint16) 65537 is 0x10001 and leaves 01 00. Operators bind as in C, so 0xF0
// | 0x0F & 0x3C is 0xF0 | 0x0C and gives fc000000. An octal escape takes three digits: \101 gives
// 41, while \12 gives the characters 31 32. Positional values fill the fields not yet set, so
// point { y = 2, 1.0 } puts 1.0 into x.
INSTANTIATE_TEST_SUITE_P(Scripts, RcCompiles, testing::Values(
	GoodCase{"StringEscapes",
		"resource(1) \"a\\tb\\n\\\"\\\\\\a\\101\\x41\\0x41\\12\\0z\";",
		'CSTR', 1, "", Hex("61 09 62 0a 22 5c 61 41 41 41 31 32 00 7a 00")},
	GoodCase{"StringsJoinAcrossWhitespace",
		"resource(1) \"ab\"\n\t \"cd\"   \"\";", 'CSTR', 1, "",
		Hex("61626364 00")},
	GoodCase{"Utf8PassesThrough",
		"resource(1) \"\xC3\xA9\";", 'CSTR', 1, "", Hex("c3 a9 00")},
	GoodCase{"IntegerForms",
		"resource(1) array { 42, 0x2A, 0X2a, 052, 0b101010, 08, 0, 'abcd',"
		" -1, - 5, -0xFFFFFFFF, 0x1FFFFFFFF };", 'RAWT', 1, "",
		Hex("2a000000 2a000000 2a000000 2a000000 2a000000 08000000 00000000"
			"64636261 ffffffff fbffffff 01000000 ffffffff")},
	GoodCase{"IntegerCasts",
		"resource(1) array { (int8) 300, (uint16) 65537, "
		"(int64) 0x100000000, (int8) -1, (uint64) -1, (int16) (1 + 2) };",
		'RAWT', 1, "",
		Hex("2c 0100 0000000001000000 ff ffffffffffffffff 0300")},
	// as the platform's rc: a narrow value's bytes in a wider type
	GoodCase{"NarrowValuesWidenWithoutSign",
		"resource(1) array { (int32) ((int8) -1), (int64) ((int16) -1), "
		"(int8) -1 + 0, (int16) ((int8) -128), (int8) ((int16) -1) };",
		'RAWT', 1, "", Hex("ff000000 ffff000000000000 ff000000 8000 ff")},
	GoodCase{"RawOfALiteralKeepsItsSize",
		"resource(1) array { (raw) 12345, (raw) (5), (raw) -1, (raw) 1.5, "
		"(raw) (int16) 7, (raw) (1 + 1) };", 'RAWT', 1, "",
		Hex("3930000000000000 05000000 ffffffffffffffff 000000000000f83f 0700"
			"02000000")},
	GoodCase{"BareBuiltinTypeIsNoData", "resource(1) int64;", 'LLNG', 1, "",
		Hex("")},
	// where the platform's rc is wrong: it sign-extends a high-bit
	// character and dies on this division
	GoodCase{"HighBitFourCharCode", "resource(1) '\xE9" "bcd';", 'LONG', 1, "",
		Hex("646362e9")},
	GoodCase{"SmallestInt32DividedByMinusOne",
		"resource(1) -2147483648 / -1;", 'LONG', 1, "", Hex("00000080")},
	GoodCase{"CastSetsTheType", "resource(1) (uint16) 7;", 'USHT', 1, "",
		Hex("0700")},
	GoodCase{"SizeTypesAreFourBytes",
		"resource(1) array { (size_t) 1, (ssize_t) -1, (time_t) 2,"
		" (off_t) 3 };", 'RAWT', 1, "",
		Hex("01000000 ffffffff 02000000 0300000000000000")},
	GoodCase{"ExpressionsAreInt32",
		"resource(1) array { 1 + 2 * 3, (1 + 2) * 3, 0xF0 | 0x0F & 0x3C,"
		" 6 ^ 3, ~0, 7 % 4 - 10 / 3, (int8) 1 + (int8) 2, -7 / 2 };",
		'RAWT', 1, "",
		Hex("07000000 09000000 fc000000 05000000 ffffffff 00000000 03000000"
			"fdffffff")},
	GoodCase{"BooleansAndFloats",
		"resource(1) array { true, false, 1.5, (double) 2, 2.5e-1, .5, 3.,"
		" 1e1, -1.5, (float) 4 };", 'RAWT', 1, "",
		Hex("01 00 0000c03f 0000000000000040 0000803e 0000003f 00004040"
			"00002041 0000c0bf 00008040")},
	GoodCase{"FloatResource", "resource(1) 1.5;", 'FLOT', 1, "",
		Hex("0000c03f")},
	GoodCase{"BoolResource", "resource(1) true;", 'BOOL', 1, "", Hex("01")},
	GoodCase{"RawDataJoinsAcrossLines",
		"resource(1) $\"0A1bFF\"\n  $\"\" $\"00\";", 'RAWT', 1, "",
		Hex("0a1bff00")},
	GoodCase{"TypeCodeRelabelsOnly", "resource(1) #'LONG' true;", 'LONG', 1,
		"", Hex("01")},
	GoodCase{"OldTypeCodeForm",
		"resource(2, \"magic\") (#'MAGC') $\"DEADBEEF\";", 'MAGC', 2,
		"magic", Hex("deadbeef")},
	GoodCase{"NumericTypeCodes", "resource(3) #0x4D414743 array { 1 };",
		'MAGC', 3, "", Hex("01000000")},
	GoodCase{"DecimalTypeCode", "resource(3) #200 $\"01\";", 200, 3, "",
		Hex("01")},
	GoodCase{"DefaultIdAndNoName", "resource \"x\";", 'CSTR', 1, "",
		Hex("7800")},
	GoodCase{"EmptyIdPart", "resource() (int8) 5;", 'BYTE', 1, "",
		Hex("05")},
	GoodCase{"NameOnly", "resource(\"Label\") 5;", 'LONG', 1, "Label",
		Hex("05000000")},
	GoodCase{"NegativeId", "resource(-7, \"n\") 5;", 'LONG', -7, "n",
		Hex("05000000")},
	GoodCase{"NulCutsTheName", "resource(1, \"ab\\0cd\") 5;", 'LONG', 1,
		"ab", Hex("05000000")},
	GoodCase{"EnumSymbolsAsIds",
		"enum { A = 1000, B, C, D = 'abcd', E, };\n"
		"resource(C, \"c\") 5;", 'LONG', 1002, "c", Hex("05000000")},
	GoodCase{"EnumCountsFromZero",
		"enum { A, B };\nresource(B) 5;", 'LONG', 1, "", Hex("05000000")},
	GoodCase{"FileTypesMessage",
		"resource file_types message {\n"
		"\t\"types\" = \"text/plain\",\n"
		"\t\"types\" = \"image/png\"\n};",
		'MSGG', 1, "BEOS:FILE_TYPES",
		Hex("484d4631 00000000 01000000"
			"ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff"
			"23000000 01000000 05000000"
			"ffffffff ffffffff ffffffff 00000000 ffffffff"
			"0100 0600 52545343 02000000 1d000000 00000000 ffffffff"
			"7479706573 00"
			"0b000000 746578742f706c61696e 00"
			"0a000000 696d6167652f706e67 00")},
	GoodCase{"EmptyFileTypes", "resource file_types;", 'MSGG', 1,
		"BEOS:FILE_TYPES", Hex(kEmptyMessage)},
	GoodCase{"EmptyFileTypesBraces", "resource file_types message { };",
		'MSGG', 1, "BEOS:FILE_TYPES", Hex(kEmptyMessage)},
	GoodCase{"MessageWhat", "resource(4) message('abcd');", 'MSGG', 4, "",
		Hex(std::string("484d4631 64636261") + (kEmptyMessage + 17))},
	GoodCase{"MessageFieldsShareABucket",
		// "types" and "point" both hash to bucket 3: the second is chained
		"resource(4) message { \"types\" = 1, \"point\" = (int8) 2 };",
		'MSGG', 4, "",
		Hex("484d4631 00000000 01000000"
			"ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff"
			"19000000 02000000 05000000"
			"ffffffff ffffffff ffffffff 00000000 ffffffff"
			"0100 0600 474e4f4c 01000000 08000000 00000000 01000000"
			"0100 0600 45545942 01000000 05000000 0e000000 ffffffff"
			"7479706573 00 04000000 01000000"
			"706f696e74 00 01000000 02")},
	GoodCase{"MessageFieldTypeCode",
		"resource(4) message { #'TEST' \"path\" = $\"0102\" };", 'MSGG', 4,
		"",
		Hex("484d4631 00000000 01000000"
			"ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff"
			"0b000000 01000000 05000000"
			"ffffffff 00000000 ffffffff ffffffff ffffffff"
			"0100 0500 54534554 01000000 06000000 00000000 ffffffff"
			"70617468 00 02000000 0102")},
	GoodCase{"AppFlagsExpression",
		"resource app_flags B_EXCLUSIVE_LAUNCH | B_BACKGROUND_APP;", 'APPF',
		1, "BEOS:APP_FLAGS", Hex("06000000")},
	GoodCase{"AppFlagsDefault", "resource app_flags;", 'APPF', 1,
		"BEOS:APP_FLAGS", Hex("00000000")},
	GoodCase{"AppSignature",
		"resource app_signature \"application/x-vnd.test\";", 'MIMS', 1,
		"BEOS:APP_SIG", Text(std::string("application/x-vnd.test") + '\0')},
	GoodCase{"ShortcutIdAndNameOverridden",
		"resource(5, \"sig\") app_signature \"a\";", 'MIMS', 5, "sig",
		Hex("6100")},
	GoodCase{"AppVersionPositionalAndNamed",
		"resource app_version { 1, 2, 3, variety = B_APPV_BETA, 4,\n"
		"\tshort_info = \"s\", long_info = \"l\" \"ong\" };",
		'APPV', 1, "BEOS:APP_VERSION",
		Concat({Hex("01000000 02000000 03000000 02000000 04000000"),
			Padded("s", 64), Padded("long", 256)})},
	GoodCase{"AppVersionCutsLongText",
		"resource app_version { short_info = \"" + std::string(70, 'x')
			+ "\", major = 9 };",
		'APPV', 1, "BEOS:APP_VERSION",
		Concat({Hex("09000000"), Bytes(16, 0), Padded(std::string(63, 'x'),
			64), Bytes(256, 0)})},
	GoodCase{"VectorIconImport",
		"resource vector_icon import \"app.hvif\";", 'VICN', 101, "BEOS:ICON",
		Hex("6e636966 00 ff 0a"), {{"app.hvif", Hex("6e636966 00 ff 0a")}}},
	GoodCase{"VectorIconArray",
		"resource vector_icon array { $\"6E636966\" $\"00\" };", 'VICN', 101,
		"BEOS:ICON", Hex("6e636966 00")},
	GoodCase{"ImportOfABinaryFile",
		"resource(3, \"next\") #'HVIF' import \"icons/next.iom\";", 'HVIF', 3,
		"next", AllByteValues(), {{"icons/next.iom", AllByteValues()}}},
	GoodCase{"ArrayOfMixedItems",
		"resource(4) array { \"ab\", \"cd\", import \"x.bin\","
		" array { (uint8) 1 }, array, message };", 'RAWT', 4, "",
		Concat({Hex("6162 00 6364 00 ffff 01"), Hex(kEmptyMessage)}),
		{{"x.bin", Hex("ffff")}}},
	GoodCase{"CatalogEntry",
		"resource app_name_catalog_entry \"x-vnd.A:System name:A\";", 'CSTR',
		1, "SYS:NAME", Text(std::string("x-vnd.A:System name:A") + '\0')},
	GoodCase{"LargeIconIsPadded", "resource large_icon array { $\"0102\" };",
		'ICON', 101, "BEOS:L:STD_ICON", Concat({Hex("0102"), Bytes(1022, 0)})},
	GoodCase{"MiniIconIsCut", "resource mini_icon import \"big.bin\";",
		'MICN', 101, "BEOS:M:STD_ICON", Bytes(256, 0xAB),
		{{"big.bin", Bytes(300, 0xAB)}}},
	GoodCase{"PngIcon", "resource png_icon $\"89504E47\";", 'PNG ', 101,
		"BEOS:ICON", Hex("89504e47")},
	GoodCase{"RectHasNoDefaultName", "resource rect { 0, 0.5, 15, 15 };",
		'RECT', 1, "", Hex("00000000 0000003f 00007041 00007041")},
	GoodCase{"PointAndColourFields",
		"resource(2) array { point { y = 2, 1.0 }, rgb_color { 255, 128 },"
		" rgb_color { alpha = 7 } };", 'RAWT', 2, "",
		Hex("0000803f 00000040 ff8000ff 00000007")},
	GoodCase{"LongestName",
		"resource(1, \"" + std::string(65534, 'n') + "\") 5;", 'LONG', 1,
		std::string(65534, 'n'), Hex("05000000")},
	GoodCase{"CommentsEverywhere",
		"// line\n/* block\n * more */ resource /**/ (1) // x\n 5 /* y */;",
		'LONG', 1, "", Hex("05000000")}),
	[](const testing::TestParamInfo<GoodCase>& info) {
		// Names each test after its case instead of its index, so that adding a row does not
		// rename the others.
		return std::string(info.param.name);
	});


// #pragma mark - whole scripts


TEST(Rc, WritesResourcesInStatementOrder)
{
	// The ids run 9, 1, 1, 2, 3 and the types are mixed, so neither a file sorted by id nor one
	// grouped by type would pass.
	std::string dir = TestDir();
	Compiled compiled = Compile(dir,
		"resource(9, \"z\") 1;\n"
		"resource(1, \"a\") \"s\";\n"
		"resource app_flags B_SINGLE_LAUNCH;\n"
		"resource(2, \"b\") 2;\n"
		"resource(3) #'HVIF' $\"00\";\n");
	ASSERT_EQ(compiled.run.exitCode, 0) << compiled.run.err;
	BResources resources(compiled.output.c_str());
	// The third entry has id 1 because app_flags is given no id in the script. It does not clash
	// with the string of id 1, as a resource is known by type and id together.
	const struct {
		type_code	type;
		int32		id;
	} expected[] = {{'LONG', 9}, {'CSTR', 1}, {'APPF', 1}, {'LONG', 2},
		{'HVIF', 3}};
	// Must hold before the loop, which takes the first five indexes for granted.
	ASSERT_EQ(resources.CountResources(), 5);
	for (int i = 0; i < 5; i++) {
		type_code type;
		int32 id;
		ASSERT_TRUE(resources.GetResourceInfo(i, &type, &id, NULL, NULL));
		EXPECT_EQ(type, expected[i].type) << i;
		EXPECT_EQ(id, expected[i].id) << i;
	}
}


TEST(Rc, SearchesImportsBesideTheScriptThenInIncludeFolders)
{
	// Each copy of "both" holds the name of its place, so the content of the resource tells which
	// one was imported.
	std::string dir = TestDir();
	ASSERT_EQ(system(("mkdir -p " + dir + "/one " + dir + "/two").c_str()),
		0);
	WriteText(dir + "/both", "script");
	WriteText(dir + "/one/both", "one");
	WriteText(dir + "/two/both", "two");
	// Only the last folder has this file, so finding it shows that the search goes on past the
	// first folder and that --include works like -I.
	WriteText(dir + "/two/second", "second");
	Compiled compiled = Compile(dir,
		"resource(1) import \"both\";\n"
		"resource(2) import \"second\";\n",
		{"-I", dir + "/one", "--include", dir + "/two"});
	ASSERT_EQ(compiled.run.exitCode, 0) << compiled.run.err;
	BResources resources(compiled.output.c_str());
	size_t size;
	// An import without a type code is stored as 'RAWT'.
	const char* data = (const char*)resources.LoadResource('RAWT', 1, &size);
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(std::string(data, size), "script");
	data = (const char*)resources.LoadResource('RAWT', 2, &size);
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(std::string(data, size), "second");

	// without the script's copy, the first include folder wins
	unlink((dir + "/both").c_str());
	compiled = Compile(dir, "resource(1) import \"both\";",
		{"-I", dir + "/one", "-I", dir + "/two"});
	ASSERT_EQ(compiled.run.exitCode, 0) << compiled.run.err;
	// The object still holds the resources of the first run; SetTo() makes it read the file that
	// the second run wrote.
	ASSERT_EQ(resources.SetTo(compiled.output.c_str()), B_OK);
	data = (const char*)resources.LoadResource('RAWT', 1, &size);
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(std::string(data, size), "one");
}


TEST(Rc, CompilesSeveralScriptsIntoOneFile)
{
	// Two good scripts come first, then two pairs that must fail although each pair starts with
	// the same good a.rdef.
	std::string dir = TestDir();
	WriteText(dir + "/a.rdef", "enum { R = 5 };\nresource(R) 1;\n");
	WriteText(dir + "/b.rdef", "resource(6) 2;\n");
	// R is defined in a.rdef only, so this script compiles only if symbols leak from one input to
	// the next.
	WriteText(dir + "/c.rdef", "resource(R) 3;\n");
	// Has the same type and id as the resource in a.rdef, where R is 5.
	WriteText(dir + "/d.rdef", "resource(5) 4;\n");
	ToolResult run = RunTool(RC, {"-o", dir + "/out.rsrc", dir + "/a.rdef",
		dir + "/b.rdef"}, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	BResources resources((dir + "/out.rsrc").c_str());
	EXPECT_EQ(resources.CountResources(), 2);
	EXPECT_TRUE(resources.HasResource('LONG', 5));
	EXPECT_TRUE(resources.HasResource('LONG', 6));

	// symbols do not reach the next script; duplicates across scripts fail
	std::string before = ReadText(dir + "/out.rsrc");
	run = RunTool(RC, {"-o", dir + "/out.rsrc", dir + "/a.rdef",
		dir + "/c.rdef"}, dir);
	EXPECT_EQ(run.exitCode, 1);
	// Column 10 is the R itself: "resource(" takes up the first nine. The message names c.rdef,
	// not the first input.
	EXPECT_EQ(run.err, dir + "/c.rdef:1:10: error: unknown symbol R\n");
	// Nothing of a.rdef may reach the file, although that script was compiled without an error
	// before c.rdef failed.
	EXPECT_EQ(ReadText(dir + "/out.rsrc"), before);
	run = RunTool(RC, {"-o", dir + "/out.rsrc", dir + "/a.rdef",
		dir + "/d.rdef"}, dir);
	EXPECT_EQ(run.exitCode, 1);
	// The error points at the second of the two statements, in the script that repeats the type
	// and id.
	EXPECT_EQ(run.err, dir + "/d.rdef:1:1: error: duplicate resource\n");
}


TEST(Rc, CommandLine)
{
	// Covers how the arguments are read rather than what a script means: first runs that must
	// succeed and where they write, then runs that must fail without writing.
	std::string dir = TestDir();
	WriteText(dir + "/app.rdef", "resource(1) 1;\n");

	// Output names as the platform's rc gives them: after the first input
	// and beside it without -o, the extension forced onto any name.
	mkdir((dir + "/sub").c_str(), 0755);
	// The first input has an extension to be replaced, the second has none, so ".rsrc" is added to
	// its name.
	WriteText(dir + "/sub/a.rdef", "resource(1) 1;\n");
	WriteText(dir + "/sub/plain", "resource(1) 1;\n");
	// The order of the rows counts: those with -d read sub/a.rsrc, which the row for sub/a.rdef
	// has to write first. With -d the forced extension is .rdef instead of .rsrc.
	const struct {
		std::vector<std::string>	args;
		const char*					written;
	} names[] = {
		{{"-o", "out.bin", "app.rdef"}, "out.bin.rsrc"},
		{{"-o", "out", "app.rdef"}, "out.rsrc"},
		{{"-o", "out.rsrc", "app.rdef"}, "out.rsrc"},
		{{"sub/a.rdef"}, "sub/a.rsrc"},
		{{"sub/plain"}, "sub/plain.rsrc"},
		{{"-d", "-o", "dec.txt", "sub/a.rsrc"}, "dec.txt.rdef"},
		{{"-d", "sub/a.rsrc"}, "sub/a.rdef"},
	};
	ToolResult run;
	for (const auto& name : names) {
		// The arguments here are relative names and the results are looked for under dir, unlike
		// the other runs, which pass full paths.
		run = RunTool(RC, name.args, dir, dir);
		EXPECT_EQ(run.exitCode, 0) << name.written << ": " << run.err;
		EXPECT_TRUE(Exists(dir + "/" + name.written)) << name.written;
	}
	// The given name must not appear beside the extended one: "-o out.bin" writes out.bin.rsrc and
	// nothing called out.bin.
	EXPECT_FALSE(Exists(dir + "/out.bin"));
	EXPECT_FALSE(Exists(dir + "/dec.txt"));

	// In turn: no arguments, an option without its value, an output without an input, a value
	// glued to -I, a script given where -d needs a resource file, and an input that does not
	// exist. Gluing is refused for -I, while -D takes it, as the case CommandLineDefines shows.
	const std::vector<std::vector<std::string>> failing = {
		{},
		{"-o"},
		{"-o", dir + "/x.rsrc"},
		{"-Ifoo", dir + "/app.rdef"},
		{"-d", dir + "/app.rdef"},
		{"-o", dir + "/x.rsrc", dir + "/missing.rdef"},
	};
	for (const std::vector<std::string>& args : failing) {
		run = RunTool(RC, args, dir);
		EXPECT_EQ(run.exitCode, 1) << testing::PrintToString(args);
		// Errors that belong to no place in a script start with the tool's name instead of a file,
		// line and column.
		EXPECT_NE(run.err.find("rc: error: "), std::string::npos)
			<< run.err;
		// Checked after each run, so an output created before the failure was noticed would be
		// caught.
		EXPECT_FALSE(Exists(dir + "/x.rsrc"));
	}
	// Asking for help is no error, although no input is given.
	EXPECT_EQ(RunTool(RC, {"--help"}, dir).exitCode, 0);
}


// #pragma mark - constructs and their long-hand forms


// Loads every resource of a file, in index order.
struct Loaded {
	// Type and id identify a resource; the name and the data are what may differ between two files
	// that hold the same ones.
	type_code	type;
	int32		id;
	std::string	name;
	Bytes		data;

	// Lets EXPECT_EQ compare whole vectors of resources. The vectors are compared in order, so two
	// files with the same resources in another order count as different.
	bool operator==(const Loaded& other) const
	{
		return type == other.type && id == other.id && name == other.name
			&& data == other.data;
	}
};


// Prints the type in hex, then switches back to decimal for the id; without std::dec the stream
// would go on in hex for whatever is printed next.
void
PrintTo(const Loaded& r, std::ostream* out)
{
	*out << std::hex << r.type << std::dec << " " << r.id << " \"" << r.name
		<< "\" " << testing::PrintToString(r.data);
}


// Copies all resources out of the file, so the result stays valid when the file is overwritten or
// the BResources object is gone. A file that cannot be opened gives an empty vector and no
// failure, so callers check the size or that there is anything at all.
std::vector<Loaded>
LoadAll(const std::string& path)
{
	std::vector<Loaded> all;
	BResources resources;
	if (resources.SetTo(path.c_str()) != B_OK)
		return all;
	for (int32 i = 0; i < resources.CountResources(); i++) {
		Loaded r;
		const char* name;
		size_t size;
		resources.GetResourceInfo(i, &r.type, &r.id, &name, &size);
		// A resource without a name and one with an empty name become equal here, and a null
		// pointer never reaches std::string.
		r.name = name != NULL ? name : "";
		const uint8* data = (const uint8*)resources.LoadResource(r.type, r.id,
			&size);
		// The data belongs to the BResources object, which ends with this function, so the bytes
		// must be copied.
		r.data.assign(data, data + size);
		all.push_back(r);
	}
	return all;
}


// Two scripts that must give the same resources. This suits constructs whose bytes would be hard
// to write by hand: the long-hand form uses simpler ones that RcCompiles has mostly pinned down.
struct SameCase {
	const char*	name;
	std::string	script;
	// Written without the construct under test, since a mistake shared by both scripts would go
	// unnoticed.
	std::string	longHand;
	// Holds text, not Bytes as in GoodCase, as the files here are scripts and headers to include.
	std::map<std::string, std::string> files = {};
	// Passed to the run of script only. The long-hand form is compiled without them, so it has to
	// spell out what they bring about.
	std::vector<std::string> options = {};
};


// Shows the case by name in a failure instead of the raw bytes of the struct.
void
PrintTo(const SameCase& c, std::ostream* out)
{
	*out << c.name;
}


// Like RcCompiles, it keeps no state between cases.
class RcMatchesLongHand : public testing::TestWithParam<SameCase> {};


// Compiles both forms one after the other in the same folder and compares the resources loaded
// from each. The files are in place for both runs, the options for the first one only.
TEST_P(RcMatchesLongHand, ResourceForResource)
{
	const SameCase& c = GetParam();
	std::string dir = TestDir();
	for (const auto& file : c.files) {
		std::string path = dir + "/" + file.first;
		ASSERT_EQ(system(("mkdir -p '" + path.substr(0, path.rfind('/'))
			+ "'").c_str()), 0);
		WriteText(path, file.second);
	}
	Compiled compiled = Compile(dir, c.script, c.options);
	ASSERT_EQ(compiled.run.exitCode, 0) << compiled.run.err;
	// Has to come before the second Compile(), which writes to the same output path.
	std::vector<Loaded> got = LoadAll(compiled.output);
	compiled = Compile(dir, c.longHand);
	ASSERT_EQ(compiled.run.exitCode, 0) << compiled.run.err;
	std::vector<Loaded> expected = LoadAll(compiled.output);
	// Two empty lists would be equal and the case would pass without having tested anything.
	ASSERT_FALSE(expected.empty());
	EXPECT_EQ(got, expected);
}


// Two rows traced. In pair { c = 1, 2, "abcdef" } the named value goes to c, then the others fill
// a and b in order: a is 2, b[4] holds "abc" and a zero, and c[2] is 01 00. In IfElifExpressions A
// is 2, so the first condition fails; in the second A << 2 is 8 and the && chain is the condition
// of the ?:, giving 1, so only resource(1) 2 remains. UNDEFINED_NAME counts as 0.
INSTANTIATE_TEST_SUITE_P(Scripts, RcMatchesLongHand, testing::Values(
	SameCase{"ArchiveAddsItsClassLast",
		"resource(1) archive Foo { \"a\" = 1, \"b\" = \"x\" };",
		"resource(1) message { \"a\" = 1, \"b\" = \"x\", \"class\" = \"Foo\" "
		"};"},
	SameCase{"ArchiveWithAddOnAndWhat",
		"resource(1) archive(\"lib\", 'abcd') Foo { \"a\" = 1 };",
		"resource(1) message('abcd') { \"a\" = 1, \"class\" = \"Foo\", "
		"\"add_on\" = \"lib\" };"},
	SameCase{"ArchiveAsInTheTracker",
		"resource(1) #'BBMP' archive(, 0x00000000) BBitmap {\n"
		"\t\"_frame\" = rect { 0.0, 0.0, 8.0, 17.0 },\n"
		"\t\"_data\" = array { $\"3F3F\" }, \"_empty\" = array { }\n};",
		"resource(1) #'BBMP' message {\n"
		"\t#'RECT' \"_frame\" = array { 0.0, 0.0, 8.0, 17.0 },\n"
		"\t\"_data\" = $\"3F3F\", \"class\" = \"BBitmap\" };"},
	SameCase{"ArchiveCastIsAMessageCast",
		"resource(706) (archive BSomeClass) archive BSomeClass "
		"{ \"data\" = 123 };",
		"resource(706) message { \"data\" = 123, "
		"\"class\" = \"BSomeClass\" };"},
	SameCase{"ArchiveFieldIsAMessage",
		"type #'RAWT' msgs { archive BBitmap a };\nresource(1) msgs;\n"
		"resource(2) msgs { a = archive BBitmap { \"f\" = \"v\" } };",
		"resource(1) (raw) message;\n"
		"resource(2) (raw) archive BBitmap { \"f\" = \"v\" };"},
	SameCase{"NumberCodedTypesAreNumbers",
		"type #'LONG' n { int32 x = 10 };\nresource(1) n + 10;\n"
		"resource(2) (int8) n;\nresource(3) n { 6 } + 1;\nresource(4) n n;\n"
		"type #'FLOT' f { float x = 1.5 };\nresource(5) (double) f;",
		"resource(1) 20;\nresource(2) (int8) 10;\nresource(3) 7;\n"
		"resource(4) 10;\nresource(5) (double) 1.5;"},
	SameCase{"AutoNamesTakeTheTypesSymbol",
		"enum { R_Type1 = 30, R_Own = 5 };\n"
		"type(R_Type1) #'LONG' teep4 { int32 x };\nresource teep4 123;\n"
		"resource(44) teep4 1;\nresource(R_Own) teep4 2;\n"
		"resource(45, \"given\") teep4 3;",
		"resource(30, \"R_Type1\") 123;\nresource(44, \"R_Type1\") 1;\n"
		"resource(5, \"R_Own\") 2;\nresource(45, \"given\") 3;",
		{}, {"--auto-names"}},
	SameCase{"CatalogEntry", "resource app_name_catalog_entry \"a:b:c\";",
		"resource(1, \"SYS:NAME\") \"a:b:c\";"},
	SameCase{"UserTypeDefaultsAndFixedSizes",
		"type #'TEST' pair { int16 a, string b[4] = \"xy\", uint8 c[2] };\n"
		"resource(1) pair { 5 };\nresource(2) pair { c = 1, 2, \"abcdef\" };",
		"resource(1) #'TEST' array { (int16) 5, $\"78790000\", $\"0000\" };\n"
		"resource(2) #'TEST' array { (int16) 2, $\"61626300\", $\"0100\" };"},
	SameCase{"UserTypeIdPartAndSingleValue",
		"enum { R_Five = 5 };\n"
		"type(R_Five, \"five\") #'FIVE' one { uint8 v = 7 };\n"
		"resource one;\nresource(6) one 8;",
		"resource(5, \"five\") #'FIVE' (uint8) 7;\n"
		"resource(6, \"five\") #'FIVE' (uint8) 8;"},
	SameCase{"UserTypesNest",
		"type p { int8 x, int8 y };\ntype q { p a, p b = p { 3, 4 } };\n"
		"resource(3) q { p { 1, 2 } };\nresource(4) q;",
		"resource(3) array { (int8) 1, (int8) 2, (int8) 3, (int8) 4 };\n"
		"resource(4) array { (int8) 0, (int8) 0, (int8) 3, (int8) 4 };"},
	SameCase{"TypesBelongToTheirUnit",
		"type t { int8 a };\nresource(1) t { 1 };\n"
		"resource(2) message { t \"f\" = t { 2 } };",
		"resource(1) $\"01\";\nresource(2) message { \"f\" = $\"02\" };"},
	SameCase{"TypeCodeCastInsideARecord",
		"resource app_version { long_info = #'CSTR' array { \"ab\" },\n"
		"\tshort_info = #'CSTR' array { } };",
		"resource app_version { long_info = \"ab\" };"},
	SameCase{"DefineIfdefElse",
		"#define X 5\n#ifdef X\nresource(1) X;\n#else\nresource(1) 6;\n"
		"#endif\n#ifndef X\nresource(2) 2;\n#endif\n",
		"resource(1) 5;"},
	SameCase{"IfElifExpressions",
		"#define A 2\n"
		"#if defined(B) || A > 3\nresource(1) 1;\n"
		"#elif !defined B && (A << 2) == 8 && A ? 1 : 0\nresource(1) 2;\n"
		"#elif 1\nresource(1) 3;\n#else\nresource(1) 4;\n#endif\n"
		"#if UNDEFINED_NAME\nresource(2) 2;\n#endif\n",
		"resource(1) 2;"},
	SameCase{"NestedConditionalsSkippedWhole",
		"#if 0\n#if 1\nresource(1) 1;\n#else\nresource(1) 2;\n#endif\n"
		"#error not compiled\n#else\nresource(1) 3;\n#endif\n",
		"resource(1) 3;"},
	SameCase{"DirectivesInCommentsAndStringsAreText",
		"/*\n#error in a comment\n*/\nresource(1) \"#error in a string\";\n"
		"// #error in a line comment\n",
		"resource(1) \"#error in a string\";"},
	SameCase{"TypeCodeAtLineStart",
		"resource(1)\n#'ABCD' 5;\nresource(2) message {\n"
		"#'TEST' \"f\" = 1 };",
		"resource(1) #'ABCD' 5;\nresource(2) message { #'TEST' \"f\" = 1 };"},
	SameCase{"LiteralsJoinAcrossDirectives",
		"#define X\nresource(1) array {\n\t$\"0102\"\n#ifdef X\n\t$\"03\"\n"
		"#else\n\t$\"04\"\n#endif\n\t$\"05\"\n};\n"
		"resource(2) \"ab\"\n#if 1\n\"cd\"\n#endif\n;",
		"resource(1) $\"01020305\";\nresource(2) \"abcd\";"},
	SameCase{"MacrosExpandInData",
		"#define SIZE 4 * 2\n#define SELF SELF\n"
		"enum { SELF = 9 };\nresource(SELF) (uint8) (SIZE);",
		"resource(9) (uint8) 8;"},
	SameCase{"UndefForgets",
		"#define X 1\n#undef X\n#ifdef X\nresource(1) 1;\n#else\n"
		"resource(1) 2;\n#endif\n",
		"resource(1) 2;"},
	SameCase{"CommandLineDefines",
		"#if defined(FLAG) && LEVEL == 3\nresource(1) LEVEL;\n#endif\n",
		"resource(1) 3;", {}, {"-D", "FLAG", "-DLEVEL=3"}},
	SameCase{"IncludeSharesAnEnum",
		"#include \"ids.h\"\nresource(R_Second, \"b\") 2;",
		"resource(1001, \"b\") 2;",
		{{"ids.h", "/* shared with C++ */\nenum {\n\tR_First = 1000,\n"
			"\tR_Second\n};\n"}}}),
	[](const testing::TestParamInfo<SameCase>& info) {
		// The case's name again takes the place of the index, with the same limits on its
		// characters.
		return std::string(info.param.name);
	});


TEST(Rc, IncludesFromTheIncludingFileThenFolders)
{
	// Follows a chain of three headers, each found by another rule, then reuses it with c.h
	// changed to check errors inside included files.
	std::string dir = TestDir();
	ASSERT_EQ(system(("mkdir -p " + dir + "/inc/sub " + dir + "/art")
		.c_str()), 0);
	// inc/a.h includes sub/b.h beside itself; b.h imports art/x.bin, which
	// is found beside the top-level script, not beside b.h
	WriteText(dir + "/inc/a.h", "#include \"sub/b.h\"\n");
	// The folder of b.h has no c.h, so the include in angle brackets is found through -I, which
	// names inc.
	WriteText(dir + "/inc/sub/b.h",
		"resource(1) import \"art/x.bin\";\n#include <c.h>\n");
	WriteText(dir + "/inc/c.h", "resource(2) 2;\n");
	WriteText(dir + "/art/x.bin", "xyz");
	Compiled compiled = Compile(dir, "#include \"a.h\"\n",
		{"-I", dir + "/inc"});
	ASSERT_EQ(compiled.run.exitCode, 0) << compiled.run.err;
	std::vector<Loaded> got = LoadAll(compiled.output);
	// An ASSERT, since the next lines index the vector.
	ASSERT_EQ(got.size(), 2u);
	// The import in b.h comes before its include of c.h, so the resource from b.h is the first.
	EXPECT_EQ(got[0].data, Text("xyz"));
	EXPECT_EQ(got[1].data, Hex("02000000"));

	// an error inside an included file names that file and its line
	WriteText(dir + "/inc/c.h", "\nresource(2) @;\n");
	compiled = Compile(dir, "#include \"a.h\"\n", {"-I", dir + "/inc"});
	EXPECT_EQ(compiled.run.exitCode, 1);
	EXPECT_EQ(compiled.run.err, dir + "/inc/c.h:2:13: error: stray '@' in "
		"the script\n");

	// including itself ends with an error, not a crash
	WriteText(dir + "/inc/c.h", "#include \"c.h\"\n");
	compiled = Compile(dir, "#include \"a.h\"\n", {"-I", dir + "/inc"});
	EXPECT_EQ(compiled.run.exitCode, 1);
	// Looks for the message alone, so the test does not depend on the depth at which the compiler
	// gives up or on the place it reports.
	EXPECT_NE(compiled.run.err.find("#include nested too deeply"),
		std::string::npos) << compiled.run.err;
}


TEST(Rc, AutoNamesNameResourcesAfterTheirSymbol)
{
	std::string dir = TestDir();
	// Both resources have id 7 but different types, 'LONG' and 'HVIF', so they are no duplicates.
	// Only the first has no name of its own.
	const char* script = "enum { R_Icon = 7 };\n"
		"resource(R_Icon) 1;\nresource(R_Icon, \"given\") #'HVIF' 2;\n";
	Compiled compiled = Compile(dir, script, {"--auto-names"});
	ASSERT_EQ(compiled.run.exitCode, 0) << compiled.run.err;
	std::vector<Loaded> got = LoadAll(compiled.output);
	ASSERT_EQ(got.size(), 2u);
	EXPECT_EQ(got[0].name, "R_Icon");
	// A name written in the script wins over the symbol.
	EXPECT_EQ(got[1].name, "given");
	compiled = Compile(dir, script);
	ASSERT_EQ(compiled.run.exitCode, 0) << compiled.run.err;
	// The same script without the option leaves the name empty, so symbols become names only on
	// request.
	EXPECT_EQ(LoadAll(compiled.output)[0].name, "");
}


// Goes through three merges into the same output: one that succeeds, one whose script has an
// error, and one into a file that is no resource file. The last two must leave the file as it was,
// byte for byte.
TEST(Rc, MergeReplacesAndKeepsTheFileOnError)
{
	std::string dir = TestDir();
	Compiled compiled = Compile(dir, "resource(1) 1;\nresource(2) 2;\n");
	ASSERT_EQ(compiled.run.exitCode, 0) << compiled.run.err;
	// Without -m the second resource(3) would be a duplicate error, as the DuplicateResource case
	// shows. With -m a later statement replaces an earlier one, also within the same script.
	compiled = Compile(dir, "resource(2) 20;\nresource(3) 3;\n"
		"resource(3) 30;\n", {"-m"});
	ASSERT_EQ(compiled.run.exitCode, 0) << compiled.run.err;
	std::vector<Loaded> merged = LoadAll(compiled.output);
	// One kept, one replaced and one new: the old file had ids 1 and 2, the script adds 3.
	ASSERT_EQ(merged.size(), 3u);
	EXPECT_EQ(merged[0].data, Hex("01000000"));
	// The replaced resource keeps its place after id 1, now with 20, which is 0x14. The third
	// holds 30, or 0x1e, from the last statement.
	EXPECT_EQ(merged[1].id, 2);
	EXPECT_EQ(merged[1].data, Hex("14000000"));
	EXPECT_EQ(merged[2].data, Hex("1e000000"));

	std::string before = ReadText(compiled.output);
	// The first statement is good, so a merge that wrote as it went along would leave resource 4
	// in the file.
	compiled = Compile(dir, "resource(4) 4;\nresource(5) @;\n", {"-m"});
	EXPECT_EQ(compiled.run.exitCode, 1);
	EXPECT_EQ(ReadText(compiled.output), before);

	// an executable is not merged into: writing a resource file over it
	// would lose its code
	std::string elf = ReadText(std::string(TOLM_FIXTURES) + "/elf.elf");
	// Takes the place of the merged file, so the next Compile() finds an executable at its output
	// path.
	WriteText(compiled.output, elf);
	compiled = Compile(dir, "resource(4) 4;\n", {"-m"});
	EXPECT_EQ(compiled.run.exitCode, 1);
	// The error names the output, not the script, as nothing is wrong with the script.
	EXPECT_EQ(compiled.run.err, "rc: error: " + compiled.output
		+ ": not a resource file to merge into\n");
	EXPECT_EQ(ReadText(compiled.output), elf);
}


// Real scripts from the platform's tree compile, and their conditional
// parts follow the defines.
TEST(Rc, CompilesThePlatformsScripts)
{
	// Uses scripts from the fixtures folder instead of inline text. Each must compile without a
	// message and give at least one resource; a few are then checked for resources that depend on
	// includes, conditions or defines.
	std::string dir = TestDir();
	std::string fixtures = std::string(TOLM_FIXTURES) + "/rdef/";
	for (const char* name : {"Butterfly", "Container_App", "FileType",
			"TrackerIcons", "mail2mbox", "mail_daemon"}) {
		// One output per script, since the checks after the loop open several of them again.
		std::string output = dir + "/" + name + ".rsrc";
		ToolResult run = RunTool(RC, {"-o", output,
			fixtures + name + ".rdef"}, dir);
		EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
		EXPECT_EQ(run.err, "");
		EXPECT_FALSE(LoadAll(output).empty()) << name;
	}

	BResources resources((dir + "/Butterfly.rsrc").c_str());
	// Looked up by type and name, so the check does not depend on the id.
	EXPECT_TRUE(resources.HasResource('CSTR', "SYS:NAME"));
	ASSERT_EQ(resources.SetTo((dir + "/TrackerIcons.rsrc").c_str()), B_OK);
	// ids from the included header; the #else copy of R_BootVolumeIcon
	EXPECT_TRUE(resources.HasResource('VICN', 1021));
	EXPECT_TRUE(resources.HasResource('MICN', 1014));
	EXPECT_TRUE(resources.HasResource('MSGG', 1037));

	ASSERT_EQ(resources.SetTo((dir + "/FileType.rsrc").c_str()), B_OK);
	// FileType was compiled without any define in the loop, which selects the two bitmap icons and
	// leaves out the vector icon.
	EXPECT_FALSE(resources.HasResource('VICN', 101));
	EXPECT_TRUE(resources.HasResource('ICON', 101));
	EXPECT_TRUE(resources.HasResource('MICN', 101));
	// The same script with the define must give the opposite choice. It writes over the earlier
	// FileType.rsrc.
	ToolResult run = RunTool(RC, {"-D", "HAIKU_TARGET_PLATFORM_HAIKU", "-o",
		dir + "/FileType.rsrc", fixtures + "FileType.rdef"}, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	// Loads the file again, as the object still holds what the run without the define wrote.
	ASSERT_EQ(resources.SetTo((dir + "/FileType.rsrc").c_str()), B_OK);
	EXPECT_TRUE(resources.HasResource('VICN', 101));
	EXPECT_FALSE(resources.HasResource('ICON', 101));
}


// #pragma mark - errors


struct BadCase {
	// Names the test, so it follows the same rules as the names in the other tables.
	const char*	name;
	// Must hold one error that the compiler meets first, as the output is compared with a single
	// line.
	std::string	script;
	// Starts with line and column, both counted from 1; the test puts the script's path in front
	// and the line end behind.
	const char*	error;		// after "file:"
};


// Keeps long scripts, such as the one with a name of 65535 characters, out of the failure text.
void
PrintTo(const BadCase& c, std::ostream* out)
{
	*out << c.name;
}


// Each case compiles a single script without further options or files.
class RcRejects : public testing::TestWithParam<BadCase> {};


// Checks four things for each faulty script: exit code 1, exactly one error line, an output file
// that is left alone and nothing on standard output.
TEST_P(RcRejects, WithFileLineColumnAndNoOutput)
{
	const BadCase& c = GetParam();
	std::string dir = TestDir();
	// an output from an earlier run stays as it was: this run never wrote
	// it (the platform's compiler deletes it)
	WriteText(dir + "/out.rsrc", "earlier");
	Compiled compiled = Compile(dir, c.script);
	EXPECT_EQ(compiled.run.exitCode, 1);
	// Compares the whole error text, so a second message after the first, or a change of wording,
	// fails the case.
	EXPECT_EQ(compiled.run.err, compiled.script + ":" + c.error + "\n");
	// The earlier content is not a valid resource file, which does not matter: the run has to fail
	// before it touches the output.
	EXPECT_EQ(ReadText(compiled.output), "earlier");
	EXPECT_EQ(compiled.run.out, "");
}


// The column points at the token to blame. For an operation that is the operator: in "resource(1)
// 5 / 0;" the slash is in column 15. A bad literal is reported where it starts, as $"ABC" in
// column 13, but a bad character inside raw data at its own place: the blank in $"0A 0B" is in
// column 17. A missing token is reported where the next one begins, which for "resource(1) 5" is
// the end of the file, column 14. NameTooLong is one byte above LongestName in the table of good
// scripts, so the two pin the limit from both sides.
INSTANTIATE_TEST_SUITE_P(Scripts, RcRejects, testing::Values(
	BadCase{"TrailingCommaInArray", "resource(1) array { 1, };",
		"1:22: error: trailing comma"},
	BadCase{"TrailingCommaInMessage",
		"resource(1) message { \"a\" = 1, };",
		"1:30: error: trailing comma"},
	BadCase{"TrailingCommaInShortcut", "resource app_flags { 1, };",
		"1:23: error: trailing comma"},
	BadCase{"StringsSplitByAComment", "resource(1) \"ab\" /* c */ \"cd\";",
		"1:26: error: syntax error, unexpected string, expecting ';'"},
	BadCase{"SpaceInsideRawData", "resource(1) $\"0A 0B\";",
		"1:17: error: raw data holds a character that is not a hex digit"},
	BadCase{"OddRawDigits", "resource(1) $\"ABC\";",
		"1:13: error: raw data has an odd number of hex digits"},
	BadCase{"DoubleMinus", "resource(1) - -5;",
		"1:15: error: syntax error, unexpected '-', expecting a number after "
		"'-'"},
	BadCase{"MinusBeforeParenthesis", "resource(1) -(5);",
		"1:14: error: syntax error, unexpected '(', expecting a number after "
		"'-'"},
	BadCase{"ExpressionAsId", "resource(1+2) 5;",
		"1:11: error: syntax error, unexpected '+', expecting ')'"},
	BadCase{"EnumSymbolAsData", "enum { R = 1 };\nresource(2) R;",
		"2:13: error: unknown define R"},
	BadCase{"CastReadAsIdPart", "resource (int8) 5;",
		"1:11: error: unknown symbol int8"},
	BadCase{"FloatArithmetic", "resource(1) 1.5 + 2;",
		"1:17: error: only integers can take part in arithmetic"},
	BadCase{"StringArithmetic", "resource(1) \"a\" | 1;",
		"1:17: error: only integers can take part in arithmetic"},
	BadCase{"DivisionByZero", "resource(1) 5 / 0;",
		"1:15: error: division by zero"},
	BadCase{"RemainderByZero", "resource(1) 5 % (1 - 1);",
		"1:15: error: division by zero"},
	BadCase{"DuplicateResource", "resource(1) 5;\n  resource(1) 6;",
		"2:3: error: duplicate resource"},
	BadCase{"MissingImport", "resource(1) import \"nope.bin\";",
		"1:13: error: cannot import nope.bin"},
	BadCase{"UnterminatedComment", "resource(1) 5;\n/* open\n",
		"2:1: error: unterminated comment"},
	BadCase{"NewlineInString", "resource(1) \"abc\n\";",
		"1:13: error: unterminated string"},
	BadCase{"NewlineInRawData", "resource(1) $\"00\n\";",
		"1:13: error: unterminated raw data"},
	BadCase{"ShortFourCharCode", "resource(1) 'abc';",
		"1:13: error: a four-character code needs exactly four characters"},
	BadCase{"StringCastToInteger", "resource(1) (int32) \"5\";",
		"1:14: error: cannot cast to this type"},
	BadCase{"NegativeCastToFloat", "resource(1) (float) -1;",
		"1:14: error: a negative integer cannot be cast to a floating-point "
		"type"},
	BadCase{"StringForAVersionNumber",
		"resource app_version { major = \"1\" };",
		"1:32: error: cannot cast to this type"},
	BadCase{"UnknownShortcutField", "resource app_version { bogus = 1 };",
		"1:24: error: unknown field bogus"},
	BadCase{"TooManyShortcutFields", "resource app_flags { 1, 2 };",
		"1:25: error: too many fields"},
	BadCase{"SingleValueForAVersion", "resource app_version 1;",
		"1:22: error: syntax error, unexpected integer, expecting '{'"},
	BadCase{"RedefinedSymbol", "enum { A, A };",
		"1:11: error: symbol A is already defined"},
	BadCase{"SymbolValueExpression", "enum { A = 1 + 2 };",
		"1:14: error: syntax error, unexpected '+', expecting '}'"},
	BadCase{"MissingSemicolon", "resource(1) 5",
		"1:14: error: syntax error, unexpected end of file, expecting ';'"},
	BadCase{"BareBraces", "resource(1) { 1 };",
		"1:13: error: syntax error, unexpected '{', expecting data"},
	BadCase{"TwoTypeCodes", "resource(1) #'LONG' #'ULNG' 5;",
		"1:21: error: syntax error, unexpected type code, expecting data"},
	BadCase{"NegativeTypeCode", "resource(1) #-5 5;",
		"1:13: error: '#' must start a type code or a directive"},
	BadCase{"MissingInclude", "#include \"other.rdef\"\n",
		"1:1: error: cannot include other.rdef"},
	BadCase{"EmptyHexNumber", "resource(1) 0x;",
		"1:13: error: bad hexadecimal number"},
	BadCase{"LettersAfterANumber", "resource(1) 12abc;",
		"1:13: error: bad number"},
	BadCase{"NumberTooLarge", "resource(1) 99999999999999999999;",
		"1:13: error: number too large"},
	BadCase{"NonAsciiOutsideStrings", "resource(1) \xC3\xA9;",
		"1:13: error: stray character in the script"},
	BadCase{"StrayCharacter", "resource(1) 5 @;",
		"1:15: error: stray '@' in the script"},
	BadCase{"KeywordAsSymbol", "enum { message };",
		"1:8: error: syntax error, unexpected 'message', expecting a symbol "
		"name"},
	BadCase{"FieldRepeatedWithAnotherType",
		"resource(1) message { \"a\" = 1, \"a\" = \"s\" };",
		"1:32: error: field \"a\" already holds another type"},
	BadCase{"FieldNameNotAString", "resource(1) message { a = 1 };",
		"1:23: error: unknown type a"},
	BadCase{"NestedTooDeeply",
		"resource(1) array { " "array { array { array { array { " "(((((((("
		"((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
		"((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
		"((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
		"1",
		"1:248: error: nested too deeply"},
	BadCase{"ErrorDirective", "#if 1\n  #error stop here\n#endif\n",
		"2:3: error: #error stop here"},
	BadCase{"UnterminatedIf", "resource(1) 1;\n#ifdef X\nresource(2) 2;\n",
		"2:1: error: unterminated #if"},
	BadCase{"EndifWithoutIf", "#endif\n", "1:1: error: #endif without #if"},
	BadCase{"ElseAfterElse", "#if 0\n#else\n#else\n#endif\n",
		"3:1: error: #else after #else"},
	BadCase{"FunctionLikeMacro", "#define F(x) x\n",
		"1:9: error: function-like macros are not supported"},
	BadCase{"UnknownDirective", "#iff X\n",
		"1:1: error: unknown directive #iff"},
	BadCase{"DivisionByZeroInIf", "#if 1 / 0\n#endif\n",
		"1:7: error: division by zero in #if"},
	BadCase{"BadIfExpression", "#if 1 +\n#endif\n",
		"1:1: error: #if: the expression ends too early"},
	BadCase{"IfdefWithoutName", "#ifdef\n#endif\n",
		"1:1: error: #ifdef needs one macro name"},
	BadCase{"HashBeforeANumberAtLineStart", "resource(1)\n# 5 5;",
		"2:1: error: '#' must start a type code or a directive"},
	BadCase{"ArchiveWithoutFields", "resource(1) archive Foo { };",
		"1:27: error: an archive needs at least one field"},
	BadCase{"ArchiveWithoutClass", "resource(1) archive { \"a\" = 1 };",
		"1:21: error: syntax error, unexpected '{', expecting a class name"},
	BadCase{"UnknownFieldType", "type t { foo a };",
		"1:10: error: unknown type foo"},
	BadCase{"TypeDefinedTwice", "type t { int8 a };\ntype t { int8 b };",
		"2:6: error: type t is already defined"},
	BadCase{"BuiltinTypeRedefined", "type rect { int8 a };",
		"1:6: error: type rect is already defined"},
	BadCase{"FieldDefinedTwice", "type t { int8 a, int16 a };",
		"1:24: error: field a is already defined"},
	BadCase{"ZeroFieldSize", "type t { string s[0] };",
		"1:18: error: bad field size"},
	BadCase{"TrailingCommaInType", "type t { int8 a, };",
		"1:16: error: trailing comma"},
	BadCase{"UserTypeCastToAnother",
		"type t { int8 a };\nresource(1) (int32) t { 1 };",
		"2:14: error: cannot cast to this type"},
	BadCase{"IntegerForARectField", "resource(1) message { \"r\" = rect 5 };",
		"1:34: error: syntax error, unexpected integer, expecting '{'"},
	BadCase{"StringForAColourChannel", "resource rgb_color { \"red\" };",
		"1:22: error: cannot cast to this type"},
	BadCase{"NameTooLong",
		"resource(1, \"" + std::string(65535, 'n') + "\") 5;",
		"1:13: error: resource name too long (at most 65534 bytes)"},
	BadCase{"FieldNameTooLong",
		"resource(1) message { \"" + std::string(65535, 'n') + "\" = 1 };",
		"1:23: error: field name too long"},
	BadCase{"StatementOutsideResource", "5;",
		"1:1: error: syntax error, unexpected integer, expecting 'resource', "
		"'enum' or 'type'"}),
	[](const testing::TestParamInfo<BadCase>& info) {
		// Takes the test's name from the case, so a failing row can be found or run alone by that
		// name.
		return std::string(info.param.name);
	});

} // namespace
