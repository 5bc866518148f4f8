// What rc, xres and icontool do to the files they write: whole or not at
// all, through symbolic links, nothing lost when they fail or are killed,
// and resources that share a type and ID kept apart.

#include "ToolRunner.h"

#include <Resources.h>

#include "storage/ResourcesPrivate.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mount.h>

#include <algorithm>


namespace {

using BPrivate::ResourcesAccess;


// A resource copied out of its container, so it outlives the BResources it came from. Equality
// covers all four fields, which lets whole vectors be compared, order included.
struct Entry {
	type_code	type;
	int32		id;
	std::string	name;
	std::string	data;

	bool operator==(const Entry& other) const
	{
		return type == other.type && id == other.id && name == other.name
			&& data == other.data;
	}
};


// googletest finds this by argument-dependent lookup and uses it to print mismatches. The type
// appears as a hexadecimal number; std::dec has to follow it, as std::hex would otherwise stick
// and change the ID too.
void
PrintTo(const Entry& e, std::ostream* out)
{
	*out << std::hex << e.type << std::dec << "/" << e.id << "/\"" << e.name
		<< "\"/\"" << e.data << "\"";
}


// Every resource with its own bytes, by index.
std::vector<Entry>
Contents(const std::string& path)
{
	std::vector<Entry> entries;
	BResources resources(path.c_str());
	EXPECT_EQ(resources.InitCheck(), B_OK) << path;
	type_code type;
	int32 id;
	const char* name;
	size_t size;
	// Asking by index is what keeps duplicates apart: a lookup by type and ID gives the first
	// match for both. DataAt() sets size again, for the bytes it returns.
	for (int32 i = 0; resources.GetResourceInfo(i, &type, &id, &name, &size);
			i++) {
		const char* data = (const char*)ResourcesAccess::DataAt(resources, i,
			&size);
		entries.push_back({type, id, name, std::string(data, size)});
	}
	return entries;
}


// Written as given, two of one type and ID too (the container allows it).
void
MakeFile(const std::string& path, const std::vector<Entry>& entries)
{
	BResources resources;
	// An empty name in an Entry is passed as NULL, so kOther is stored without a name. The ASSERT_
	// macros return from this helper only, and the calling test goes on after a failure here.
	for (const Entry& e : entries) {
		ASSERT_EQ(ResourcesAccess::Append(resources, e.type, e.id,
			e.data.data(), e.data.size(),
			e.name.empty() ? NULL : e.name.c_str()), B_OK);
	}
	ASSERT_EQ(resources.WriteTo(path.c_str()), B_OK);
}


std::vector<std::string>
Listing(const std::string& dir)
{
	// Hidden files are listed as well, which is how the tests notice a leftover temporary. The
	// names are sorted because readdir() promises no order. A directory that cannot be opened
	// gives an empty list.
	std::vector<std::string> names;
	DIR* folder = opendir(dir.c_str());
	if (folder == NULL)
		return names;
	while (struct dirent* entry = readdir(folder)) {
		std::string name = entry->d_name;
		if (name != "." && name != "..")
			names.push_back(name);
	}
	closedir(folder);
	std::sort(names.begin(), names.end());
	return names;
}


bool
IsLink(const std::string& path)
{
	struct stat st;
	// lstat() looks at the link itself; stat() would follow it and report the target.
	return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}


// kFirst and kSecond share type and ID but differ in name, bytes and length (4 and 8), so data or
// a size taken from the wrong one shows up.
const Entry kFirst = {'DATA', 1, "first", "AAAA"};
const Entry kSecond = {'DATA', 1, "second", "BBBBBBBB"};
const Entry kOther = {'TEXT', 7, "", "other"};

const char* const kIconSvg =
	"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\">"
	"<rect x=\"8\" y=\"8\" width=\"48\" height=\"48\" fill=\"#336699\"/>"
	"</svg>\n";

} // namespace


// #pragma mark - duplicates


