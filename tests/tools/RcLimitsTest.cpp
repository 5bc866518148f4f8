// rc on hostile and odd scripts: work and reads are bounded and fail with
// the position, only regular files are read, and script text in any of
// the usual line ends and with a byte-order mark compiles alike.

#include "ToolRunner.h"

#include <Resources.h>

#include <string.h>


namespace {

// The paths are kept because rc's messages begin with the script's path and the tests read the
// output file afterwards.
struct Compiled {
	ToolResult	run;
	std::string	script;
	std::string	output;
};


// Uses the same two file names on each call, so a second call in one folder replaces the script. A
// failed run leaves an earlier output in place, so check the exit code before reading it.
Compiled
Compile(const std::string& dir, const std::string& script)
{
	Compiled compiled;
	compiled.script = dir + "/test.rdef";
	compiled.output = dir + "/out.rsrc";
	WriteText(compiled.script, script);
	compiled.run = RunTool(RC, {"-o", compiled.output, compiled.script}, dir);
	return compiled;
}


// Copies the bytes, NULs included, before the BResources that owns them goes away. A missing
// resource gives "(none)", which makes a failed comparison readable.
std::string
Data(const std::string& path, type_code type, int32 id)
{
	BResources resources(path.c_str());
	size_t size = 0;
	const char* data = (const char*)resources.LoadResource(type, id, &size);
	return data != NULL ? std::string(data, size) : "(none)";
}


// The value's four bytes in the host's order, to compare with the data of a 'LONG' resource.
std::string
Int32(int32 value)
{
	return std::string((const char*)&value, 4);
}

} // namespace


TEST(RcLimits, ExpansionIsBoundedAndFailsWhereTheMacroIsUsed)
{
	// each level doubles: 2^40 tokens, unless the expansion is bounded
	std::string script = "#define B0 1\n";
	for (int level = 1; level <= 40; level++) {
		script += "#define B" + std::to_string(level) + " B"
			+ std::to_string(level - 1) + "+B" + std::to_string(level - 1)
			+ "\n";
	}
	std::string dir = TestDir();
	Compiled compiled = Compile(dir, script + "resource(1) B40;\n");
	EXPECT_EQ(compiled.run.exitCode, 1);
	EXPECT_EQ(compiled.run.err, compiled.script
		+ ":42:13: error: macros expand to more than 65536 tokens\n");
	// in a condition too
	compiled = Compile(dir, script + "#if B40\n#endif\n");
	// In a condition the position is that of the directive, hence column 1.
	EXPECT_EQ(compiled.run.err, compiled.script
		+ ":42:1: error: macros expand to more than 65536 tokens\n");
	// a real chain still expands
	compiled = Compile(dir, script + "resource(1) B10;\n");
	ASSERT_EQ(compiled.run.exitCode, 0) << compiled.run.err;
	// B10 expands to 1024 ones and 1023 plus signs, far below the limit of 65536 tokens.
	EXPECT_EQ(Data(compiled.output, 'LONG', 1), Int32(1024));
	// and so does much text in few tokens, up to 16 MB of it
	std::string raw = "#define R0 $\"" + std::string(4096, 'a') + "\"\n";
	// R0 is 4096 hex digits, or 2048 bytes, and each level doubles it. R10 is 1024 literals that
	// join to 2 MB of data. R13 is only 8192 literals but 32 MB of digits, so the limit on text
	// stops it, not the one on tokens.
	for (int level = 1; level <= 13; level++) {
		raw += "#define R" + std::to_string(level) + " R"
			+ std::to_string(level - 1) + " R" + std::to_string(level - 1)
			+ "\n";
	}
	compiled = Compile(dir, raw + "resource(1) R10;\n");
	ASSERT_EQ(compiled.run.exitCode, 0) << compiled.run.err;
	EXPECT_EQ(Data(compiled.output, 'RAWT', 1).size(), 2048u << 10);
	compiled = Compile(dir, raw + "resource(1) R13;\n");
	EXPECT_EQ(compiled.run.err, compiled.script
		+ ":15:13: error: macros expand to more than 16 MB of text\n");
}


TEST(RcLimits, ManyFieldsCompileInLinearTime)
{
	// 40,000 fields took minutes when every field was looked up by a walk
	// through all of them
	const int kFields = 40000;
	std::string type = "type #'DATA' wide { ";
	std::string value = "resource(1) wide { ";
	// The first 20,000 values name f39999 down to f20000 and set them to 2. The unnamed ones that
	// follow fill f0 to f19999 with 1.
	for (int i = 0; i < kFields; i++) {
		type += (i > 0 ? ", " : "") + std::string("uint8 f")
			+ std::to_string(i);
		// by name from the end, then by position from the start
		if (i < kFields / 2)
			value += (i > 0 ? ", " : "") + std::string("f")
				+ std::to_string(kFields - 1 - i) + " = 2";
	}
	for (int i = 0; i < kFields / 2; i++)
		value += ", 1";
	std::string dir = TestDir();
	Compiled compiled = Compile(dir, type + " };\n" + value + " };\n");
	ASSERT_EQ(compiled.run.exitCode, 0) << compiled.run.err;
	// Data follows the order of declaration, not that of the values, so the ones come first.
	EXPECT_EQ(Data(compiled.output, 'DATA', 1),
		std::string(kFields / 2, '\1') + std::string(kFields / 2, '\2'));
}


