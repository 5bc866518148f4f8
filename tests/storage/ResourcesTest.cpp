/*
 * Checks that BResources reads, edits and writes resource sets, both in plain resource files and
 * attached to ELF executables. Fixture files are read and written back for a byte-for-byte
 * comparison, small sets are flattened to pin down the container layout, and damaged copies of the
 * fixtures must be refused or come up without the affected resources. The helpers read, patch and
 * write little-endian byte vectors, from which the later tests build their input. Files written by
 * a test are named after that test, so the fixtures stay untouched.
 */
#include <Resources.h>

#include <gtest/gtest.h>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>


namespace {

typedef std::vector<uint8> Bytes;


std::string
Fixture(const char* name)
{
	return std::string(TOLM_FIXTURES) + "/" + name;
}


// A file that cannot be opened gives an empty vector and no error, so a caller that depends on the
// content has to check for that. The stream buffer iterators copy raw bytes, where formatted reads
// would skip whitespace.
Bytes
ReadAll(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	return Bytes(std::istreambuf_iterator<char>(file),
		std::istreambuf_iterator<char>());
}


// Replaces the old content. The stream closes on return, so the file can be opened or executed
// right afterwards.
void
WriteAll(const std::string& path, const Bytes& bytes)
{
	std::ofstream file(path, std::ios::binary | std::ios::trunc);
	file.write((const char*)bytes.data(), bytes.size());
}


// Works only while a test is running, since current_test_info() is null otherwise. Parameterized
// tests have slashes in their names; these become underscores, or the result would point into
// directories that do not exist. "Cases/DamagedResources" and "NeverReadsBadData/EmptyFile" with
// "damaged" end in "res_Cases_DamagedResources_NeverReadsBadData_EmptyFile_damaged".
std::string
TempPath(const std::string& name)
{
	const testing::TestInfo* info
		= testing::UnitTest::GetInstance()->current_test_info();
	std::string test = std::string(info->test_suite_name()) + "_"
		+ info->name();
	for (char& c : test) {
		if (c == '/')
			c = '_';
	}
	return testing::TempDir() + "res_" + test + "_" + name;
}


// Puts the number together byte by byte, so neither the host's byte order nor alignment matters.
// The top byte is cast before the shift because as an int it could reach the sign bit. The caller
// keeps offset + 4 within the vector.
uint32
Get32(const Bytes& bytes, size_t offset)
{
	return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16
		| (uint32)bytes[offset + 3] << 24;
}


// The inverse of Get32, lowest byte first: 0x48 is stored as 48 00 00 00. The four bytes must
// already exist, as nothing grows the vector.
void
Put32(Bytes& bytes, size_t offset, uint32 value)
{
	for (int i = 0; i < 4; i++)
		bytes[offset + i] = (uint8)(value >> (8 * i));
}


void
Put16(Bytes& bytes, size_t offset, uint16 value)
{
	bytes[offset] = value & 0xFF;
	bytes[offset + 1] = value >> 8;
}


// What GetResourceInfo should report for one resource. The size counts a string's final NUL: the
// 34 characters of the 'CSTR' text make 35.
struct Expected {
	type_code	type;
	int32		id;
	const char*	name;
	size_t		size;
};


// Order counts, as entry i is compared with index i. A wrong count ends the helper before it asks
// for indexes that may not exist, but the ASSERT leaves only this function, and the calling test
// goes on.
void
ExpectResources(BResources& resources, const std::vector<Expected>& expected)
{
	ASSERT_EQ(resources.CountResources(), (int32)expected.size());
	for (size_t i = 0; i < expected.size(); i++) {
		type_code type;
		int32 id;
		const char* name;
		size_t size;
		ASSERT_TRUE(resources.GetResourceInfo(i, &type, &id, &name, &size));
		EXPECT_EQ(type, expected[i].type) << "resource " << i;
		EXPECT_EQ(id, expected[i].id) << "resource " << i;
		EXPECT_STREQ(name, expected[i].name) << "resource " << i;
		EXPECT_EQ(size, expected[i].size) << "resource " << i;
	}
}


// A fresh set with the resources of `from`, added in index order.
void
CopyInIndexOrder(BResources& from, BResources& to)
{
	type_code type;
	int32 id;
	const char* name;
	size_t size;
	// GetResourceInfo returns false past the last index, which ends the loop.
	for (int32 i = 0; from.GetResourceInfo(i, &type, &id, &name, &size);
			i++) {
		const void* data = from.LoadResource(type, id, &size);
		ASSERT_NE(data, nullptr);
		// An unnamed resource is reported with an empty name; it goes back in as NULL, the way the
		// other tests add one.
		ASSERT_EQ(to.AddResource(type, id, data, size,
			name[0] != '\0' ? name : NULL), B_OK);
	}
}


const std::vector<Expected> kThree = {
	{'CSTR', 74, "a string resource", 35},
	{'LONG', 17, "just a resource", 4},
	{'MIMS', 29, "another resource", 31},
};


// #pragma mark - fixtures


struct FixtureCase {
	const char*				file;
	std::vector<Expected>	resources;
};


// gtest finds this by argument-dependent lookup and uses it in its messages; by default it would
// dump the bytes of the struct.
void
PrintTo(const FixtureCase& c, std::ostream* out)
{
	*out << c.file;
}


class ResourceFixtures : public testing::TestWithParam<FixtureCase> {};


TEST_P(ResourceFixtures, ListsTheResourcesAndTheirData)
{
	const FixtureCase& c = GetParam();
	BResources resources(Fixture(c.file).c_str());
	ASSERT_EQ(resources.InitCheck(), B_OK);
	ExpectResources(resources, c.resources);

	size_t size;
	// reiserfs.rsrc and elf-no-res.elf hold neither of the two resources, so the value checks
	// apply to the other fixtures.
	if (resources.HasResource('LONG', 17)) {
		// the big-endian file's number is swapped on reading
		const int32* value
			= (const int32*)resources.LoadResource('LONG', 17, &size);
		ASSERT_NE(value, nullptr);
		EXPECT_EQ(*value, 42);
	}
	if (resources.HasResource('CSTR', 74)) {
		const char* text
			= (const char*)resources.LoadResource('CSTR', 74, &size);
		ASSERT_NE(text, nullptr);
		EXPECT_STREQ(text, "I like strings, especially cellos.");
	}
}


INSTANTIATE_TEST_SUITE_P(Platform, ResourceFixtures, testing::Values(
	FixtureCase{"x86.rsrc", kThree},
	FixtureCase{"ppc.rsrc", kThree},
	FixtureCase{"reiserfs.rsrc", {
		{'MIMS', 1, "BEOS:APP_SIG", 39},
		{'MSGG', 1, "BEOS:FILE_TYPES", 18},
		{'APPV', 1, "BEOS:APP_VERSION", 680}}},
	FixtureCase{"elf.elf", {kThree[0], kThree[1], kThree[2],
		{'MIMS', 2, "BEOS:TYPE", 35}}},
	FixtureCase{"elf-no-res.elf", {{'MIMS', 2, "BEOS:TYPE", 35}}}),
	[](const testing::TestParamInfo<FixtureCase>& info) {
		// gtest accepts only letters, digits and underscores in a parameter's name, so
		// "elf-no-res.elf" becomes "elf_no_res_elf".
		std::string name = info.param.file;
		for (char& c : name) {
			if (!isalnum((unsigned char)c))
				c = '_';
		}
		return name;
	});


TEST(ResourceWriting, ReproducesTheResourceFilesByteForByte)
{
	for (const char* file : {"x86.rsrc", "reiserfs.rsrc"}) {
		SCOPED_TRACE(file);
		BResources original(Fixture(file).c_str());
		ASSERT_EQ(original.InitCheck(), B_OK);
		// The copy starts empty and is filled through AddResource, so equal files show that the
		// writer rebuilt the container rather than passing on the bytes it had read.
		BResources copy;
		CopyInIndexOrder(original, copy);
		std::string out = TempPath("out.rsrc");
		ASSERT_EQ(copy.WriteTo(out.c_str()), B_OK);
		EXPECT_EQ(ReadAll(out), ReadAll(Fixture(file)));
	}
}


TEST(ResourceWriting, ReproducesTheELFFilesByteForByte)
{
	// Either fixture's resources attached to the ELF part of the other
	// give that fixture back: container at 4096, zeros in the gap.
	for (const char* file : {"elf.elf", "elf-no-res.elf"}) {
		// All four pairings run. Both bases already end in a container, so AttachTo has to find
		// the end of the ELF part and replace what follows, whether the new container is larger or
		// smaller.
		for (const char* base : {"elf.elf", "elf-no-res.elf"}) {
			SCOPED_TRACE(std::string(file) + " onto " + base);
			BResources original(Fixture(file).c_str());
			BResources copy;
			CopyInIndexOrder(original, copy);
			std::string target = TempPath("target.elf");
			WriteAll(target, ReadAll(Fixture(base)));
			ASSERT_EQ(copy.AttachTo(target.c_str()), B_OK);
			EXPECT_EQ(ReadAll(target), ReadAll(Fixture(file)));
		}
	}
}


TEST(ResourceWriting, BigEndianFileRewritesAsTheLittleEndianOne)
{
	BResources ppc(Fixture("ppc.rsrc").c_str());
	BResources copy;
	CopyInIndexOrder(ppc, copy);
	std::string out = TempPath("out.rsrc");
	ASSERT_EQ(copy.WriteTo(out.c_str()), B_OK);
	// Both fixtures list the same three resources, so equal bytes also mean that the number inside
	// 'LONG' was swapped and not just the container's own fields.
	EXPECT_EQ(ReadAll(out), ReadAll(Fixture("x86.rsrc")));
}


// #pragma mark - container layout


TEST(ResourceContainer, EmptyContainerIs1980Bytes)
{
	BResources empty;
	void* flat;
	size_t size;
	ASSERT_EQ(empty.Flatten(&flat, &size), B_OK);
	// Flatten hands over a malloc'ed buffer. Copying and freeing it first means that a failing
	// ASSERT further down cannot leak it.
	Bytes bytes((uint8*)flat, (uint8*)flat + size);
	free(flat);
	ASSERT_EQ(size, 1980u);
	EXPECT_EQ(Get32(bytes, 0), 0x444F1000u);
	EXPECT_EQ(Get32(bytes, 4), 0u);
	// The info table follows three sections: 0x44 bytes of header, 0x600 of index and 0x168 after
	// that, so 68 + 1536 + 360 = 1964. With its 16 bytes the total is 1980.
	EXPECT_EQ(Get32(bytes, 188), 1964u);
	EXPECT_EQ(Get32(bytes, 192), 16u);
	// the pattern, phased by position
	EXPECT_EQ(Get32(bytes, 76), 0x3E9u);
	// Three words repeat, chosen by (offset / 4) % 3: 0 gives 0xFFFFFFFF, 1 gives 0x3E9 and 2
	// gives 0. Offset 92 is word 23, remainder 2, hence 0; offset 204 is word 51, remainder 0,
	// hence 0xFFFFFFFF.
	EXPECT_EQ(Get32(bytes, 92), 0u);
	EXPECT_EQ(Get32(bytes, 96), 0xFFFFFFFFu);
	EXPECT_EQ(Get32(bytes, 200), 0u);
	EXPECT_EQ(Get32(bytes, 204), 0xFFFFFFFFu);
	EXPECT_EQ(Get32(bytes, 208), 0x3E9u);
	// An empty table is just a separator of eight 0xFF bytes and the end record. The checksum is
	// 0xFFFFFFFF + 0xFFFFFFFF, which wraps to 0xFFFFFFFE and is stored lowest byte first, followed
	// by a zero word.
	const Bytes table = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE,
		0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
	EXPECT_EQ(Bytes(bytes.end() - 16, bytes.end()), table);
}


TEST(ResourceContainer, InfoTableOfOneResource)
{
	BResources resources;
	ASSERT_EQ(resources.AddResource('VICN', 1, "ncif", 4, "next"), B_OK);
	void* flat;
	size_t size;
	ASSERT_EQ(resources.Flatten(&flat, &size), B_OK);
	Bytes bytes((uint8*)flat, (uint8*)flat + size);
	free(flat);
	// Type, id, index, name size, name with its NUL, separator, checksum and a zero word. The
	// index counts from 1, unlike the one GetResourceInfo takes, and the name size of 5 includes
	// the NUL. The checksum covers the 27 bytes before it, read as big-endian words; the last
	// three 0xFF bytes add 0x00FFFFFF, and the sum is 0xCEB7B8B8.
	const Bytes table = {0x4E, 0x43, 0x49, 0x56, 1, 0, 0, 0, 1, 0, 0, 0, 5, 0,
		'n', 'e', 'x', 't', 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
		0xB8, 0xB8, 0xB7, 0xCE, 0, 0, 0, 0};
	ASSERT_EQ(size, 1964u + 4 + table.size());
	EXPECT_EQ(Bytes(bytes.end() - table.size(), bytes.end()), table);
	// Index entries start at 200 with offset and size, which replace the filler words found there
	// in an empty container.
	EXPECT_EQ(Get32(bytes, 200), 1964u);
	EXPECT_EQ(Get32(bytes, 204), 4u);
}


TEST(ResourceContainer, RoundTripsAcrossIndexSectionSizes)
{
	// 117 entries fill the first 0x600 bytes of index; 118 need twice that.
	for (int count : {0, 1, 117, 118, 300}) {
		SCOPED_TRACE(count);
		BResources resources;
		for (int i = 0; i < count; i++) {
			// Lengths run from 0 to 6, so resources without data are among them.
			std::string data(i % 7, (char)('a' + i % 26));
			// types alternate in runs, so the info table has many blocks
			type_code type = (i / 3) % 2 == 0 ? 'TEST' : 'OTHR';
			std::string name = i % 5 == 0 ? "" : "r" + std::to_string(i);
			ASSERT_EQ(resources.AddResource(type, i, data.data(),
				data.size(), name.empty() ? NULL : name.c_str()), B_OK);
		}
		std::string out = TempPath("out.rsrc");
		ASSERT_EQ(resources.WriteTo(out.c_str()), B_OK);
		Bytes file = ReadAll(out);
		// The first 12-byte entry comes 132 bytes into the index section, whose size is rounded up
		// to a multiple of 0x600: 117 entries need exactly 1536 bytes, while 118 need 1548 and get
		// 3072. The 4 added to the offsets below skips the bytes in front of the container.
		uint32 index = ((132 + 12 * count + 0x5FF) / 0x600) * 0x600;
		EXPECT_EQ(Get32(file, 4 + 12), 0x44 + index);
		if (count > 0) {
			// Only read when there is an entry, because an empty index has filler here. The first
			// resource's data begins right behind the 0x168-byte section.
			EXPECT_EQ(Get32(file, 4 + 200), 0x44 + index + 0x168);
		}

		BResources back(out.c_str());
		ASSERT_EQ(back.InitCheck(), B_OK);
		ASSERT_EQ(back.CountResources(), count);
		for (int i = 0; i < count; i++) {
			type_code type;
			int32 id;
			const char* name;
			size_t size;
			ASSERT_TRUE(back.GetResourceInfo(i, &type, &id, &name, &size));
			EXPECT_EQ(type, (i / 3) % 2 == 0 ? 'TEST' : 'OTHR');
			EXPECT_EQ(id, i);
			EXPECT_EQ(size, (size_t)(i % 7));
			EXPECT_EQ(std::string(name),
				i % 5 == 0 ? "" : "r" + std::to_string(i));
		}
	}
}


// #pragma mark - lookups


class ResourceLookup : public testing::Test {
protected:
	// Leaves four resources at indexes 0 to 3: two 'HVIF' named "next" with ids 1 and 2, the
	// 'VICN' between them, and an unnamed 'HVIF' without data at the end. The tests rely on this
	// order.
	void SetUp() override
	{
		ASSERT_EQ(fResources.AddResource('HVIF', 1, "first", 6, "next"),
			B_OK);
		ASSERT_EQ(fResources.AddResource('VICN', 101, "icon", 5,
			"BEOS:ICON"), B_OK);
		ASSERT_EQ(fResources.AddResource('HVIF', 2, "second", 7, "next"),
			B_OK);
		ASSERT_EQ(fResources.AddResource('HVIF', 3, "", 0, NULL), B_OK);
	}

