// rc -d: every resource file and executable at hand comes back byte for
// byte through its script, each resource in its most readable form.

#include "LoadedResources.h"
#include "ToolRunner.h"

#include <Resources.h>

#include <string.h>


namespace {

// Decompiles, compiles the script again and compares; returns the script
// and the header beside it, if any.
struct Decompiled {
	std::string	script;
	std::string	header;
};


Decompiled
RoundTrip(const std::string& input, const std::vector<std::string>& options
	= {})
{
	// The process ID and the counter give each call a folder of its own, as one test may call this
	// several times and test processes may run side by side. The rm clears what an earlier process
	// with the same ID may have left.
	static int count = 0;
	std::string dir = testing::TempDir() + "rc_round_trip_"
		+ std::to_string(getpid()) + "_" + std::to_string(count++);
	EXPECT_EQ(system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'")
		.c_str()), 0);
	std::string script = dir + "/back.rdef";
	// Both runs get the same options: a script written with --auto-names leaves names out, and
	// needs the option again when compiled to get them back.
	std::vector<std::string> args = options;
	args.insert(args.end(), {"-d", "-o", script, input});
	ToolResult run = RunTool(RC, args, dir);
	EXPECT_EQ(run.exitCode, 0) << input << ": " << run.err;
	EXPECT_EQ(run.err, "");
	args = options;
	args.insert(args.end(), {"-o", dir + "/back.rsrc", script});
	run = RunTool(RC, args, dir);
	EXPECT_EQ(run.exitCode, 0) << input << ": " << run.err;
	std::vector<Loaded> original = LoadAll(input);
	// Compares type, ID, name, data and order. This holds for executables too, whose resources
	// come back in a plain resource file.
	EXPECT_EQ(LoadAll(dir + "/back.rsrc"), original) << input;
	// a resource file comes back as the same file
	std::string bytes = ReadText(input);
	// The length is given because the literal holds NUL bytes, at which a plain C string would
	// end. Other inputs, such as ELF files, cannot equal the compiled file as a whole, so for them
	// the comparison above has to do. EXPECT_TRUE keeps a failure from printing two binary files.
	if (bytes.compare(0, 4, std::string("RS\0\0", 4)) == 0) {
		EXPECT_TRUE(ReadText(dir + "/back.rsrc") == bytes) << input;
	}
	// Both files must be read before the folder is removed below.
	Decompiled decompiled{ReadText(script), ReadText(script + ".h")};
	// the platform's grammar has type codes only before data and names:
	// its rc refuses one after a field's '='
	EXPECT_EQ(decompiled.script.find("= #"), std::string::npos) << input;
	system(("rm -rf '" + dir + "'").c_str());
	return decompiled;
}


class RcDecompiles : public testing::TestWithParam<std::string> {};


TEST_P(RcDecompiles, ToAScriptThatGivesTheSameResources)
{
	RoundTrip(GetParam());
	RoundTrip(GetParam(), {"--auto-names"});
}


// Paths of the files to take through the round trip. The file name without its folder becomes the
// test's name, so a new entry needs a file name that no other entry has.
std::vector<std::string>
Inputs()
{
	std::vector<std::string> inputs;
	// with what the platform's rc made of its own scripts
	for (const char* name : {"x86.rsrc", "ppc.rsrc", "reiserfs.rsrc",
			"elf.elf", "elf-no-res.elf", "rc-tests/array.rsrc",
			"rc-tests/defaults.rsrc", "rc-tests/enum.rsrc",
			"rc-tests/expr.rsrc", "rc-tests/simple.rsrc", "rc-tests/type.rsrc",
			"rdef/Butterfly.rsrc", "rdef/FileType.rsrc",
			"rdef/TrackerIcons.rsrc", "rdef/mail2mbox.rsrc",
			"rdef/mail_daemon.rsrc"})
		inputs.push_back(std::string(TOLM_FIXTURES) + "/" + name);
	inputs.push_back(TOLM_RSRC_FILE);
	// An empty TOLM_EXECUTABLE adds no case.
	if (strlen(TOLM_EXECUTABLE) > 0)
		inputs.push_back(TOLM_EXECUTABLE);
	return inputs;
}


INSTANTIATE_TEST_SUITE_P(Files, RcDecompiles, testing::ValuesIn(Inputs()),
	[](const testing::TestParamInfo<std::string>& info) {
		// "rc-tests/array.rsrc" becomes "array_rsrc", as gtest allows no dots or dashes in a test
		// name. The cast is needed because isalnum is undefined for negative char values.
		std::string name = info.param.substr(info.param.rfind('/') + 1);
		for (char& c : name) {
			if (!isalnum((unsigned char)c))
				c = '_';
		}
		return name;
	});