TEST(RcLimits, DataGrowsAtMost32MBBeyondWhatWasRead)
{
	std::string dir = TestDir();
	std::string many;
	// Forty defaults of 1 MB each ask for 40 MB from a script of a few hundred bytes.
	for (int i = 0; i < 40; i++)
		many += "big, ";
	Compiled compiled = Compile(dir, "type #'DATA' big { raw x[1048576] };\n"
		"resource(1) array { " + many + "};\n");
	EXPECT_EQ(compiled.run.exitCode, 1);
	// The column is left open, as the limit is passed somewhere inside the array.
	EXPECT_NE(compiled.run.err.find(compiled.script + ":2:"),
		std::string::npos) << compiled.run.err;
	EXPECT_NE(compiled.run.err.find("error: the data grows more than 32 MB "
		"beyond what the scripts read"), std::string::npos)
		<< compiled.run.err;
}


TEST(RcLimits, ReadsOnlyRegularFilesOfBoundedSize)
{
	std::string dir = TestDir();
	mkdir((dir + "/folder").c_str(), 0755);
	// Reading this link would never come to an end, so rc has to look at the kind of file behind
	// it first.
	ASSERT_EQ(symlink("/dev/zero", (dir + "/zero").c_str()), 0);
	// sparse: no disk is used
	int fd = open((dir + "/huge.bin").c_str(), O_WRONLY | O_CREAT, 0644);
	ASSERT_GE(fd, 0);
	// One byte more than the 100 MB allowed.
	ASSERT_EQ(ftruncate(fd, 100 * 1024 * 1024 + 1), 0);
	close(fd);
	// The same path that Compile writes to: a failed run must leave the earlier file as it was.
	WriteText(dir + "/out.rsrc", "earlier");

	struct Case {
		std::string	script;
		std::string	error;	// after the script's name
	};
	// The import holds the escape \0, which becomes a NUL when rc reads the string. The include
	// holds a real NUL byte, so its length of 15 is given to keep the literal from ending there.
	const Case cases[] = {
		{"\nresource(1) import \"huge.bin\";\n",
			":2:13: error: cannot import huge.bin: larger than 100 MB"},
		{"resource(1) import \"zero\";\n",
			":1:13: error: cannot import zero: not a regular file"},
		{"resource(1) import \"folder\";\n",
			":1:13: error: cannot import folder: it is a folder"},
		{"#include \"zero\"\n",
			":1:1: error: cannot include zero: not a regular file"},
		{"resource(1) import \"a\\0b\";\n",
			":1:13: error: a NUL byte in the name of an import"},
		{std::string("#include \"a\0b\"\n", 15),
			":1:1: error: a NUL byte in the name of an include"},
	};
	for (const Case& c : cases) {
		Compiled compiled = Compile(dir, c.script);
		EXPECT_EQ(compiled.run.exitCode, 1);
		EXPECT_EQ(compiled.run.err, compiled.script + c.error + "\n");
		EXPECT_EQ(ReadText(compiled.output), "earlier");
	}

	// the script itself
	const std::pair<std::string, std::string> scripts[] = {
		{"/dev/zero", "rc: error: cannot open /dev/zero: not a regular file"},
		{dir + "/folder", "rc: error: cannot open " + dir
			+ "/folder: it is a folder"},
	};
	// These files are named on the command line, so the message has no line or column.
	for (const auto& script : scripts) {
		ToolResult run = RunTool(RC, {"-o", dir + "/out.rsrc", script.first},
			dir);
		EXPECT_EQ(run.exitCode, 1);
		EXPECT_EQ(run.err, script.second + "\n");
	}

	// standard input still is read
	WriteText(dir + "/piped.rdef", "resource(1) \"piped\";\n");
	// A "-" in place of the script's path reads standard input, which the shell redirects here.
	ASSERT_EQ(system(("'" + std::string(RC) + "' -o '" + dir + "/out.rsrc' - < '"
		+ dir + "/piped.rdef'").c_str()), 0);
	EXPECT_EQ(Data(dir + "/out.rsrc", 'CSTR', 1), std::string("piped\0", 6));
}


TEST(RcLimits, LineEndsAndAByteOrderMarkReadAlike)
{
	const std::string body[] = {
		"#define FIVE 5",
		"resource(1) FIVE; // a comment to the line's end",
		"resource(2) 6;",
		"resource(3) @;",
	};
	for (const char* end : {"\n", "\r\n", "\r"}) {
		for (bool mark : {false, true}) {
			std::string script = mark ? "\xEF\xBB\xBF" : "";
			for (const std::string& line : body)
				script += line + end;
			std::string dir = TestDir();
			Compiled compiled = Compile(dir, script);
			// the error's line and column count as with LF alone
			EXPECT_EQ(compiled.run.err, compiled.script
				+ ":4:13: error: stray '@' in the script\n")
				<< (int)end[0] << mark;

			// Drops the faulty last line with its line end, so that the rest compiles and its
			// values can be checked.
			script.resize(script.size() - body[3].size() - strlen(end));
			compiled = Compile(dir, script);
			ASSERT_EQ(compiled.run.exitCode, 0) << compiled.run.err;
			EXPECT_EQ(Data(compiled.output, 'LONG', 1), Int32(5));
			EXPECT_EQ(Data(compiled.output, 'LONG', 2), Int32(6));
		}
	}
}
