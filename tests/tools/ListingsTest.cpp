// listres and xres -l print what the platform's own print, byte for byte:
// listings/ holds their output for files of the fixture folder, run from
// that folder.

#include "ToolRunner.h"


namespace {

struct Listing {
	const char*	name;	// of the test
	const char*	path;	// as given on the command line
};


void
PrintTo(const Listing& listing, std::ostream* out)
{
	*out << listing.path;
}


class PlatformListing : public testing::TestWithParam<Listing> {};


std::string
Expected(const Listing& listing, const char* tool)
{
	std::string path = listing.path;
	std::string base = path.substr(path.rfind('/') + 1);
	return ReadText(std::string(TOLM_FIXTURES) + "/listings/" + base + "."
		+ tool + ".txt");
}


TEST_P(PlatformListing, Listres)
{
	std::string dir = TestDir();
	std::string expected = Expected(GetParam(), "listres");
	ASSERT_FALSE(expected.empty());
	ToolResult run = RunTool(LISTRES, {GetParam().path}, dir, TOLM_FIXTURES);
	EXPECT_EQ(run.exitCode, 0) << run.err;
	EXPECT_EQ(run.err, "");
	EXPECT_EQ(run.out, expected);
}


TEST_P(PlatformListing, Xres)
{
	std::string dir = TestDir();
	std::string expected = Expected(GetParam(), "xres-l");
	ASSERT_FALSE(expected.empty());
	ToolResult run = RunTool(XRES, {"-l", GetParam().path}, dir,
		TOLM_FIXTURES);
	EXPECT_EQ(run.exitCode, 0) << run.err;
	EXPECT_EQ(run.err, "");
	EXPECT_EQ(run.out, expected);
}


INSTANTIATE_TEST_SUITE_P(Files, PlatformListing, testing::Values(
	Listing{"x86", "x86.rsrc"},
	Listing{"ppc", "ppc.rsrc"},
	Listing{"reiserfs", "reiserfs.rsrc"},
	Listing{"elf", "elf.elf"},
	Listing{"TrackerIcons", "rdef/TrackerIcons.rsrc"},
	Listing{"mail_daemon", "rdef/mail_daemon.rsrc"},
	Listing{"type", "rc-tests/type.rsrc"}),
	[](const testing::TestParamInfo<Listing>& info) {
		return std::string(info.param.name);
	});

} // namespace
