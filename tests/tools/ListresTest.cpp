/*
 * Runs the listres tool as a separate process and compares its printed text and exit code with
 * literals. Good input comes from the fixture folder or from a container the test builds through
 * BResources. Bad input is a table of cases run by one parameterised body, which first puts the
 * real test folder into the arguments and the expected message.
 */
#include "ToolRunner.h"

#include <Resources.h>


namespace {

std::string
Fixture(const char* name)
{
	return std::string(TOLM_FIXTURES) + "/" + name;
}


// The tests expect this after the "File:" line of a listed file, so it appears again for a second
// file.
const char* const kHeader =
	"  Type         ID     Size                 Name\n"
	"-----------  -----  --------  -------------------------------\n";


TEST(Listres, SumsOverSeveralFiles)
{
	std::string dir = TestDir();
	std::string a = Fixture("reiserfs.rsrc");
	std::string b = Fixture("elf-no-res.elf");
	ToolResult run = RunTool(LISTRES, {a, b}, dir);
	// The total is printed once, after the last file, and sums the sizes of both: 39 + 18 + 680 +
	// 35 = 772.
	EXPECT_EQ(run.exitCode, 0);
	EXPECT_EQ(run.out, "File: " + a + "\n" + kHeader
		+ "MIME String      1        39  \"BEOS:APP_SIG\"\n"
		"     'MSGG'      1        18  \"BEOS:FILE_TYPES\"\n"
		"     'APPV'      1       680  \"BEOS:APP_VERSION\"\n"
		"File: " + b + "\n" + kHeader
		+ "MIME String      2        35  \"BEOS:TYPE\"\n"
		"\n"
		"772 bytes total in resources.\n");
}


TEST(Listres, ShowsTypeCodes)
{
	std::string dir = TestDir();
	BResources resources;
	// The resources share ID 3 and hold one byte, so the type alone tells them apart and the total
	// equals their number, 17. One unprintable byte in a type code shows as a dot (0x41424301
	// gives 'ABC.'), two turn the whole code into hex. A NULL name is listed as "".
	const struct {
		type_code	type;
		const char*	name;
	} added[] = {
		{'RAWT', "raw"}, {'LLNG', NULL}, {'ULLG', "u64"}, {'ULNG', "u32"},
		{'SHRT', "i16"}, {'USHT', "u16"}, {'BYTE', "i8"}, {'UBYT', "u8"},
		{'BOOL', "b"}, {'FLOT', "f"}, {'DBLE', "d"}, {'MICN', "mini"},
		{'ICON', "icon"}, {'VICN', "vector"}, {'PNG ', "png"},
		{0x41424301, "one unprintable"}, {0x0141420A, "two unprintable"},
	};
	for (const auto& resource : added) {
		ASSERT_EQ(resources.AddResource(resource.type, 3, "x", 1,
			resource.name), B_OK);
	}
	std::string path = dir + "/types.rsrc";
	ASSERT_EQ(resources.WriteTo(path.c_str()), B_OK);

	ToolResult run = RunTool(LISTRES, {path}, dir);
	EXPECT_EQ(run.exitCode, 0);
	EXPECT_EQ(run.out, "File: " + path + "\n" + kHeader
		+ "   Raw Data      3         1  \"raw\"\n"
		"     Int-64      3         1  \"\"\n"
		"    Uint-64      3         1  \"u64\"\n"
		"    Uint-32      3         1  \"u32\"\n"
		"     Int-16      3         1  \"i16\"\n"
		"    Uint-16      3         1  \"u16\"\n"
		"      Int-8      3         1  \"i8\"\n"
		"     Uint-8      3         1  \"u8\"\n"
		"    Boolean      3         1  \"b\"\n"
		"      Float      3         1  \"f\"\n"
		"     Double      3         1  \"d\"\n"
		"  Mini Icon      3         1  \"mini\"\n"
		"       Icon      3         1  \"icon\"\n"
		"     'VICN'      3         1  \"vector\"\n"
		"     'PNG '      3         1  \"png\"\n"
		"     'ABC.'      3         1  \"one unprintable\"\n"
		" 0x0141420a      3         1  \"two unprintable\"\n"
		"\n"
		"17 bytes total in resources.\n");
}


// An '@' in args or error stands for the test's own folder, which is not known yet when the table
// of cases is built.
struct FailureCase {
	const char*					name;
	std::vector<std::string>	args;
	std::string					error;
};


void
PrintTo(const FailureCase& c, std::ostream* out)
{
	*out << c.name;
}


class ListresFails : public testing::TestWithParam<FailureCase> {};


TEST_P(ListresFails, WithOneLineAndExitCode1)
{
	const FailureCase& c = GetParam();
	std::string dir = TestDir();
	// Cutting a good file after 500 bytes leaves a container whose start is intact but whose data
	// is incomplete.
	WriteText(dir + "/cut.rsrc", ReadText(Fixture("x86.rsrc")).substr(0, 500));
	std::vector<std::string> args;
	for (std::string arg : c.args) {
		// True only for a leading '@': "@missing" becomes dir + "/missing", and "@" alone names
		// the folder itself.
		if (arg.rfind("@", 0) == 0)
			arg = dir + "/" + arg.substr(1);
		args.push_back(arg);
	}
	std::string error = c.error;
	// Replaces the first '@' only, so an expected message can name one path in the test folder.
	size_t at = error.find('@');
	if (at != std::string::npos)
		error.replace(at, 1, dir + "/");
	ToolResult run = RunTool(LISTRES, args, dir);
	EXPECT_EQ(run.exitCode, 1);
	EXPECT_EQ(run.err, error);
}


INSTANTIATE_TEST_SUITE_P(Cases, ListresFails, testing::Values(
	FailureCase{"NotAResourceFile", {Fixture("Misc_Dragger.iom")},
		"listres: reading resources failed for \""
			+ Fixture("Misc_Dragger.iom")
			+ "\": Not a resource file or executable\n"},
	FailureCase{"MissingFile", {"@missing"},
		"listres: opening file failed for \"@missing\": No such file or "
			"directory\n"},
	FailureCase{"Folder", {"@"},
		"listres: opening file failed for \"@\": Is a directory\n"},
	FailureCase{"DamagedContainer", {"@cut.rsrc"},
		"listres: reading resources failed for \"@cut.rsrc\": Damaged "
			"resource data\n"},
	FailureCase{"NoArguments", {},
		"usage: listres <filename> [<filename> ...]\n"},
	FailureCase{"Help", {"--help"},
		"usage: listres <filename> [<filename> ...]\n"}),
	[](const testing::TestParamInfo<FailureCase>& info) {
		// gtest accepts only letters, digits and underscores here, and the names must be unique.
		return std::string(info.param.name);
	});


TEST(Listres, StopsAtTheFirstBadFile)
{
	std::string dir = TestDir();
	ToolResult run = RunTool(LISTRES, {Fixture("x86.rsrc"),
		Fixture("Misc_Dragger.iom"), Fixture("elf.elf")}, dir);
	EXPECT_EQ(run.exitCode, 1);
	// The file after the bad one is not even announced, and the total is left out.
	EXPECT_EQ(run.out.find("elf.elf"), std::string::npos);
	EXPECT_EQ(run.out.find("bytes total"), std::string::npos);
}

} // namespace