	// gtest makes a new fixture object for each test, so a test may add and remove freely.
	BResources fResources;
};


TEST_F(ResourceLookup, FindsByNameTheFirstInIndexOrder)
{
	size_t size = 0;
	const char* data
		= (const char*)fResources.LoadResource('HVIF', "next", &size);
	ASSERT_NE(data, nullptr);
	EXPECT_STREQ(data, "first");
	EXPECT_EQ(size, 6u);

	// names are exact, and type codes are never mixed up
	EXPECT_EQ(fResources.LoadResource('HVIF', "BEOS:ICON", &size), nullptr);
	EXPECT_EQ(fResources.LoadResource('HVIF', "Next", &size), nullptr);
	EXPECT_EQ(fResources.LoadResource('VICN', "next", &size), nullptr);
	EXPECT_TRUE(fResources.HasResource('VICN', "BEOS:ICON"));
	EXPECT_FALSE(fResources.HasResource('HVIF', "BEOS:ICON"));

	// the empty name finds only the unnamed resource
	const void* unnamed = fResources.LoadResource('HVIF', "", &size);
	// A resource without data still loads as a non-null pointer, since null means that nothing was
	// found.
	EXPECT_NE(unnamed, nullptr);
	EXPECT_EQ(size, 0u);
	EXPECT_EQ(unnamed, fResources.LoadResource('HVIF', 3, &size));
}


TEST_F(ResourceLookup, RemovingALoadedCopyLeavesTheResource)
{
	size_t size;
	const void* data = fResources.LoadResource('HVIF', "next", &size);
	ASSERT_NE(data, nullptr);
	// one copy while loaded
	EXPECT_EQ(fResources.LoadResource('HVIF', 1, &size), data);

	// Given a data pointer, RemoveResource only releases the loaded copy; the resource stays in
	// the set, as the unchanged count shows. The pointer is unknown after that, so a second
	// release fails.
	EXPECT_EQ(fResources.RemoveResource(data), B_OK);
	EXPECT_EQ(fResources.RemoveResource(data), B_BAD_VALUE);
	EXPECT_EQ(fResources.RemoveResource((const void*)NULL), B_BAD_VALUE);
	EXPECT_EQ(fResources.CountResources(), 4);

	// Loading has to work again after each release, and each newly loaded copy can be released in
	// turn.
	for (int round = 0; round < 3; round++) {
		const char* again
			= (const char*)fResources.LoadResource('HVIF', "next", &size);
		ASSERT_NE(again, nullptr);
		EXPECT_STREQ(again, "first");
		EXPECT_EQ(fResources.RemoveResource(again), B_OK);
	}
}


TEST_F(ResourceLookup, AddingAnExistingTypeAndIdReplacesAtTheEnd)
{
	// The old entry at index 0 goes away and the new one is appended, so the order becomes 'VICN'
	// 101, then 'HVIF' 2, 3 and 1. The count stays at 4.
	ASSERT_EQ(fResources.AddResource('HVIF', 1, "new", 4, "other"), B_OK);
	EXPECT_EQ(fResources.CountResources(), 4);
	type_code type;
	int32 id;
	const char* name;
	size_t size;
	ASSERT_TRUE(fResources.GetResourceInfo(3, &type, &id, &name, &size));
	EXPECT_EQ(type, (type_code)'HVIF');
	EXPECT_EQ(id, 1);
	EXPECT_STREQ(name, "other");
	// "next" now finds the second one
	const char* data
		= (const char*)fResources.LoadResource('HVIF', "next", &size);
	ASSERT_NE(data, nullptr);
	EXPECT_STREQ(data, "second");

	// by type and index within the type
	ASSERT_TRUE(fResources.GetResourceInfo((type_code)'HVIF', 0, &id, &name, &size));
	// This index counts only resources of the given type: 0, 1 and 2 are the ids 2, 3 and 1, so 3
	// is already out of range.
	EXPECT_EQ(id, 2);
	ASSERT_TRUE(fResources.GetResourceInfo((type_code)'HVIF', 2, &id, &name, &size));
	EXPECT_EQ(id, 1);
	EXPECT_FALSE(fResources.GetResourceInfo((type_code)'HVIF', 3, &id, &name, &size));
	EXPECT_FALSE(fResources.GetResourceInfo((type_code)'HVIF', -1, &id, &name, &size));
	EXPECT_FALSE(fResources.GetResourceInfo(4, &type, &id, &name, &size));
	EXPECT_FALSE(fResources.GetResourceInfo(-1, &type, &id, &name, &size));

	// Given a type and id, RemoveResource deletes the resource itself. Id 1 was renamed above, so
	// no "next" is left afterwards.
	EXPECT_EQ(fResources.RemoveResource('HVIF', 2), B_OK);
	EXPECT_EQ(fResources.RemoveResource('HVIF', 2), B_BAD_VALUE);
	EXPECT_EQ(fResources.LoadResource('HVIF', "next", &size), nullptr);
}


TEST(ResourceOpening, TellsTheKindsOfFileApart)
{
	// The same object is used throughout, so each SetTo also has to replace the state that the one
	// before it left.
	BResources resources;
	EXPECT_EQ(resources.InitCheck(), B_NO_INIT);
	EXPECT_EQ(resources.SetTo(NULL), B_BAD_VALUE);
	EXPECT_EQ(resources.SetTo(TempPath("missing").c_str()),
		B_ENTRY_NOT_FOUND);
	EXPECT_EQ(resources.SetTo(Fixture("Misc_Dragger.iom").c_str()),
		B_BAD_TYPE);
	EXPECT_EQ(resources.CountResources(), 0);
	// an executable without resources is fine and simply has none
	EXPECT_EQ(resources.SetTo(PROBE64), B_OK);
	EXPECT_EQ(resources.CountResources(), 0);
	// clobber starts empty without reading
	EXPECT_EQ(resources.SetTo(Fixture("x86.rsrc").c_str(), true), B_OK);
	EXPECT_EQ(resources.CountResources(), 0);
	EXPECT_EQ(resources.SetTo(Fixture("x86.rsrc").c_str()), B_OK);
	EXPECT_EQ(resources.CountResources(), 3);
	// a failed SetTo leaves nothing behind
	EXPECT_NE(resources.SetTo(Fixture("Misc_Dragger.iom").c_str()), B_OK);
	EXPECT_EQ(resources.CountResources(), 0);
	EXPECT_FALSE(resources.HasResource('CSTR', 74));
}


// #pragma mark - damaged input


// x86.rsrc's container starts at 4; where its info table lies is read from
// the index header.
const size_t kC = 4;


// Offsets inside the container count from its own start, so kC is added to get a file position. In
// x86.rsrc the three resources take 35 + 4 + 31 = 70 bytes, which puts the table at 1964 + 70 =
// 2034 and in the file at 2038.
uint32
InfoOffset(const Bytes& file)
{
	return kC + Get32(file, kC + 188);
}


// Recomputes the info table checksum, so that a case reaches the parser
// checks behind it.
void
FixChecksum(Bytes& file)
{
	// The table's place and size come from the file itself, so both fields must still be right
	// when this is called. The last 8 bytes, checksum and zero word, are left out of the sum.
	size_t start = InfoOffset(file);
	size_t end = start + Get32(file, kC + 192) - 8;
	uint32 sum = 0;
	size_t i = start;
	for (; i + 4 <= end; i += 4) {
		sum += (uint32)file[i] << 24 | file[i + 1] << 16 | file[i + 2] << 8
			| file[i + 3];
	}
	// Up to three bytes can be left over. They form a last number without padding, so a single
	// 0xFF adds 0xFF and not 0xFF000000.
	uint32 tail = 0;
	for (; i < end; i++)
		tail = tail << 8 | file[i];
	// The words are summed as big-endian, but the result is stored little-endian like the other
	// numbers in the file.
	Put32(file, end, sum + tail);
}


// A broken structure makes the whole file fail, while an info that points at no entry costs only
// that one resource.
enum Outcome {
	REJECTED,			// SetTo fails, no resources
	CSTR_DROPPED,		// SetTo succeeds, 'CSTR' 74 is not found
	NO_RESOURCES		// SetTo succeeds, the set is empty
};


struct DamageCase {
	const char*							name;
	const char*							base;
	// Changes the bytes in place. It gets a fresh copy of the base file, so cases cannot affect
	// each other.
	std::function<void(Bytes&)>			damage;
	Outcome								outcome;
};


void
PrintTo(const DamageCase& c, std::ostream* out)
{
	*out << c.name;
}


class DamagedResources : public testing::TestWithParam<DamageCase> {};


TEST_P(DamagedResources, NeverReadsBadData)
{
	const DamageCase& c = GetParam();
	Bytes file = ReadAll(Fixture(c.base));
	c.damage(file);

	// Runs the same bytes through SetToBuffer and then through a file with SetTo, which must agree
	// on the outcome.
	for (int viaFile = 0; viaFile < 2; viaFile++) {
		BResources resources;
		status_t status;
		if (viaFile) {
			std::string path = TempPath("damaged");
			WriteAll(path, file);
			status = resources.SetTo(path.c_str());
		} else
			status = resources.SetToBuffer(file.data(), file.size());
		switch (c.outcome) {
			case REJECTED:
				EXPECT_NE(status, B_OK);
				// A rejected file must leave its error in InitCheck and no partly read resources
				// behind.
				EXPECT_EQ(resources.InitCheck(), status);
				EXPECT_EQ(resources.CountResources(), 0);
				break;
			case CSTR_DROPPED:
				EXPECT_EQ(status, B_OK);
				EXPECT_FALSE(resources.HasResource('CSTR', 74));
				// The neighbour has to survive, which shows that only the bad info was dropped.
				EXPECT_TRUE(resources.HasResource('LONG', 17));
				break;
			case NO_RESOURCES:
				EXPECT_EQ(status, B_OK);
				EXPECT_EQ(resources.CountResources(), 0);
				break;
		}
	}
}


// ELF32 header fields and the first program header of elf.elf.
const size_t kPhOff = 28, kShOff = 32, kEhSize = 40, kShNum = 48;
// The first program header directly follows the 52-byte ELF32 header. Within it, 16 is the
// segment's size in the file and 28 its alignment.
const size_t kPh0 = 52;


// Container fields used below, counted from kC: 4 resource count, 12 combined size of header and
// index, 68 and 72 offset and size of the index section, 80 and 84 the same for the section after
// it, 188 and 192 for the info table, 200 onwards the entries. A table size of 0xFFFFFFF0 at
// offset 2034 would wrap to an end of 2018 in 32-bit arithmetic and seem to fit. In ppc.rsrc the
// first byte of a number is the highest, so 0x7F there turns the count 3 into 0x7F000003.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedResources, testing::Values(
	DamageCase{"WrongHeaderMagic", "x86.rsrc",
		[](Bytes& f) { f[kC] ^= 1; }, REJECTED},
	DamageCase{"CountAboveTheLimit", "x86.rsrc",
		[](Bytes& f) { Put32(f, kC + 4, 10001); }, REJECTED},
	DamageCase{"CountDisagreesWithAdminSize", "x86.rsrc",
		[](Bytes& f) { Put32(f, kC + 4, 200); }, REJECTED},
	DamageCase{"HugeCountWithMatchingSizes", "x86.rsrc",
		[](Bytes& f) {
			Put32(f, kC + 4, 10000);
			// Gives 121344 bytes of index. The count is within the limit and the header fields
			// agree with each other, so only a comparison with the real file size can reject this.
			uint32 index = (132 + 12 * 10000 + 0x5FF) / 0x600 * 0x600;
			Put32(f, kC + 12, 0x44 + index);
			Put32(f, kC + 72, index);
			Put32(f, kC + 80, 0x44 + index);
		}, REJECTED},
	DamageCase{"WrongIndexSectionOffset", "x86.rsrc",
		[](Bytes& f) { Put32(f, kC + 68, 0x48); }, REJECTED},
	DamageCase{"WrongIndexSectionSize", "x86.rsrc",
		[](Bytes& f) { Put32(f, kC + 72, 0xC00); }, REJECTED},
	DamageCase{"WrongUnknownSectionSize", "x86.rsrc",
		[](Bytes& f) { Put32(f, kC + 84, 0x100); }, REJECTED},
	DamageCase{"InfoTableOffsetPastTheEnd", "x86.rsrc",
		[](Bytes& f) { Put32(f, kC + 188, 0xFFFFFF00); }, REJECTED},
	DamageCase{"InfoTableSizePastTheEnd", "x86.rsrc",
		[](Bytes& f) { Put32(f, kC + 192, Get32(f, kC + 192) + 1); },
		REJECTED},
	DamageCase{"InfoTableSizeWrapsAround", "x86.rsrc",
		[](Bytes& f) { Put32(f, kC + 192, 0xFFFFFFF0); }, REJECTED},
	DamageCase{"EntryOffsetPastTheEnd", "x86.rsrc",
		[](Bytes& f) { Put32(f, kC + 200, 0x10000); }, REJECTED},
	DamageCase{"EntrySizePastTheEnd", "x86.rsrc",
		[](Bytes& f) { Put32(f, kC + 204, 0xFFFFFFFF); }, REJECTED},
	DamageCase{"EntriesOverlapToClaimMoreThanTheFile", "x86.rsrc",
		[](Bytes& f) {
			// each entry claims the whole container: a small file that would
			// load as a set three times its size
			for (int i = 0; i < 3; i++) {
				Put32(f, kC + 200 + 12 * i, 0);
				Put32(f, kC + 204 + 12 * i, f.size() - kC);
			}
		}, REJECTED},
	DamageCase{"BadChecksum", "x86.rsrc",
		[](Bytes& f) { f[InfoOffset(f) + 14] ^= 0x20; }, REJECTED},
	DamageCase{"NameSizePastTheTable", "x86.rsrc",
		[](Bytes& f) {
			// The checksum is renewed after the change, or the case would stop there and never
			// reach the check of the name size.
			Put16(f, InfoOffset(f) + 12, 0xFFFF);
			FixChecksum(f);
		}, REJECTED},
	DamageCase{"TwoInfosForOneIndex", "x86.rsrc",
		[](Bytes& f) {
			// the 'LONG' info (after "a string resource" and a separator)
			size_t longInfo = InfoOffset(f) + 4 + 10 + 18 + 8 + 4;
			// Makes sure that the computed position really is the id of 'LONG' before the index
			// behind it is overwritten. The steps are the first type, its id, index and name size,
			// the 18-byte name, the separator and the second type.
			ASSERT_EQ(Get32(f, longInfo), 17u);
			Put32(f, longInfo + 4, 1);
			FixChecksum(f);
		}, REJECTED},
	DamageCase{"InfoIndexOutOfRange", "x86.rsrc",
		[](Bytes& f) {
			// The table has three entries, so index 9 matches none. This is the first info, the
			// one for 'CSTR'.
			Put32(f, InfoOffset(f) + 8, 9);
			FixChecksum(f);
		}, CSTR_DROPPED},
	DamageCase{"InfoTableCutShort", "x86.rsrc",
		[](Bytes& f) {
			// drop the end record and a byte of the separator before it
			Put32(f, kC + 192, Get32(f, kC + 192) - 9);
		}, REJECTED},
	DamageCase{"TruncatedInTheIndex", "x86.rsrc",
		[](Bytes& f) { f.resize(300); }, REJECTED},
	DamageCase{"TruncatedInTheData", "x86.rsrc",
		[](Bytes& f) { f.resize(1990); }, REJECTED},
	DamageCase{"TruncatedInTheInfoTable", "x86.rsrc",
		[](Bytes& f) { f.resize(f.size() - 20); }, REJECTED},
	DamageCase{"OnlyTheMagic", "x86.rsrc",
		[](Bytes& f) { f.resize(4); }, REJECTED},
	DamageCase{"EmptyFile", "x86.rsrc",
		[](Bytes& f) { f.clear(); }, REJECTED},
	DamageCase{"BigEndianCountLies", "ppc.rsrc",
		[](Bytes& f) { f[40 + 4] = 0x7F; }, REJECTED},
	DamageCase{"ProgramHeadersPastTheEnd", "elf.elf",
		[](Bytes& f) { Put32(f, kPhOff, 0x7FFFFFF0); }, REJECTED},
	DamageCase{"SectionHeadersPastTheEnd", "elf.elf",
		[](Bytes& f) { Put16(f, kShNum, 0xFFFF); }, REJECTED},
	DamageCase{"SectionTablePastTheEnd", "elf.elf",
		[](Bytes& f) { Put32(f, kShOff, 0xFFFFFFFF); }, REJECTED},
	DamageCase{"SegmentPastTheEnd", "elf.elf",
		[](Bytes& f) { Put32(f, kPh0 + 16, 0xFFFFFF00); }, REJECTED},
	DamageCase{"ELFHeaderSizeTooSmall", "elf.elf",
		[](Bytes& f) { f[kEhSize] = 20; }, REJECTED},
	DamageCase{"SegmentAlignmentAbove10MiB", "elf.elf",
		[](Bytes& f) { Put32(f, kPh0 + 28, 0x1000000); }, REJECTED},
	DamageCase{"TruncatedELFHeader", "elf.elf",
		[](Bytes& f) { f.resize(30); }, REJECTED},
	DamageCase{"ELFCutAtItsEnd", "elf.elf",
		[](Bytes& f) { f.resize(3744); }, NO_RESOURCES},
	DamageCase{"ELFCutInTheGap", "elf.elf",
		[](Bytes& f) { f.resize(4096); }, NO_RESOURCES},
	DamageCase{"ELFContainerCutShort", "elf.elf",
		[](Bytes& f) { f.resize(4096 + 100); }, REJECTED}),
	[](const testing::TestParamInfo<DamageCase>& info) {
		return std::string(info.param.name);
	});


