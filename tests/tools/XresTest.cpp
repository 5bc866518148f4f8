/*
 * Runs the tool at XRES as a separate process and checks its exit code, its printed text and the
 * files it leaves behind. A test takes a fresh folder from TestDir(), lays out input there with
 * MakeFile() or WriteText() where it needs some, calls RunTool() and reads resources back through
 * Contents(). The lists are compared in order, so the place of a resource in a file counts too.
 * XRES and TOLM_FIXTURES have to come from outside as string macros.
 */
#include "ToolRunner.h"

#include <Resources.h>
#include <stdint.h>


namespace {

std::string
Fixture(const char* name)
{
	return std::string(TOLM_FIXTURES) + "/" + name;
}


struct Entry {
	type_code	type;
	int32		id;
	std::string	name;
	std::string	data;
};


std::vector<Entry>
Contents(const std::string& path)
{
	std::vector<Entry> entries;
	BResources resources(path.c_str());
	// EXPECT and not ASSERT: a fatal check returns without a value, which a function with a result
	// cannot do.
	EXPECT_EQ(resources.InitCheck(), B_OK) << path;
	type_code type;
	int32 id;
	const char* name;
	size_t size;
	for (int32 i = 0; resources.GetResourceInfo(i, &type, &id, &name, &size);
			i++) {
		// The pointer belongs to resources, so the bytes are copied into the entry before that
		// object goes.
		const char* data = (const char*)resources.LoadResource(type, id,
			&size);
		entries.push_back({type, id, name, std::string(data, size)});
	}
	return entries;
}


bool
operator==(const Entry& a, const Entry& b)
{
	return a.type == b.type && a.id == b.id && a.name == b.name
		&& a.data == b.data;
}


// GoogleTest finds this by the argument's type when a comparison fails. Data may be binary, so its
// size is shown in its place: 4c4f4e47/2/"two"/2 bytes for a 'LONG'.
void
PrintTo(const Entry& e, std::ostream* out)
{
	*out << std::hex << e.type << std::dec << "/" << e.id << "/\"" << e.name
		<< "\"/" << e.data.size() << " bytes";
}


void
MakeFile(const std::string& path, const std::vector<Entry>& entries)
{
	BResources resources;
	for (const Entry& e : entries) {
		ASSERT_EQ(resources.AddResource(e.type, e.id, e.data.data(),
			e.data.size(), e.name.empty() ? NULL : e.name.c_str()), B_OK);
	}
	ASSERT_EQ(resources.WriteTo(path.c_str()), B_OK);
}


// The fixtures' listings are compared with the platform's in
// listings_test; here several files, and ids as wide as they come.
TEST(Xres, ListsSeveralFiles)
{
	std::string dir = TestDir();
	std::string a = Fixture("x86.rsrc");
	MakeFile(dir + "/b.rsrc", {{'VICN', -5, "", "icon"},
		{'LONG', INT32_MIN, "wide", "1234"}});
	ToolResult run = RunTool(XRES, {"-l", a, dir + "/b.rsrc"}, dir);
	EXPECT_EQ(run.exitCode, 0) << run.err;
	const std::string header =
		" type           ID        size  name\n"
		"------ ----------- -----------  --------------------\n";
	EXPECT_EQ(run.out, "\n" + a + " resources:\n\n" + header
		+ "'CSTR'          74          35  a string resource\n"
		"'LONG'          17           4  just a resource\n"
		"'MIMS'          29          31  another resource\n"
		"\n" + dir + "/b.rsrc resources:\n\n" + header
		+ "'VICN'          -5           4  (no name)\n"
		"'LONG' -2147483648           4  wide\n");
}


TEST(Xres, RebuildsThePlatformsELFFile)
{
	// The target's own resources are dropped, the new set attached at the
	// aligned offset: the result is the platform's file to the byte.
	std::string dir = TestDir();
	std::string target = dir + "/app";
	WriteText(target, ReadText(Fixture("elf-no-res.elf")));
	ToolResult run = RunTool(XRES, {"-o", target, Fixture("x86.rsrc"),
		"-a", "MIMS:2:BEOS:TYPE", "-s", "application/x-vnd.Be-elfexecutable"},
		dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	EXPECT_EQ(ReadText(target), ReadText(Fixture("elf.elf")));
}


TEST(Xres, LaterResourcesReplaceEarlierOnes)
{
	std::string dir = TestDir();
	MakeFile(dir + "/a.rsrc", {{'CSTR', 1, "one", "a1"},
		{'LONG', 2, "two", "a2"}, {'CSTR', 3, "", "a3"}});
	MakeFile(dir + "/b.rsrc", {{'LONG', 2, "deux", "b2"},
		{'NEW ', 4, "four", "b4"}});
	// The length is given because a string made from the literal alone would end at its first NUL,
	// here at once.
	WriteText(dir + "/file.bin", std::string("\0\1\2", 3));
	ToolResult run = RunTool(XRES, {"-o", dir + "/out.rsrc", dir + "/a.rsrc",
		"-a", "ADDS:7", dir + "/file.bin", dir + "/b.rsrc",
		"-a", "STRG:-1:a:b", "-s", "text"}, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	// Type and ID make a resource the same, not the name. LONG 2 from b.rsrc pushes out the
	// earlier one and goes to the end of the list as it stands then, after ADDS 7. File data is
	// taken as it is, 3 bytes, while -s adds a NUL: "text" makes 5. In STRG:-1:a:b the name starts
	// after the second colon and keeps the third.
	std::vector<Entry> expected = {{'CSTR', 1, "one", "a1"},
		{'CSTR', 3, "", "a3"}, {'ADDS', 7, "", std::string("\0\1\2", 3)},
		{'LONG', 2, "deux", "b2"}, {'NEW ', 4, "four", "b4"},
		{'STRG', -1, "a:b", std::string("text\0", 5)}};
	EXPECT_EQ(Contents(dir + "/out.rsrc"), expected);
}


TEST(Xres, FiltersApplyToLaterCommands)
{
	std::string dir = TestDir();
	MakeFile(dir + "/a.rsrc", {{'CSTR', 1, "", "1"}, {'LONG', 2, "", "2"},
		{'LONG', 3, "", "3"}, {'MIMS', 4, "", "4"}});
	// -x keeps only matches; a new -x replaces it; -d drops matches
	ToolResult run = RunTool(XRES, {"-o", dir + "/out.rsrc",
		"-x", "LONG", dir + "/a.rsrc", "-a", "CSTR:9", "-s", "dropped",
		"-x", "CSTR:1", "-d", "LONG:2", dir + "/a.rsrc"}, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	// The first pass takes LONG 2 and 3, and CSTR:9 is held back by the same filter. In the
	// second, CSTR 1 alone gets through. LONG 2 stays, since -d LONG:2 acts on what comes in after
	// it and not on what the output already holds.
	std::vector<Entry> expected = {{'LONG', 2, "", "2"}, {'LONG', 3, "", "3"},
		{'CSTR', 1, "", "1"}};
	EXPECT_EQ(Contents(dir + "/out.rsrc"), expected);

	run = RunTool(XRES, {"-o", dir + "/out2.rsrc", "-d", "LONG",
		dir + "/a.rsrc"}, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	expected = {{'CSTR', 1, "", "1"}, {'MIMS', 4, "", "4"}};
	EXPECT_EQ(Contents(dir + "/out2.rsrc"), expected);
}


TEST(Xres, RemoveDropsWhatTheOutputHoldsSoFar)
{
	std::string dir = TestDir();
	std::string file = dir + "/a.rsrc";
	MakeFile(file, {{'CSTR', 1, "", "1"}, {'LONG', 2, "", "2"},
		{'LONG', 3, "", "3"}, {'MIMS', 4, "", "4"}});
	// in place: the file is read whole before it is written again; a later
	// command may add a removed resource back
	ToolResult run = RunTool(XRES, {"-o", file, file, "-r", "LONG:2",
		"-r", "MIMS", "-a", "MIMS:5", "-s", "5", "-r", "NONE"}, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	// -r LONG:2 takes one resource, -r MIMS the whole type, and -r NONE matches nothing without
	// being an error. The length 2 takes in the literal's own closing NUL, which -s adds.
	std::vector<Entry> expected = {{'CSTR', 1, "", "1"}, {'LONG', 3, "", "3"},
		{'MIMS', 5, "", std::string("5", 2)}};
	EXPECT_EQ(Contents(file), expected);

	// -r alone does not make an output
	run = RunTool(XRES, {"-o", dir + "/none.rsrc", "-r", "LONG"}, dir);
	EXPECT_EQ(run.exitCode, 0) << run.err;
	EXPECT_FALSE(Exists(dir + "/none.rsrc"));
}


TEST(Xres, FailedWriteLeavesTheTargetAsItWas)
{
	// an ELF file whose section table lies past its end cannot take
	// resources; it stays byte for byte, with no temporary left beside it
	std::string dir = TestDir();
	std::string elf = ReadText(Fixture("elf-no-res.elf"));
	std::string damaged = elf;
	// 0x20 is the field's place in a 32-bit ELF header. Four 0xff bytes read as 0xFFFFFFFF in
	// either byte order.
	for (int i = 0; i < 4; i++)
		damaged[0x20 + i] = '\xff';	// e_shoff
	WriteText(dir + "/app", damaged);
	ToolResult run = RunTool(XRES, {"-o", dir + "/app", Fixture("x86.rsrc")},
		dir);
	EXPECT_EQ(run.exitCode, 1);
	EXPECT_EQ(run.err.rfind("xres: " + dir + "/app: ", 0), 0u) << run.err;
	EXPECT_EQ(ReadText(dir + "/app"), damaged);
	// RunTool() does not search PATH, hence the full path. Its capture files lie in dir while ls
	// runs, but their names start with a dot, so ls does not list them.
	ToolResult listing = RunTool("/bin/ls", {dir}, dir);
	EXPECT_EQ(listing.out, "app\n");
}


TEST(Xres, OutputsAndTheirKinds)
{
	std::string dir = TestDir();
	// a plain file is overwritten as a resource file
	WriteText(dir + "/plain", "not resources");
	// Data goes to the latest -o before it: the fixture to second.rsrc, LONG:1 to plain, which is
	// named twice and gets nothing the first time.
	ToolResult run = RunTool(XRES, {"-o", dir + "/plain", "-o",
		dir + "/second.rsrc", Fixture("x86.rsrc"), "-o", dir + "/plain",
		"-a", "LONG:1", "-s", ""}, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	std::vector<Entry> plain = {{'LONG', 1, "", std::string(1, '\0')}};
	EXPECT_EQ(Contents(dir + "/plain"), plain);
	EXPECT_EQ(ReadText(dir + "/second.rsrc"), ReadText(Fixture("x86.rsrc")));
	// an output no command targets is not touched
	EXPECT_FALSE(Exists("xres.output.rsrc"));
	run = RunTool(XRES, {"-o", dir + "/untouched"}, dir);
	EXPECT_EQ(run.exitCode, 0);
	EXPECT_FALSE(Exists(dir + "/untouched"));
}


// The cases are built when the tests are registered, before a test folder exists, so args cannot
// hold a path in it; the test adds its own -o in front.
struct FailureCase {
	const char*					name;
	std::vector<std::string>	args;
	std::string					error;		// empty: the usage text
};


void
PrintTo(const FailureCase& c, std::ostream* out)
{
	*out << c.name;
}


class XresFails : public testing::TestWithParam<FailureCase> {};


TEST_P(XresFails, WritesNothing)
{
	const FailureCase& c = GetParam();
	std::string dir = TestDir();
	std::vector<std::string> args = {"-o", dir + "/out"};
	args.insert(args.end(), c.args.begin(), c.args.end());
	ToolResult run = RunTool(XRES, args, dir);
	EXPECT_EQ(run.exitCode, 1);
	if (c.error.empty())
		EXPECT_EQ(run.err.rfind("usage: xres", 0), 0u) << run.err;
	else
		EXPECT_EQ(run.err, c.error);
	// Some cases give good input before the bad part, such as x86.rsrc ahead of an -r without a
	// type. The output must not appear then either, so it cannot be written as the commands come
	// in.
	EXPECT_FALSE(Exists(dir + "/out"));
}


INSTANTIATE_TEST_SUITE_P(Cases, XresFails, testing::Values(
	FailureCase{"InputNotAResourceFile",
		{Fixture("x86.rsrc"), Fixture("Misc_Dragger.iom")},
		"xres: " + Fixture("Misc_Dragger.iom") + " is not a resource file.\n"},
	FailureCase{"LongOption", {"-ab", "x"}, ""},
	FailureCase{"UnknownOption", {"-z", "x"}, ""},
	FailureCase{"TypeNotFourCharacters", {"-a", "ABC:1", "-s", "x"}, ""},
	FailureCase{"IdNotANumber", {"-a", "ABCD:x", "-s", "x"}, ""},
	FailureCase{"AddWithoutId", {"-a", "ABCD", "-s", "x"}, ""},
	FailureCase{"AddWithoutData", {"-a", "ABCD:1"}, ""},
	FailureCase{"FilterWithName", {"-x", "ABCD:1:name", Fixture("x86.rsrc")},
		""},
	FailureCase{"ListCombined", {"-l", Fixture("x86.rsrc")}, ""},
	FailureCase{"RemoveWithName", {Fixture("x86.rsrc"), "-r", "LONG:17:x"},
		""},
	FailureCase{"RemoveWithoutType", {Fixture("x86.rsrc"), "-r"}, ""},
	FailureCase{"AddedFileMissing", {"-a", "ABCD:1", "/nonexistent/file"},
		"xres: /nonexistent/file: No such file or directory\n"},
	FailureCase{"AddedFileIsAFolder", {"-a", "ABCD:1", "/"},
		"xres: /: not a regular file\n"},
	FailureCase{"OutputFolderMissing", {Fixture("x86.rsrc"), "-o",
		"/nonexistent/out", Fixture("x86.rsrc")},
		"xres: /nonexistent/out: no such folder\n"},
	FailureCase{"OutputIsAFolder", {Fixture("x86.rsrc"), "-o", "/",
		Fixture("x86.rsrc")}, "xres: /: is a folder\n"},
	FailureCase{"InputMissing", {"/nonexistent/file"},
		"xres: /nonexistent/file: no such file\n"}),
	[](const testing::TestParamInfo<FailureCase>& info) {
		// Names have to be unique and made of letters, digits or underscores. They also end up in
		// the folder name, as in Cases_XresFails_WritesNothing_InputMissing, which keeps the cases
		// apart.
		return std::string(info.param.name);
	});


TEST(Xres, ListNeedsAFile)
{
	std::string dir = TestDir();
	ToolResult run = RunTool(XRES, {"-l"}, dir);
	EXPECT_EQ(run.exitCode, 1);
	run = RunTool(XRES, {"-l", Fixture("Misc_Dragger.iom")}, dir);
	EXPECT_EQ(run.exitCode, 1);
	EXPECT_EQ(run.err, "xres: " + Fixture("Misc_Dragger.iom")
		+ " is not a resource file.\n");
}


TEST(Xres, DoubleDashEndsOptions)
{
	std::string dir = TestDir();
	MakeFile(dir + "/-x", {{'LONG', 1, "", "1"}});
	ToolResult run = RunTool(XRES, {"-o", dir + "/out.rsrc", "--",
		dir + "/-x"}, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	// a relative name that looks like an option
	run = RunTool(XRES, {"-o", dir + "/out2.rsrc", "--", "-x"}, dir);
	EXPECT_EQ(run.exitCode, 1);
	// The message shows that -x was looked up as a file name. No cwd is given, so that happens in
	// the test's own working folder and not in dir, where a file of that name exists.
	EXPECT_EQ(run.err, "xres: -x: no such file\n");
}

} // namespace
