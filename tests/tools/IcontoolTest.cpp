// icontool as the artists and the build use it: compile, info, render, svg,
// and its errors: file:line: error: cause, a non-zero exit and no output.

#include "icon/FlatFormat.h"
#include "icon/Icon.h"
#include "icon/MessageFormat.h"
#include "icon/Png.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What one run of the tool left behind. status keeps its -1 when the command could not be started
// or did not exit normally, so it never passes for a real exit code.
struct Result {
	int			status = -1;
	std::string	out;
	std::string	err;
};


// Gives each test its own empty directory and runs the real tool through the shell. Tests put
// inputs there with Write(), name outputs with Path() and start the tool with Run(). Files() shows
// what is left, and TearDown() removes it.
class IcontoolTest : public testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern = testing::TempDir() + "icontool-XXXXXX";
		// mkdtemp() replaces the X's in place, so it needs a writable buffer that ends in a NUL.
		std::vector<char> name(pattern.begin(), pattern.end());
		name.push_back('\0');
		ASSERT_NE(mkdtemp(name.data()), nullptr);
		fDirectory = name.data();
	}

	void TearDown() override
	{
		// Only plain files are removed, and rmdir() succeeds only on an empty directory; a test
		// that creates a subdirectory has to remove it itself.
		for (const std::string& file : Files())
			unlink(Path(file).c_str());
		rmdir(fDirectory.c_str());
	}

	std::string Path(const std::string& name) const
	{
		return fDirectory + "/" + name;
	}

	std::string Write(const std::string& name, const std::string& content)
	{
		// The stream is a temporary that closes at the end of this statement, so the content is
		// written out before the path is returned.
		std::ofstream(Path(name), std::ios::binary) << content;
		return Path(name);
	}

	std::vector<std::string> Files() const
	{
		std::vector<std::string> names;
		if (DIR* directory = opendir(fDirectory.c_str())) {
			while (dirent* entry = readdir(directory)) {
				std::string name = entry->d_name;
				if (name != "." && name != "..")
					names.push_back(name);
			}
			closedir(directory);
		}
		return names;
	}

	// Inside single quotes the shell takes everything literally except the quote itself. That one
	// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
	static std::string Quote(const std::string& argument)
	{
		std::string quoted = "'";
		for (char c : argument) {
			if (c == '\'')
				quoted += "'\\''";
			else
				quoted += c;
		}
		return quoted + "'";
	}

	Result Run(const std::vector<std::string>& arguments)
	{
		std::string command = Quote(ICONTOOL);
		for (const std::string& argument : arguments)
			command += " " + Quote(argument);
		// popen() hands over standard output only, so the errors take a detour through a file. It
		// is deleted before Run() returns and does not show up in Files().
		command += " 2>" + Quote(Path(".stderr"));
		Result result;
		FILE* pipe = popen(command.c_str(), "r");
		if (pipe == nullptr)
			return result;
		char buffer[4096];
		size_t count;
		// Standard output is read to its end before pclose() waits for the command; a command
		// blocked on a full pipe would never finish.
		while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
			result.out.append(buffer, count);
		int status = pclose(pipe);
		result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
		std::ifstream err(Path(".stderr"));
		result.err.assign(std::istreambuf_iterator<char>(err),
			std::istreambuf_iterator<char>());
		unlink(Path(".stderr").c_str());
		return result;
	}

	static std::string Fixture(const char* name)
	{
		return std::string(TOLM_FIXTURES) + "/" + name;
	}

	// A file that cannot be opened gives an empty vector, so callers check the size before they
	// take a fixed number of bytes from the front.
	static std::vector<uint8> Read(const std::string& path)
	{
		std::ifstream file(path, std::ios::binary);
		return std::vector<uint8>((std::istreambuf_iterator<char>(file)),
			std::istreambuf_iterator<char>());
	}

	static bool Exists(const std::string& path)
	{
		struct stat info;
		return stat(path.c_str(), &info) == 0;
	}

	std::string	fDirectory;
};


// Small, but it covers a gradient, a stroke and a path with two parts. The tests expect 4 paths, 2
// from the rect and 2 from the path element; 3 shapes, as fill and stroke of the rect count
// separately; and 2 styles, as both black uses share one.
const char* const kDrawing =
	"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\">\n"
	"<radialGradient id=\"g\"><stop offset=\"0\" stop-color=\"#ebffd9\"/>"
	"<stop offset=\"1\" stop-color=\"#3f5e00\"/></radialGradient>\n"
	"<rect x=\"8\" y=\"8\" width=\"48\" height=\"48\" fill=\"url(#g)\" "
	"stroke=\"black\" stroke-width=\"2\"/>\n"
	"<path d=\"M16 16 h8 v8 h-8 z M40 40 h8 v8 h-8 z\" fill=\"black\"/>\n"
	"</svg>\n";


bool
HasLine(const std::string& text, const std::string& line)
{
	// Whole lines are compared because a substring search would find "shapes: 4" inside "stroke
	// shapes: 4".
	std::istringstream stream(text);
	for (std::string current; std::getline(stream, current);) {
		if (current == line)
			return true;
	}
	return false;
}

} // namespace