// #pragma mark - attaching to executables


struct RunResult {
	int			status;
	std::string	output;
};


// Runs the path as a shell command and collects its standard output. The status is the exit code,
// or -1 if the program could not be started or was ended by a signal.
RunResult
RunProgram(const std::string& path)
{
	RunResult result{-1, ""};
	FILE* pipe = popen(path.c_str(), "r");
	if (pipe == NULL)
		return result;
	char buffer[256];
	size_t n;
	// Reads to the end before pclose, which waits for the program; a program blocked on a full
	// pipe would never exit.
	while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		result.output.append(buffer, n);
	int status = pclose(pipe);
	result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return result;
}


class AttachToExecutable : public testing::TestWithParam<int> {};


TEST_P(AttachToExecutable, RunsUnchangedAndReadsBack)
{
	int bits = GetParam();
	std::string probe = bits == 64 ? PROBE64 : PROBE32;
	if (probe.empty())
		GTEST_SKIP() << "no 32-bit toolchain";

	std::string target = TempPath("probe");
	Bytes original = ReadAll(probe);
	ASSERT_FALSE(original.empty());
	WriteAll(target, original);
	// A newly written file has no execute permission, which running it needs. The mode is compared
	// again at the end, because attaching must not change it.
	ASSERT_EQ(chmod(target.c_str(), 0755), 0);

	// 64-bit: 8-byte alignment; 32-bit: the segments' 4096
	size_t alignment = bits == 64 ? 8 : 4096;
	// Rounds the end of the program up to the alignment: 16001 bytes would give 16008 for 64-bit
	// and 16384 for 32-bit.
	size_t start = (original.size() + alignment - 1) / alignment * alignment;

	Bytes big(5000);
	// Neighbouring bytes differ, so data read from a shifted position would not compare equal.
	for (size_t i = 0; i < big.size(); i++)
		big[i] = (uint8)(i * 7);
	BResources resources;
	ASSERT_EQ(resources.AddResource('APPF', 1, "\1\0\0\0", 4,
		"BEOS:APP_FLAGS"), B_OK);
	ASSERT_EQ(resources.AddResource('HVIF', 2, big.data(), big.size(),
		"next"), B_OK);
	ASSERT_EQ(resources.AttachTo(target.c_str()), B_OK);

	// The attached container must be the same bytes that Flatten produces, so its result serves as
	// the reference.
	void* flat;
	size_t flatSize;
	ASSERT_EQ(resources.Flatten(&flat, &flatSize), B_OK);
	Bytes container((uint8*)flat, (uint8*)flat + flatSize);
	free(flat);

	Bytes attached = ReadAll(target);
	ASSERT_EQ(attached.size(), start + flatSize);
	EXPECT_TRUE(std::equal(original.begin(), original.end(),
		attached.begin()));
	// The padding must be zeros. If the program already ended on the boundary the range is empty
	// and the check passes.
	EXPECT_TRUE(std::all_of(attached.begin() + original.size(),
		attached.begin() + start, [](uint8 b) { return b == 0; }));
	EXPECT_TRUE(std::equal(container.begin(), container.end(),
		attached.begin() + start));

	RunResult run = RunProgram(target);
	EXPECT_EQ(run.status, 0);
	EXPECT_EQ(run.output, "probe ok\n");

	BResources back(target.c_str());
	ASSERT_EQ(back.InitCheck(), B_OK);
	ExpectResources(back, {{'APPF', 1, "BEOS:APP_FLAGS", 4},
		{'HVIF', 2, "next", big.size()}});
	size_t size;
	const void* data = back.LoadResource('HVIF', "next", &size);
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(memcmp(data, big.data(), big.size()), 0);

	// attaching again replaces the old container, and the file shrinks
	BResources smaller;
	ASSERT_EQ(smaller.AddResource('MIMS', 1, "x", 2, "BEOS:APP_SIG"), B_OK);
	ASSERT_EQ(smaller.AttachTo(target.c_str()), B_OK);
	ASSERT_EQ(smaller.Flatten(&flat, &flatSize), B_OK);
	free(flat);
	// The container starts at the same place as before, so AttachTo measured the program itself
	// and not the file with its old container. Leftover bytes of the larger container would show
	// up in this size.
	EXPECT_EQ(ReadAll(target).size(), start + flatSize);
	struct stat st;
	ASSERT_EQ(stat(target.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0755u);
	run = RunProgram(target);
	EXPECT_EQ(run.status, 0);
	EXPECT_EQ(run.output, "probe ok\n");
	// Reopens the file through an object that still holds the first set, which has to be replaced
	// completely.
	ASSERT_EQ(back.SetTo(target.c_str()), B_OK);
	ExpectResources(back, {{'MIMS', 1, "BEOS:APP_SIG", 2}});
}


INSTANTIATE_TEST_SUITE_P(Bits, AttachToExecutable, testing::Values(64, 32),
	[](const testing::TestParamInfo<int>& info) {
		return "ELF" + std::to_string(info.param);
	});


// A plain resource file is no target for attaching, even though SetTo can read it. The refusal has
// to come before anything is written, so the file is compared afterwards.
TEST(AttachToExecutable, RefusesWhatIsNotELF)
{
	BResources resources;
	ASSERT_EQ(resources.AddResource('LONG', 1, "\0\0\0\0", 4), B_OK);
	std::string target = TempPath("plain");
	Bytes rsrc = ReadAll(Fixture("x86.rsrc"));
	WriteAll(target, rsrc);
	EXPECT_EQ(resources.AttachTo(target.c_str()), B_BAD_TYPE);
	EXPECT_EQ(ReadAll(target), rsrc);
	EXPECT_EQ(resources.AttachTo(TempPath("missing").c_str()),
		B_ENTRY_NOT_FOUND);
}

} // namespace
