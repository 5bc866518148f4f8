// rc gives the bytes the platform's own rc gave: its test scripts
// (rc-tests/) and definitions from the platform's tree (rdef/), each beside
// what the platform's rc made of it.

#include "LoadedResources.h"
#include "ToolRunner.h"

#include <Resources.h>

#include <string.h>


namespace {

std::string
Code(type_code type)
{
	char code[5] = {(char)(type >> 24), (char)(type >> 16), (char)(type >> 8),
		(char)type, '\0'};
	return code;
}


// A resource where ours deliberately differs from the platform's.
struct Kept {
	type_code	type;
	int32		id;
	const char*	why;
};


struct Script {
	const char*					name;
	const char*					folder;
	std::vector<std::string>	options;
	std::vector<Kept>			kept;
};


void
PrintTo(const Script& script, std::ostream* out)
{
	*out << script.folder << "/" << script.name;
}


class PlatformRc : public testing::TestWithParam<Script> {};


TEST_P(PlatformRc, GivesThePlatformsBytes)
{
	const Script& script = GetParam();
	std::string dir = TestDir();
	std::string folder = std::string(TOLM_FIXTURES) + "/" + script.folder;
	std::string output = dir + "/" + script.name + ".rsrc";
	std::vector<std::string> args = script.options;
	args.insert(args.end(), {"-o", output,
		folder + "/" + script.name + ".rdef"});
	ToolResult run = RunTool(RC, args, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	EXPECT_EQ(run.err, "");

	std::string expectedPath = folder + "/" + script.name + ".rsrc";
	if (script.kept.empty()) {
		EXPECT_TRUE(ReadText(output) == ReadText(expectedPath))
			<< "other bytes than the platform's " << expectedPath;
	}
	std::vector<Loaded> ours = LoadAll(output);
	std::vector<Loaded> theirs = LoadAll(expectedPath);
	ASSERT_EQ(ours.size(), theirs.size());
	for (size_t i = 0; i < ours.size(); i++) {
		const Loaded& a = ours[i];
		const Loaded& b = theirs[i];
		std::string what = Code(b.type) + " " + std::to_string(b.id);
		EXPECT_EQ(Code(a.type), Code(b.type)) << "resource " << i;
		EXPECT_EQ(a.id, b.id) << what;
		EXPECT_EQ(a.name, b.name) << what;
		EXPECT_EQ(a.data.size(), b.data.size()) << what;
		const Kept* kept = NULL;
		for (const Kept& k : script.kept) {
			if (k.type == b.type && k.id == b.id)
				kept = &k;
		}
		if (kept != NULL) {
			EXPECT_EQ(a.data, std::string(a.data.size(), '\0')) << what
				<< ": the platform's are " << kept->why << ", ours zero";
		} else
			EXPECT_TRUE(a.data == b.data) << what;
	}
}


const std::vector<std::string> kPlatformBuild = {"-D__HAIKU__",
	"-DHAIKU_TARGET_PLATFORM_HAIKU", "-DHAIKU_DISTRO_COMPATIBILITY_DEFAULT",
	"-DHAIKU_REGULAR_BUILD", "-I", std::string(TOLM_FIXTURES) + "/rdef",
	"--auto-names"};


INSTANTIATE_TEST_SUITE_P(Scripts, PlatformRc, testing::Values(
	Script{"array", "rc-tests", {}, {}},
	Script{"defaults", "rc-tests", {}, {}},
	Script{"enum", "rc-tests", {}, {}},
	Script{"expr", "rc-tests", {}, {}},
	Script{"simple", "rc-tests", {}, {}},
	// resource large_icon; and mini_icon; hold whatever the platform's
	// rc's memory held: ours are zero, as the types' default says
	Script{"type", "rc-tests", {}, {{'ICON', 101, "uninitialised"},
		{'MICN', 101, "uninitialised"}}},
	// as the platform's build runs its rc
	Script{"Butterfly", "rdef", kPlatformBuild, {}},
	Script{"FileType", "rdef", kPlatformBuild, {}},
	Script{"TrackerIcons", "rdef", kPlatformBuild, {}},
	Script{"mail2mbox", "rdef", kPlatformBuild, {}},
	Script{"mail_daemon", "rdef", kPlatformBuild, {}}),
	[](const testing::TestParamInfo<Script>& info) {
		return std::string(info.param.name);
	});

} // namespace