TEST(Duplicates, LoadByNameGivesThatResourcesBytes)
{
	std::string dir = TestDir();
	MakeFile(dir + "/dup.rsrc", {kFirst, kSecond});
	BResources resources((dir + "/dup.rsrc").c_str());
	size_t size;
	const char* data = (const char*)resources.LoadResource('DATA', "second",
		&size);
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(std::string(data, size), "BBBBBBBB");
	// By ID the two cannot be told apart, and the first in the file wins.
	data = (const char*)resources.LoadResource('DATA', 1, &size);
	EXPECT_EQ(std::string(data, size), "AAAA");
}


TEST(Duplicates, XresCopiesAFileAsItIs)
{
	std::string dir = TestDir();
	std::string dup = dir + "/dup.rsrc";
	// kOther sits between the duplicates so that a copy which grouped or reordered them would fail
	// the comparison.
	MakeFile(dup, {kFirst, kOther, kSecond});

	ToolResult run = RunTool(XRES, {"-o", dir + "/copy.rsrc", dup}, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	EXPECT_EQ(Contents(dir + "/copy.rsrc"),
		(std::vector<Entry>{kFirst, kOther, kSecond}));

	// no commands: the file is written back as it was
	run = RunTool(XRES, {"-o", dup, dup}, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	// Input and output are the same file here, so its resources must have been read before the new
	// content takes its place.
	EXPECT_EQ(Contents(dup), (std::vector<Entry>{kFirst, kOther, kSecond}));
}


TEST(Duplicates, XresLetsALaterCommandReplaceBoth)
{
	std::string dir = TestDir();
	std::string dup = dir + "/dup.rsrc";
	std::string earlier = dir + "/earlier.rsrc";
	MakeFile(dup, {kFirst, kSecond});
	Entry old = {'DATA', 1, "old", "old"};
	// "old" has the type and ID of both resources in dup.rsrc, while kOther clashes with nothing.
	MakeFile(earlier, {old, kOther});

	// a later file's resources replace an earlier one's whole
	ToolResult run = RunTool(XRES, {"-o", dir + "/out.rsrc", earlier, dup},
		dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	// "old" is gone, kOther stays, and the two from the later file follow it. They replace what
	// came from the earlier file but not each other.
	EXPECT_EQ(Contents(dir + "/out.rsrc"),
		(std::vector<Entry>{kOther, kFirst, kSecond}));

	// and a later -a replaces both
	run = RunTool(XRES, {"-o", dir + "/out.rsrc", dup, "-a", "DATA:1:third",
		"-s", "C"}, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	// Text given with -s is stored with its terminating NUL, so "C" takes two bytes. The explicit
	// length keeps that NUL in the expected string.
	EXPECT_EQ(Contents(dir + "/out.rsrc"),
		(std::vector<Entry>{{'DATA', 1, "third", std::string("C\0", 2)}}));

	// -r takes both out
	run = RunTool(XRES, {"-o", dir + "/out.rsrc", dup, "-r", "DATA:1", "-x",
		"TEXT", earlier}, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	// -r empties the output of both duplicates, then -x TEXT limits what is taken from
	// earlier.rsrc. Its 'DATA' resource is therefore left behind and only kOther arrives.
	EXPECT_EQ(Contents(dir + "/out.rsrc"), (std::vector<Entry>{kOther}));
}


TEST(Duplicates, RcDecompileRefusesThemAndMergeReplacesBoth)
{
	std::string dir = TestDir();
	MakeFile(dir + "/dup.rsrc", {kFirst, kOther, kSecond});
	// Known content in the output shows afterwards whether the refused run touched it.
	WriteText(dir + "/out.rdef", "earlier");
	ToolResult run = RunTool(RC, {"-d", "-o", dir + "/out.rdef",
		dir + "/dup.rsrc"}, dir);
	EXPECT_EQ(run.exitCode, 1);
	// The message is compared whole: it names the later resource first, then the one it clashes
	// with.
	EXPECT_EQ(run.err, "rc: error: " + dir + "/dup.rsrc: 'DATA' 1 \"second\" "
		"has the type and ID of " + dir + "/dup.rsrc: 'DATA' 1 \"first\"; a "
		"script cannot hold both, nothing written\n");
	EXPECT_EQ(ReadText(dir + "/out.rdef"), "earlier");

	// so do two files that clash; with --auto-names no header either
	MakeFile(dir + "/a.rsrc", {kFirst});
	MakeFile(dir + "/b.rsrc", {kSecond});
	run = RunTool(RC, {"-d", "--auto-names", "-o", dir + "/out.rdef",
		dir + "/a.rsrc", dir + "/b.rsrc"}, dir);
	EXPECT_EQ(run.exitCode, 1);
	EXPECT_NE(run.err.find("b.rsrc: 'DATA' 1 \"second\" has the type and ID "
		"of " + dir + "/a.rsrc"), std::string::npos) << run.err;
	EXPECT_EQ(ReadText(dir + "/out.rdef"), "earlier");
	EXPECT_FALSE(Exists(dir + "/out.rdef.h"));

	// rc -m replaces both with its own
	WriteText(dir + "/new.rdef", "resource(1, \"new\") #'DATA' $\"43\";\n");
	run = RunTool(RC, {"-m", "-o", dir + "/dup.rsrc", dir + "/new.rdef"}, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	// The hexadecimal $"43" is the single byte 'C', without a NUL. The merge keeps kOther and puts
	// the new resource after it.
	EXPECT_EQ(Contents(dir + "/dup.rsrc"),
		(std::vector<Entry>{kOther, {'DATA', 1, "new", "C"}}));

	// each alone decompiles and compiles back
	run = RunTool(RC, {"-d", "-o", dir + "/b.rdef", dir + "/b.rsrc"}, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	run = RunTool(RC, {"-o", dir + "/b2.rsrc", dir + "/b.rdef"}, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	// The round trip must bring back type, ID, name and bytes alike.
	EXPECT_EQ(Contents(dir + "/b2.rsrc"), (std::vector<Entry>{kSecond}));
}


// #pragma mark - failed runs


TEST(FailedRuns, LeaveAnExistingOutputAsItWas)
{
	std::string dir = TestDir();
	WriteText(dir + "/bad.rdef", "resource(1) @;\n");
	WriteText(dir + "/good.rdef", "resource(1) \"new\";\n");

	// a resource file, and an executable given as the output by mistake
	WriteText(dir + "/out.rsrc", "earlier");
	// system() returns 0 only when the shell ran and cp succeeded. The quotes keep a directory
	// name with spaces in one piece.
	ASSERT_EQ(system(("cp /bin/true '" + dir + "/program'").c_str()), 0);
	std::string program = ReadText(dir + "/program");
	for (const std::string& output : {dir + "/out.rsrc", dir + "/program"}) {
		std::string before = ReadText(output);
		ToolResult run = RunTool(RC, {"-o", output, dir + "/bad.rdef"}, dir);
		EXPECT_EQ(run.exitCode, 1) << output;
		EXPECT_EQ(ReadText(output), before) << output;
		// With the good script first, the run has valid resources in hand when it reaches the bad
		// one. Even then nothing may be written.
		run = RunTool(RC, {"-o", output, dir + "/good.rdef", dir + "/bad.rdef"},
			dir);
		EXPECT_EQ(run.exitCode, 1) << output;
		EXPECT_EQ(ReadText(output), before) << output;
	}
	// a missing script too, reported as every other error is
	ToolResult run = RunTool(RC, {"-o", dir + "/out.rsrc", dir + "/nope.rdef"},
		dir);
	EXPECT_EQ(run.exitCode, 1);
	EXPECT_EQ(run.err, "rc: error: cannot open " + dir + "/nope.rdef: No such "
		"file or directory\n");
	EXPECT_EQ(ReadText(dir + "/out.rsrc"), "earlier");
	// The exact listing also rules out temporaries left beside the output.
	EXPECT_EQ(Listing(dir), (std::vector<std::string>{"bad.rdef", "good.rdef",
		"out.rsrc", "program"}));
}


// A small file system that fills up, mounted where the test may mount one.
class FullDisk : public testing::Test {
protected:
	// The order matters. The outputs must exist before the disk is filled, or there would be no
	// earlier content to protect, and the inputs go to fDir because they would not fit on the full
	// disk. A skip returns from here with fMounted still false.
	void SetUp() override
	{
		fDir = TestDir();
		fDisk = fDir + "/disk";
		mkdir(fDisk.c_str(), 0755);
		if (geteuid() != 0
			|| mount("tmpfs", fDisk.c_str(), "tmpfs", 0, "size=256k") != 0) {
			GTEST_SKIP() << "skipped: mounting a small tmpfs needs root ("
				<< strerror(errno) << ")";
		}
		// Set directly after the mount, so TearDown() unmounts even when a later assertion ends
		// SetUp() early.
		fMounted = true;
		WriteText(fDisk + "/out.rsrc", "earlier");
		WriteText(fDisk + "/out.png", "earlier");
		WriteText(fDisk + "/out.hvif", "earlier");
		// fill it to the last byte
		int fd = open((fDisk + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
		ASSERT_GE(fd, 0);
		std::string block(4096, 'x');
		while (write(fd, block.data(), block.size()) > 0) {
		}
		// A failed block write can still leave less than 4096 bytes free; writing single bytes
		// uses up that rest.
		while (write(fd, block.data(), 1) > 0) {
		}
		close(fd);
		// 300000 bytes are more than the whole disk of 256k (262144 bytes), so this resource could
		// not fit even without the filler.
		WriteText(fDir + "/big.bin", std::string(300000, 'b'));
		WriteText(fDir + "/big.rdef", "resource(1) import \"big.bin\";\n");
		WriteText(fDir + "/icon.svg", kIconSvg);
	}

	// Runs after a skipped SetUp() too, hence the check. MNT_DETACH takes the mount out of the
	// tree at once, even if something still uses it.
	void TearDown() override
	{
		if (fMounted) {
			EXPECT_EQ(umount2(fDisk.c_str(), MNT_DETACH), 0)
				<< strerror(errno);
		}
	}

	std::string	fDir;
	std::string	fDisk;
	bool		fMounted = false;
};


TEST_F(FullDisk, WritesFailNamingTheFileAndLeaveItAsItWas)
{
	struct Case {
		const char*					tool;
		std::vector<std::string>	args;
		std::string					output;
		std::string					error;
	};
	std::string out = fDisk + "/out.rsrc";
	// rc and xres put their own name first, icontool the path of the file. All of them must name
	// the output the user gave, not a temporary, and pass on the system's reason.
	const Case cases[] = {
		{RC, {"-o", out, fDir + "/big.rdef"}, out,
			"rc: error: cannot write " + out + ": No space left on device\n"},
		{XRES, {"-o", out, "-a", "DATA:1", fDir + "/big.bin"}, out,
			"xres: cannot write " + out + ": No space left on device\n"},
		{ICONTOOL, {"compile", fDir + "/icon.svg", "-o", fDisk + "/out.hvif"},
			fDisk + "/out.hvif", fDisk + "/out.hvif: error: cannot write the "
			"file: No space left on device\n"},
		{ICONTOOL, {"render", fDir + "/icon.svg", "--size", "64", "-o",
			fDisk + "/out.png"}, fDisk + "/out.png", fDisk + "/out.png: error: "
			"cannot write the PNG: No space left on device\n"},
	};
	for (const Case& c : cases) {
		ToolResult run = RunTool(c.tool, c.args, fDir);
		EXPECT_EQ(run.exitCode, 1) << c.args[1];
		EXPECT_EQ(run.err, c.error);
		EXPECT_EQ(ReadText(c.output), "earlier");
	}
	// No partial file may stay behind on the full disk: only the filler and the three earlier
	// outputs remain.
	EXPECT_EQ(Listing(fDisk), (std::vector<std::string>{"filler", "out.hvif",
		"out.png", "out.rsrc"}));
}


// #pragma mark - links and temporaries


TEST(Links, AreWrittenThrough)
{
	std::string dir = TestDir();
	mkdir((dir + "/real").c_str(), 0755);
	WriteText(dir + "/real/a.rsrc", "earlier");
	WriteText(dir + "/real/b.hvif", "earlier");
	WriteText(dir + "/one.rdef", "resource(1) \"one\";\n");
	WriteText(dir + "/icon.svg", kIconSvg);
	// a relative link, a link to a link, and one to a file not there yet
	ASSERT_EQ(symlink("real/a.rsrc", (dir + "/a.rsrc").c_str()), 0);
	ASSERT_EQ(symlink("a.rsrc", (dir + "/again.rsrc").c_str()), 0);
	ASSERT_EQ(symlink((dir + "/real/b.hvif").c_str(),
		(dir + "/b.hvif").c_str()), 0);
	ASSERT_EQ(symlink("real/new.rdef", (dir + "/new.rdef").c_str()), 0);

	struct Case {
		const char*					tool;
		std::vector<std::string>	args;
		std::string					link;
		std::string					target;
	};
	const Case cases[] = {
		{RC, {"-o", dir + "/a.rsrc", dir + "/one.rdef"}, dir + "/a.rsrc",
			dir + "/real/a.rsrc"},
		{XRES, {"-o", dir + "/again.rsrc", "-a", "DATA:2", "-s", "x"},
			dir + "/again.rsrc", dir + "/real/a.rsrc"},
		{ICONTOOL, {"compile", dir + "/icon.svg", "-o", dir + "/b.hvif"},
			dir + "/b.hvif", dir + "/real/b.hvif"},
		{RC, {"-d", "-o", dir + "/new.rdef", dir + "/real/a.rsrc"},
			dir + "/new.rdef", dir + "/real/new.rdef"},
	};
	for (const Case& c : cases) {
		std::string before = ReadText(c.target);
		ToolResult run = RunTool(c.tool, c.args, dir);
		ASSERT_EQ(run.exitCode, 0) << run.err;
		// Renaming a new file onto the link's own path would turn the link into a plain file and
		// leave the target unchanged; this check and the next catch both halves.
		EXPECT_TRUE(IsLink(c.link)) << c.link;
		EXPECT_NE(ReadText(c.target), before) << c.target;
	}
	// xres got no input file, so it started from nothing and the resource rc had written is gone.
	EXPECT_EQ(Contents(dir + "/real/a.rsrc"),
		(std::vector<Entry>{{'DATA', 2, "", std::string("x\0", 2)}}));
	EXPECT_EQ(Listing(dir + "/real"), (std::vector<std::string>{"a.rsrc",
		"b.hvif", "new.rdef"}));
}


TEST(Outputs, ADeviceOrFIFOIsWrittenToNotReplaced)
{
	std::string dir = TestDir();
	std::string fifo = dir + "/pipe.rsrc";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
	WriteText(dir + "/one.rdef", "resource(1) \"one\";\n");
	// Opening a FIFO for writing waits until someone opens it for reading, so a second process has
	// to read while rc runs.
	pid_t reader = fork();
	ASSERT_GE(reader, 0);
	if (reader == 0) {
		std::string bytes = ReadText(fifo);
		WriteText(dir + "/received", bytes);
		// _exit() skips the exit handlers and the flushing of buffers inherited from the parent,
		// which would otherwise run twice.
		_exit(0);
	}
	ToolResult run = RunTool(RC, {"-o", fifo, dir + "/one.rdef"}, dir);
	int status;
	// Waiting first makes sure "received" is complete before it is read below.
	waitpid(reader, &status, 0);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	struct stat st;
	ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
	EXPECT_TRUE(S_ISFIFO(st.st_mode));
	// The length of 4 is given because the expected bytes contain NULs, where a plain C string
	// would end.
	EXPECT_EQ(ReadText(dir + "/received").compare(0, 4, std::string("RS\0\0",
		4)), 0);
}


TEST(Temporaries, OfDeadRunsGoThoseOfLiveOnesStay)
{
	std::string dir = TestDir();
	WriteText(dir + "/one.rdef", "resource(1) \"one\";\n");
	// left by killed runs: nobody holds them
	WriteText(dir + "/.out.rsrc.tmp-k1lled", std::string(1000, 'x'));
	// An empty leftover counts as well, as from a run killed before its first write.
	WriteText(dir + "/.out.rsrc.tmp-dead00", "");
	// a run still writing holds its lock
	std::string live = dir + "/.out.rsrc.tmp-alive0";
	int fd = open(live.c_str(), O_WRONLY | O_CREAT, 0644);
	ASSERT_GE(fd, 0);
	// The lock lasts as long as this open file does, so it stands in for a running tool until
	// close(fd).
	ASSERT_EQ(flock(fd, LOCK_EX), 0);
	// names of other files, or not of this form, are not touched
	WriteText(dir + "/.other.rsrc.tmp-k1lled", "");
	// The accepted names end in six characters, as in "k1lled"; "notours" has seven and must stay.
	WriteText(dir + "/.out.rsrc.tmp-notours", "");

	ToolResult run = RunTool(RC, {"-o", dir + "/out.rsrc", dir + "/one.rdef"},
		dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	EXPECT_EQ(Listing(dir), (std::vector<std::string>{".other.rsrc.tmp-k1lled",
		".out.rsrc.tmp-alive0", ".out.rsrc.tmp-notours", "one.rdef",
		"out.rsrc"}));
	// Closing releases the lock but leaves the file, which turns the live temporary into a dead
	// one.
	close(fd);

	// once its run is gone, the next run takes it away
	run = RunTool(XRES, {"-o", dir + "/out.rsrc", dir + "/out.rsrc"}, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	EXPECT_FALSE(Exists(live));
}


TEST(Temporaries, AKilledRunLeavesTheTargetWholeAndItsLeftoverGoesNextTime)
{
	std::string dir = TestDir();
	WriteText(dir + "/out.rsrc", "earlier");
	// a run killed while it writes: a process holds a temporary as rc
	// does, then dies
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		int fd = open((dir + "/.out.rsrc.tmp-xk1ll3").c_str(),
			O_WRONLY | O_CREAT | O_EXCL, 0644);
		if (fd < 0 || flock(fd, LOCK_EX) != 0)
			_exit(1);
		ssize_t ignored = write(fd, "half", 4);
		(void)ignored;
		// pause() returns after a handled signal, so the loop keeps the process, and with it the
		// lock, until it is killed.
		for (;;)
			pause();
	}
	while (!Exists(dir + "/.out.rsrc.tmp-xk1ll3"))
		usleep(1000);
	// The file appears before the child has locked it and written to it; this short wait gives it
	// time for both.
	usleep(20000);
	// while it lives, the temporary stays
	WriteText(dir + "/one.rdef", "resource(1) \"one\";\n");
	ToolResult run = RunTool(RC, {"-o", dir + "/other.rsrc",
		dir + "/one.rdef"}, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	EXPECT_TRUE(Exists(dir + "/.out.rsrc.tmp-xk1ll3"));

	// SIGKILL cannot be caught, so the child has no chance to clean up, but the system closes its
	// files and thereby drops the lock.
	kill(child, SIGKILL);
	int status;
	// The lock is certain to be gone only once the child has ended, so the next run must not start
	// before this returns.
	waitpid(child, &status, 0);
	EXPECT_EQ(ReadText(dir + "/out.rsrc"), "earlier");
	run = RunTool(RC, {"-o", dir + "/out.rsrc", dir + "/one.rdef"}, dir);
	ASSERT_EQ(run.exitCode, 0) << run.err;
	EXPECT_FALSE(Exists(dir + "/.out.rsrc.tmp-xk1ll3"));
}
