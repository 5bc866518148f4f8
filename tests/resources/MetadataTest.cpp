/*
 * Checks the metadata resources in one resource file, both their bytes and their order. Helpers
 * build each expected record byte by byte, and the fixture opens the file anew for each test, so a
 * resource removed in one test doesn't affect the next. Contents are compared through copies in
 * byte vectors, while the order test walks the resources by index.
 */
#include <Resources.h>

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>


namespace {

typedef std::vector<uint8> Bytes;


void
Append32(Bytes& bytes, uint32 value)
{
	// Lowest byte first whatever the host order: 0x12345678 is appended as 78 56 34 12.
	for (int i = 0; i < 4; i++)
		bytes.push_back((uint8)(value >> (8 * i)));
}


void
AppendText(Bytes& bytes, const char* text, size_t fieldSize)
{
	size_t length = strlen(text);
	bytes.insert(bytes.end(), text, text + length);
	// The insert has already added length bytes, so only the rest of the field is zeroed: "Chess
	// GUI" takes 9 of 64 bytes and 55 zeros follow. Text longer than the field would be cut to
	// fit, without a terminator.
	bytes.resize(bytes.size() + fieldSize - length, 0);
}


// The application version record, then the system one, all zero.
Bytes
ExpectedVersion()
{
	Bytes bytes;
	Append32(bytes, 1);		// major
	Append32(bytes, 0);		// middle
	Append32(bytes, 0);		// minor
	Append32(bytes, 1);		// variety: alpha
	Append32(bytes, 1);		// internal
	AppendText(bytes, "Chess GUI", 64);
	AppendText(bytes, "Tolm is a chess gui for Haiku. It is compatible with "
		"engines which support the uci protocol.", 256);
	// The first record ends at 5 * 4 + 64 + 256 = 340 bytes; the second is the same size, giving
	// 680.
	bytes.resize(680, 0);
	return bytes;
}


// A flattened message with no fields and what 0.
Bytes
ExpectedEmptyMessage()
{
	Bytes bytes = {'H', 'M', 'F', '1'};
	Append32(bytes, 0);		// what
	Append32(bytes, 1);		// flags: valid
	for (int i = 0; i < 6; i++)
		Append32(bytes, 0xFFFFFFFF);
	Append32(bytes, 0);		// data size
	Append32(bytes, 0);		// field count
	Append32(bytes, 5);		// hash table size
	// One empty slot for each entry of the table size above, so the two fives must change
	// together.
	for (int i = 0; i < 5; i++)
		Append32(bytes, 0xFFFFFFFF);
	return bytes;
}


class Metadata : public testing::Test {
protected:
	void SetUp() override
	{
		// A fatal failure here keeps the test body from running on an unopened file.
		ASSERT_EQ(fResources.SetTo(TOLM_RSRC_FILE), B_OK);
	}

	Bytes Load(type_code type, const char* name, int32 expectedID)
	{
		// found by type and name, then the id must match, as the system
		// reads metadata
		size_t size = 0;
		const uint8* data
			= (const uint8*)fResources.LoadResource(type, name, &size);
		if (data == NULL) {
			ADD_FAILURE() << "no resource named " << name;
			return Bytes();
		}
		int32 id = -1;
		for (int32 i = 0; ; i++) {
			const char* found;
			if (!fResources.GetResourceInfo(type, i, &id, &found, NULL))
				break;
			if (strcmp(found, name) == 0)
				break;
		}
		EXPECT_EQ(id, expectedID) << name;
		// The copy stays valid whatever later happens to the loaded resource.
		return Bytes(data, data + size);
	}

	BResources fResources;
};


TEST_F(Metadata, HoldsTheExpectedBytes)
{
	EXPECT_EQ(Load('APPF', "BEOS:APP_FLAGS", 1), Bytes({1, 0, 0, 0}));
	EXPECT_EQ(Load('APPV', "BEOS:APP_VERSION", 1), ExpectedVersion());
	const char* signature = "application/x-vnd.halde.Tolm";
	// The terminating NUL is part of the stored signature, hence the + 1.
	EXPECT_EQ(Load('MIMS', "BEOS:APP_SIG", 1),
		Bytes(signature, signature + strlen(signature) + 1));
	EXPECT_EQ(Load('MSGG', "BEOS:FILE_TYPES", 1), ExpectedEmptyMessage());
}


TEST_F(Metadata, StatementOrderWithTheIconsBetween)
{
	// flags and version first; the named icons (when present) after them;
	// then signature, types and the application icon
	std::vector<type_code> order;
	type_code type;
	for (int32 i = 0; fResources.GetResourceInfo(i, &type, NULL, NULL, NULL);
			i++) {
		// A run of HVIF entries collapses into one, so the number of named icons doesn't matter.
		// Other types are kept individually, so a duplicate shows up in the comparison below.
		if (type != 'HVIF' || order.empty() || order.back() != 'HVIF')
			order.push_back(type);
	}
	std::vector<type_code> metadata;
	for (type_code t : order) {
		if (t != 'HVIF' && t != 'VICN')
			metadata.push_back(t);
	}
	EXPECT_EQ(metadata, std::vector<type_code>({'APPF', 'APPV', 'MIMS',
		'MSGG'}));
	ASSERT_GE(order.size(), 4u);
	EXPECT_EQ(order[0], (type_code)'APPF');
	EXPECT_EQ(order[1], (type_code)'APPV');
	// Without named icons MIMS is at index 2; with them it moves to 3 and MSGG to 4.
	size_t next = 2;
	if (order[next] == 'HVIF')
		next++;
	EXPECT_EQ(order[next], (type_code)'MIMS');
	EXPECT_EQ(order[next + 1], (type_code)'MSGG');
	EXPECT_LE(order.size(), next + 3);
	if (order.size() == next + 3) {
		EXPECT_EQ(order[next + 2], (type_code)'VICN');
	}
}


TEST_F(Metadata, ApplicationIconIsNoHVIF)
{
	size_t size = 1;
	EXPECT_EQ(fResources.LoadResource('HVIF', "BEOS:ICON", &size), nullptr);
	EXPECT_FALSE(fResources.HasResource('HVIF', "BEOS:ICON"));
	EXPECT_EQ(fResources.LoadResource('HVIF', "", &size), nullptr);
}


TEST_F(Metadata, LoadsAgainAfterRemovingTheCopy)
{
	// The later rounds matter most: they load the same resource after its previous pointer was
	// given to RemoveResource().
	for (int round = 0; round < 3; round++) {
		size_t size = 0;
		const void* data
			= fResources.LoadResource('MIMS', "BEOS:APP_SIG", &size);
		ASSERT_NE(data, nullptr) << "round " << round;
		// 28 characters and the NUL.
		EXPECT_EQ(size, 29u);
		EXPECT_EQ(fResources.RemoveResource(data), B_OK);
	}
}

} // namespace