// The platform's scripts, compiled, then decompiled and compiled again.
TEST(RcDecompile, RoundTripsThePlatformsScripts)
{
	// The scripts are compiled here without defines or --auto-names. The round trip is then
	// measured against this output, not against the platform's own files.
	std::string dir = TestDir();
	for (const char* name : {"Butterfly", "Container_App", "FileType",
			"TrackerIcons", "mail2mbox", "mail_daemon"}) {
		std::string output = dir + "/" + name + ".rsrc";
		ToolResult run = RunTool(RC, {"-o", output,
			std::string(TOLM_FIXTURES) + "/rdef/" + name + ".rdef"}, dir);
		ASSERT_EQ(run.exitCode, 0) << run.err;
		RoundTrip(output);
	}
}


TEST(RcDecompile, ChoosesTheReadableForms)
{
	std::string dir = TestDir();
	WriteText(dir + "/in.rdef",
		"resource app_signature \"application/x-vnd.A-B\";\n"
		"resource app_flags B_EXCLUSIVE_LAUNCH | B_ARGV_ONLY;\n"
		"resource app_version { major = 2, variety = B_APPV_BETA,\n"
		"\tshort_info = \"S \\\"q\\\"\" };\n"
		"resource file_types message { \"types\" = \"text/plain\" };\n"
		"resource app_name_catalog_entry \"A:B:C\";\n"
		"resource(3, \"r\") rect { 1, 2.5, 3, 4 };\n"
		"resource(4, \"n\") (uint16) 65535;\n"
		"resource(5) -3;\n"
		"resource(6) message('what') { int8 \"a\" = -1, \"b\" = true,\n"
		"\t\"c\" = message { \"d\" = 1.5 }, #'ODD ' \"e\" = $\"01\" };\n"
		"resource(7) #'ODD ' $\"000102\";\n"
		"resource(8) \"tab\\tand\\x01\";\n"
		"resource(9) #'ODD ' \"not\\x01text\";\n"
		"resource(10) 1e10;\n"
		"resource(11, \"BEOS:APP_VERSION\") #'APPV' array {\n"
		"\tapp_version { major = 3 }, app_version { minor = 4 } };\n"
		"resource vector_icon $\"6E636966\";\n");
	ToolResult run = RunTool(RC, {"-o", dir + "/in.rsrc", dir + "/in.rdef"},
		dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	// RoundTrip has already checked that the bytes survive; what follows checks only how the
	// script is worded.
	std::string script = RoundTrip(dir + "/in.rsrc").script;
	// Each piece is searched for on its own, so their order is not tested. Left-out version fields
	// come back written out, as in "internal = 0", and rect values gain a decimal point. The text
	// under 'ODD ' returns as hex, with the string's closing NUL as the last 00.
	for (const char* expected : {
			"resource app_signature \"application/x-vnd.A-B\";\n",
			"resource app_flags B_EXCLUSIVE_LAUNCH | B_ARGV_ONLY;\n",
			"\tvariety = B_APPV_BETA,\n\tinternal = 0,\n"
				"\tshort_info = \"S \\\"q\\\"\",\n",
			"resource file_types message {\n\t\"types\" = \"text/plain\"\n"
				"};\n",
			"resource app_name_catalog_entry \"A:B:C\";\n",
			"resource(3, \"r\") rect { 1.0, 2.5, 3.0, 4.0 };\n",
			"resource(4, \"n\") (uint16) 65535;\n",
			"resource(5) -3;\n",
			"resource(6) message('what') {\n\tint8 \"a\" = -1,\n"
				"\t\"b\" = true,\n\t\"c\" = message {\n\t\t\"d\" = 1.5\n\t},\n"
				"\t#'ODD ' \"e\" = $\"01\"\n};\n",
			"resource(7) #'ODD ' $\"000102\";\n",
			"resource(8) \"tab\\tand\\0x01\";\n",
			"resource(9) #'ODD ' $\"6E6F74017465787400\";\n",
			"resource(10) 1e10;\n",
			// the two records the platform's API stores
			"resource(11, \"BEOS:APP_VERSION\") #'APPV' array {\n"
				"\tapp_version {\n\t\tmajor = 3,\n",
			"\t},\n\tapp_version {\n\t\tmajor = 0,\n\t\tmiddle = 0,\n"
				"\t\tminor = 4,\n",
			"resource vector_icon $\"6E636966\";\n"})
		EXPECT_NE(script.find(expected), std::string::npos) << expected
			<< "\nin:\n" << script;
}


// Forms that would not give the bytes back fall back to raw data: an older
// message format, a version whose system record holds bytes after a
// string's end, a string with bytes after its end, a record of the wrong
// size.
TEST(RcDecompile, FallsBackToRawData)
{
	// One file shows both outcomes: the signature keeps its readable form while the message beside
	// it becomes raw data. Only the first bytes of that data are compared.
	std::string script = RoundTrip(std::string(TOLM_FIXTURES)
		+ "/reiserfs.rsrc").script;
	EXPECT_NE(script.find("resource app_signature "), std::string::npos);
	EXPECT_NE(script.find("resource(1, \"BEOS:FILE_TYPES\") #'MSGG' $\"3142"),
		std::string::npos) << script;
	EXPECT_NE(script.find("resource(1, \"BEOS:APP_VERSION\") #'APPV' array {"),
		std::string::npos) << script;

	std::string dir = TestDir();
	// "a\0b" is stored as 61 00 62 00, with a NUL inside. The 'RECT' has 4 bytes where four floats
	// need 16. The 'CSTR' field lacks its closing NUL. The version record has the right size, 4 +
	// 16 + 4 + 316 = 340 bytes, half of the 680 that two records take; short_info starts at byte
	// 20 and reads "ab", NUL, 01, and that 01 would be lost if it were written as a string.
	WriteText(dir + "/in.rdef",
		"resource(1, \"BEOS:APP_SIG\") #'MIMS' \"a\\0b\";\n"
		"resource(2) #'RECT' $\"0000803f\";\n"
		"resource(3) message { #'CSTR' \"s\" = $\"41\" };\n"
		"resource(4, \"BEOS:APP_VERSION\") #'APPV' array { (int32) 1,"
		" $\"" + std::string(32, '0') + "61620001" + std::string(632, '0')
		+ "\" };\n");
	ToolResult run = RunTool(RC, {"-o", dir + "/in.rsrc", dir + "/in.rdef"},
		dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	script = RoundTrip(dir + "/in.rsrc").script;
	EXPECT_NE(script.find("resource(1, \"BEOS:APP_SIG\") #'MIMS' "
		"$\"61006200\";"), std::string::npos) << script;
	// Hex comes back in upper case, whatever the script used.
	EXPECT_NE(script.find("resource(2) #'RECT' $\"0000803F\";"),
		std::string::npos) << script;
	EXPECT_NE(script.find("#'CSTR' \"s\" = $\"41\""), std::string::npos)
		<< script;
	// a byte after the end of short_info
	EXPECT_NE(script.find("resource(4, \"BEOS:APP_VERSION\") #'APPV' array"),
		std::string::npos) << script;
}


TEST(RcDecompile, AutoNamesWriteTheHeader)
{
	std::string dir = TestDir();
	// Only R_Icon can become an enum constant: "twice" belongs to two IDs, and "not-a-name" is no
	// C identifier. Those resources keep their number and quoted name.
	WriteText(dir + "/in.rdef",
		"resource(7, \"R_Icon\") #'VICN' $\"6E636966\";\n"
		"resource(8, \"twice\") 1;\nresource(9, \"twice\") 2;\n"
		"resource(10, \"not-a-name\") 3;\n");
	ToolResult run = RunTool(RC, {"-o", dir + "/in.rsrc", dir + "/in.rdef"},
		dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	Decompiled decompiled = RoundTrip(dir + "/in.rsrc", {"--auto-names"});
	const std::string& script = decompiled.script;
	EXPECT_NE(script.find("#include \"back.rdef.h\"\n"), std::string::npos)
		<< script;
	// The name is no longer written beside the ID. That the compiler restores it from the constant
	// is checked in RoundTrip, which compares names as well.
	EXPECT_NE(script.find("resource(R_Icon) vector_icon $\"6E636966\";"),
		std::string::npos) << script;
	EXPECT_NE(script.find("resource(8, \"twice\") 1;"), std::string::npos);
	// The closing brace right after R_Icon shows that no other name got into the enum.
	EXPECT_NE(decompiled.header.find("enum {\n\tR_Icon = 7\n};\n"),
		std::string::npos) << decompiled.header;
}


TEST(RcDecompile, RefusesWhatHasNoResources)
{
	// The input is a valid script, but -d wants a container. The error then names the file without
	// a line, and no output file is left behind.
	std::string dir = TestDir();
	WriteText(dir + "/text.rdef", "resource(1) 1;\n");
	ToolResult run = RunTool(RC, {"-d", "-o", dir + "/out.rdef",
		dir + "/text.rdef"}, dir);
	EXPECT_EQ(run.exitCode, 1);
	EXPECT_EQ(run.err, "rc: error: " + dir + "/text.rdef: not a resource "
		"file\n");
	EXPECT_FALSE(Exists(dir + "/out.rdef"));
}

} // namespace