TEST_F(IcontoolTest, InfoReportsTheComposition)
{
	// lines lists only what the case is about; further output of the tool is not an error.
	struct Case {
		const char*					name;
		std::string					path;
		std::vector<const char*>	lines;
	} cases[] = {
		{"document", Fixture("HaikuDepot_Native.iom"), {"format: document",
			"paths: 2", "styles: 3 (2 solid, 1 radial)", "shapes: 6",
			"stroke shapes: 4", "contour shapes: 0"}},
		{"its flat twin", Fixture("src_apps_haikudepot_HaikuDepot-rdef_4445.hvif"),
			{"format: flat", "paths: 2", "styles: 3 (2 solid, 1 radial)",
			"shapes: 6", "stroke shapes: 4"}},
		{"R5 document with conic gradients", Fixture("App_Beacon.iom"),
			{"format: document", "paths: 6",
			"styles: 7 (2 solid, 3 radial, 2 conic)", "shapes: 7",
			"stroke shapes: 1"}},
		{"diamond and contour", Fixture("Mail_Signature.iom"),
			{"styles: 6 (4 solid, 1 linear, 1 diamond)", "stroke shapes: 3",
			"contour shapes: 1"}},
		{"perspective", Fixture("File_Diagram.iom"),
			{"paths: 13", "shapes: 12", "perspective shapes: 6"}},
		{"SVG drawing", Write("drawing.svg", kDrawing),
			{"format: svg", "paths: 4", "styles: 2 (1 solid, 1 radial)",
			"shapes: 3", "stroke shapes: 1", "style 0: radial "
			"linear-interpolation 0.000:#ebffd9ff 1.000:#3f5e00ff \"g\"",
			"shape 2: style 1, paths 2 3 \"<shape>\""}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Result result = Run({"info", c.path});
		EXPECT_EQ(result.status, 0) << result.err;
		for (const char* line : c.lines)
			EXPECT_TRUE(HasLine(result.out, line)) << line << "\n" << result.out;
	}
}


TEST_F(IcontoolTest, CompileWritesADocumentOrAFlatIcon)
{
	std::string input = Write("drawing.svg", kDrawing);
	Result result = Run({"compile", input, "-o", Path("drawing.iom")});
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_TRUE(result.err.empty());
	std::vector<uint8> document = Read(Path("drawing.iom"));
	// The iterator arithmetic below needs at least eight bytes, so a short file has to end the
	// test here.
	ASSERT_GE(document.size(), 8u);
	EXPECT_EQ(std::string(document.begin(), document.begin() + 8), "IMSGHMF1");
	icon::Icon icon;
	// Reading the file back with the library shows that the content behind the signature is valid
	// too.
	ASSERT_EQ(icon::ReadMessageIcon(document.data(), document.size(), &icon),
		B_OK);
	EXPECT_EQ(icon.paths.size(), 4u);
	EXPECT_EQ(icon.styles.size(), 2u);
	EXPECT_EQ(icon.shapes.size(), 3u);

	result = Run({"compile", input, "--flat", "-o", Path("drawing.hvif")});
	ASSERT_EQ(result.status, 0) << result.err;
	std::vector<uint8> flat = Read(Path("drawing.hvif"));
	ASSERT_GE(flat.size(), 4u);
	EXPECT_EQ(std::string(flat.begin(), flat.begin() + 4), "ncif");
	ASSERT_EQ(icon::ReadFlatIcon(flat.data(), flat.size(), &icon), B_OK);
	// The same Icon is filled a second time. 3 and not 6 shapes means that the reader replaced the
	// earlier content.
	EXPECT_EQ(icon.shapes.size(), 3u);

	// nothing but the outputs is left behind
	std::vector<std::string> files = Files();
	// The three are drawing.svg, drawing.iom and drawing.hvif.
	EXPECT_EQ(files.size(), 3u);
}


TEST_F(IcontoolTest, RenderWritesAPngOfTheSize)
{
	std::string drawing = Write("drawing.svg", kDrawing);
	for (const std::string& input : {Fixture("HaikuDepot_Native.iom"),
			Fixture("src_kits_CountryFlags-rdef_97622.hvif"), drawing}) {
		// 65 is odd and differs from the drawing's 64 units, so an output size that is rounded or
		// taken from the input would be noticed.
		for (int size : {16, 65}) {
			SCOPED_TRACE(input + " at " + std::to_string(size));
			std::string output = Path("icon.png");
			Result result = Run({"render", input, "--size",
				std::to_string(size), "-o", output});
			ASSERT_EQ(result.status, 0) << result.err;
			std::vector<uint8> pixels;
			int32 width = 0, height = 0;
			ASSERT_EQ(icon::ReadPng(output.c_str(), &pixels, &width, &height),
				B_OK);
			EXPECT_EQ(width, size);
			EXPECT_EQ(height, size);
			// something was drawn
			bool opaque = false;
			// Pixels have four bytes with alpha last, so the alpha values are at 3, 7, 11 and so
			// on. One fully opaque pixel is enough.
			for (size_t i = 3; i < pixels.size(); i += 4)
				opaque = opaque || pixels[i] == 255;
			EXPECT_TRUE(opaque);
		}
	}
}


TEST_F(IcontoolTest, SvgOfAFixtureIsWellFormedAndNamesApproximations)
{
	std::string output = Path("beacon.svg");
	Result result = Run({"svg", Fixture("App_Beacon.iom"), "-o", output});
	ASSERT_EQ(result.status, 0) << result.err;
	pugi::xml_document document;
	ASSERT_TRUE(document.load_file(output.c_str()));
	EXPECT_STREQ(document.document_element().name(), "svg");
	EXPECT_FALSE(document.select_nodes("//path").empty());
	// An approximation is a warning: it goes to standard error under the input's name while the
	// exit status stays 0.
	EXPECT_NE(result.err.find(Fixture("App_Beacon.iom") + ": warning: "),
		std::string::npos) << result.err;
	EXPECT_NE(result.err.find("conic"), std::string::npos) << result.err;
	// and the file says it too, for whoever opens it later
	std::vector<uint8> bytes = Read(output);
	std::string written(bytes.begin(), bytes.end());
	size_t comment = written.find("<!-- What SVG cannot show");
	ASSERT_NE(comment, std::string::npos);
	// The search starts at the comment, so the words must come after its opening, and the check
	// below puts that opening ahead of the first path.
	EXPECT_NE(written.find("no conic gradient", comment), std::string::npos);
	EXPECT_LT(comment, written.find("<path"));

	// nothing to say about a drawing SVG can show exactly
	result = Run({"svg", Fixture("HaikuDepot_Native.iom"), "-o", output});
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(result.err.find("conic"), std::string::npos);
}


TEST_F(IcontoolTest, ErrorsNameFileAndLineAndLeaveNoOutput)
{
	std::string bad = Write("bad.svg",
		"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\">\n"
		"<rect width=\"10\" height=\"10\"/>\n"
		"<text x=\"1\" y=\"1\">no</text>\n"
		"</svg>\n");
	// The unclosed <g> is on the third line, after an empty one, so the expected 3 also shows that
	// blank lines are counted.
	std::string malformed = Write("malformed.svg", "<svg>\n\n<g></svg>\n");
	std::string unknown = Write("unknown.bin", "\x01\x02\x03\x04 not an icon");
	// The signature is that of an icon document but what follows is cut short. The error must
	// therefore be "damaged", unlike unknown.bin, which is not recognized at all.
	std::string damaged = Write("damaged.iom", "IMSGHMF1\x01\x02");
	std::string good = Write("good.svg", kDrawing);

	// Status 1 stands for a file that could not be read, understood or written, and 2 for a wrong
	// command line.
	struct Case {
		const char*					name;
		std::vector<std::string>	arguments;
		std::string					error;	// the start of stderr
		int							status;
	} cases[] = {
		{"unsupported element", {"compile", bad, "-o", Path("out")},
			bad + ":3: error: <text> is not supported", 1},
		{"malformed XML", {"compile", malformed, "-o", Path("out")},
			malformed + ":3: error: malformed XML", 1},
		{"render of a bad SVG", {"render", bad, "--size", "16", "-o",
			Path("out")}, bad + ":3: error:", 1},
		{"svg of a bad SVG", {"svg", bad, "-o", Path("out")}, bad + ":3: error:",
			1},
		{"unknown format", {"compile", unknown, "-o", Path("out")},
			unknown + ": error: not an icon", 1},
		{"damaged document", {"render", damaged, "--size", "16", "-o",
			Path("out")}, damaged + ": error: damaged icon document", 1},
		{"missing input", {"info", Path("missing.svg")},
			Path("missing.svg") + ": error: ", 1},
		{"output directory missing", {"compile", good, "-o",
			Path("no/such/dir/out")}, Path("no/such/dir/out") + ": error: ", 1},
		{"no output named", {"compile", good}, "icontool: error: no output", 2},
		{"no size", {"render", good, "-o", Path("out")},
			"icontool: error: no size", 2},
		{"bad size", {"render", good, "--size", "0", "-o", Path("out")},
			"icontool: error: --size", 2},
		{"unknown command", {"frobnicate", good}, "icontool: error: unknown "
			"command", 2},
	};
	// Counted after the inputs are written, so any extra file comes from a run.
	std::vector<std::string> before = Files();
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Result result = Run(c.arguments);
		EXPECT_EQ(result.status, c.status);
		// Only the beginning is compared, as the text after it can hold details such as the
		// system's own message.
		EXPECT_EQ(result.err.compare(0, c.error.size(), c.error), 0) << result.err;
		EXPECT_FALSE(Exists(Path("out")));
		// and no temporary file beside it either
		EXPECT_EQ(Files().size(), before.size());
	}

	// a failed run leaves an existing output as it was
	std::string previous = Write("keep.iom", "previous");
	// The input fails to parse while the output already exists, so the old content has to survive
	// unchanged.
	Result result = Run({"compile", bad, "-o", previous});
	EXPECT_EQ(result.status, 1);
	std::vector<uint8> kept = Read(previous);
	EXPECT_EQ(std::string(kept.begin(), kept.end()), "previous");
}
