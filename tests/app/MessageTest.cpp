// BMessage as a container: typed fields, lookups, errors, copies and
// flatten/unflatten round trips.

#include <Message.h>
#include <String.h>

#include <gtest/gtest.h>

#include <string.h>

#include <vector>


namespace {

// FlattenedSize() gives the exact size, and Flatten() must accept a buffer with no byte to spare.
std::vector<char>
flatten(const BMessage& message)
{
	std::vector<char> buffer((size_t)message.FlattenedSize());
	EXPECT_EQ(message.Flatten(buffer.data(), (ssize_t)buffer.size()), B_OK);
	return buffer;
}


// Sends the message through its flat form, so the checks on the copy cover what was written and
// read, not what the source holds in memory.
BMessage
round_trip(const BMessage& message)
{
	std::vector<char> buffer = flatten(message);
	BMessage copy;
	EXPECT_EQ(copy.Unflatten(buffer.data(), (ssize_t)buffer.size()), B_OK);
	return copy;
}


// One of every kind of value the icon documents and metadata use.
BMessage
make_sample()
{
	// The unsigned values lie above the signed range of their width, so a mix-up shows: 200 read
	// as int8 is -56, 60000 as int16 is -5536. 1.5 and -0.25 are exact in binary and may be
	// compared with ==.
	BMessage message('smpl');
	message.AddBool("bool", true);
	message.AddInt8("int8", -8);
	message.AddUInt8("uint8", 200);
	message.AddInt16("int16", -16000);
	message.AddUInt16("uint16", 60000);
	message.AddInt32("int32", -2000000000);
	message.AddUInt32("uint32", 4000000000u);
	message.AddInt64("int64", -9000000000000000000ll);
	message.AddUInt64("uint64", 18000000000000000000ull);
	message.AddFloat("float", 1.5f);
	message.AddDouble("double", -0.25);
	message.AddString("string", "text");
	// The second value under one name becomes item 1 of the same field; it also takes the BString
	// overload.
	message.AddString("string", BString("more"));
	const float point[2] = {1.0f, -2.5f};
	message.AddData("point", B_POINT_TYPE, point, sizeof(point));
	const float rect[4] = {0, 1, 63, 64};
	message.AddData("rect", B_RECT_TYPE, rect, sizeof(rect));
	const uint8 color[4] = {255, 128, 0, 200};
	message.AddData("color", B_RGB_COLOR_TYPE, color, 4);
	message.AddData("colour", B_RGB_32_BIT_TYPE, color, 4);
	const uint8 raw[3] = {1, 2, 3};
	message.AddData("raw", B_RAW_TYPE, raw, 3);
	BMessage nested('nest');
	nested.AddString("name", "inner");
	message.AddMessage("message", &nested);
	return message;
}


// Run on originals and copies alike, so it must hold for any message that still has the content of
// make_sample(); change the two together.
void
expect_sample(const BMessage& message)
{
	EXPECT_EQ(message.what, (uint32)'smpl');
	// The start values differ from the expected ones, so a Find that reports B_OK without writing
	// is noticed.
	bool b = false;
	int8 i8 = 0;
	uint8 u8 = 0;
	int16 i16 = 0;
	uint16 u16 = 0;
	int32 i32 = 0;
	uint32 u32 = 0;
	int64 i64 = 0;
	uint64 u64 = 0;
	float f = 0;
	double d = 0;
	EXPECT_EQ(message.FindBool("bool", &b), B_OK);
	EXPECT_TRUE(b);
	EXPECT_EQ(message.FindInt8("int8", &i8), B_OK);
	EXPECT_EQ(i8, -8);
	EXPECT_EQ(message.FindUInt8("uint8", &u8), B_OK);
	EXPECT_EQ(u8, 200);
	EXPECT_EQ(message.FindInt16("int16", &i16), B_OK);
	EXPECT_EQ(i16, -16000);
	EXPECT_EQ(message.FindUInt16("uint16", &u16), B_OK);
	EXPECT_EQ(u16, 60000);
	EXPECT_EQ(message.FindInt32("int32", &i32), B_OK);
	EXPECT_EQ(i32, -2000000000);
	EXPECT_EQ(message.FindUInt32("uint32", &u32), B_OK);
	EXPECT_EQ(u32, 4000000000u);
	EXPECT_EQ(message.FindInt64("int64", &i64), B_OK);
	EXPECT_EQ(i64, -9000000000000000000ll);
	EXPECT_EQ(message.FindUInt64("uint64", &u64), B_OK);
	EXPECT_EQ(u64, 18000000000000000000ull);
	EXPECT_EQ(message.FindFloat("float", &f), B_OK);
	EXPECT_EQ(f, 1.5f);
	EXPECT_EQ(message.FindDouble("double", &d), B_OK);
	EXPECT_EQ(d, -0.25);

	const char* text = NULL;
	EXPECT_EQ(message.FindString("string", &text), B_OK);
	EXPECT_STREQ(text, "text");
	BString string;
	EXPECT_EQ(message.FindString("string", 1, &string), B_OK);
	EXPECT_EQ(string, "more");

	const void* data = NULL;
	ssize_t size = 0;
	// ASSERT, because the lines after it read through data, and exactly 8 bytes of it.
	ASSERT_EQ(message.FindData("point", B_POINT_TYPE, &data, &size), B_OK);
	ASSERT_EQ(size, 8);
	const float point[2] = {1.0f, -2.5f};
	EXPECT_EQ(memcmp(data, point, 8), 0);
	ASSERT_EQ(message.FindData("rect", B_RECT_TYPE, &data, &size), B_OK);
	EXPECT_EQ(size, 16);
	ASSERT_EQ(message.FindData("color", B_RGB_COLOR_TYPE, &data, &size),
		B_OK);
	EXPECT_EQ(size, 4);
	EXPECT_EQ(((const uint8*)data)[3], 200);
	EXPECT_TRUE(message.HasData("colour", B_RGB_32_BIT_TYPE));
	ASSERT_EQ(message.FindData("raw", B_RAW_TYPE, &data, &size), B_OK);
	EXPECT_EQ(size, 3);

	BMessage nested;
	ASSERT_EQ(message.FindMessage("message", &nested), B_OK);
	EXPECT_EQ(nested.what, (uint32)'nest');
	// The text pointer leads into nested, which lives to the end of the function.
	EXPECT_EQ(nested.FindString("name", &text), B_OK);
	EXPECT_STREQ(text, "inner");
}

} // namespace


TEST(MessageFields, EveryTypeSurvivesFlattenAndUnflatten)
{
	BMessage message = make_sample();
	// Checking the source first tells a fault in adding or finding from one in flattening.
	expect_sample(message);
	BMessage copy = round_trip(message);
	expect_sample(copy);
	EXPECT_TRUE(copy.HasSameData(message));
	// Stricter than HasSameData(), which ignores field order by default: the bytes must agree as
	// well.
	EXPECT_EQ(flatten(copy), flatten(message));
}


TEST(MessageFields, CopiesAreDeepAndIndependent)
{
	BMessage message = make_sample();
	BMessage copy(message);
	BMessage assigned;
	assigned = message;
	// Changes the source only after both copies exist; the copies must still show -2000000000 and
	// the nested message.
	message.ReplaceInt32("int32", 1);
	message.RemoveName("message");
	expect_sample(copy);
	expect_sample(assigned);
	BMessage& self = assigned;
	// Self-assignment has to keep the fields, not clear them before copying.
	assigned = self;
	expect_sample(assigned);
}


TEST(MessageFields, MultipleItemsKeepTheirOrder)
{
	BMessage message;
	// Value and index differ from item 1 on (item 99 holds 297), so returning the index would be
	// caught.
	for (int32 i = 0; i < 100; i++)
		ASSERT_EQ(message.AddInt32("n", i * 3), B_OK);
	message.AddString("s", "a");
	// An empty string still is an item; it must not merge with its neighbours or vanish.
	message.AddString("s", "");
	message.AddString("s", "ccc");

	BMessage copy = round_trip(message);
	type_code type;
	int32 count;
	bool fixedSize;
	ASSERT_EQ(copy.GetInfo("n", &type, &count, &fixedSize), B_OK);
	EXPECT_EQ(type, (type_code)B_INT32_TYPE);
	EXPECT_EQ(count, 100);
	EXPECT_TRUE(fixedSize);
	for (int32 i = 0; i < 100; i++) {
		int32 value;
		ASSERT_EQ(copy.FindInt32("n", i, &value), B_OK);
		EXPECT_EQ(value, i * 3);
	}
	ASSERT_EQ(copy.GetInfo("s", &type, &fixedSize), B_OK);
	EXPECT_FALSE(fixedSize);
	const char* texts[] = {"a", "", "ccc"};
	for (int32 i = 0; i < 3; i++) {
		const char* text;
		ASSERT_EQ(copy.FindString("s", i, &text), B_OK);
		EXPECT_STREQ(text, texts[i]);
	}
}


TEST(MessageFields, RemoveThenAddAgain)
{
	BMessage message;
	message.AddInt32("a", 1);
	message.AddInt32("b", 2);
	message.AddInt32("b", 3);
	message.AddInt32("c", 4);

	// Takes out the 2, and the 3 moves down to index 0. Index 1 is then past the end, hence
	// B_BAD_INDEX below.
	EXPECT_EQ(message.RemoveData("b", 0), B_OK);
	int32 value;
	EXPECT_EQ(message.FindInt32("b", &value), B_OK);
	EXPECT_EQ(value, 3);
	EXPECT_EQ(message.RemoveData("b", 1), B_BAD_INDEX);
	// Removing the only item left removes the field itself, which is why HasData() fails next.
	EXPECT_EQ(message.RemoveData("b"), B_OK);
	EXPECT_FALSE(message.HasData("b", B_INT32_TYPE));
	EXPECT_EQ(message.RemoveName("a"), B_OK);
	EXPECT_EQ(message.RemoveName("a"), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.RemoveData("zz"), B_NAME_NOT_FOUND);

	// Re-added names may now take another type; the remaining field still
	// answers after the indices moved down.
	EXPECT_EQ(message.AddString("b", "text"), B_OK);
	EXPECT_EQ(message.AddFloat("a", 2.0f), B_OK);
	BMessage copy = round_trip(message);
	EXPECT_EQ(copy.FindInt32("c", &value), B_OK);
	EXPECT_EQ(value, 4);
	const char* text;
	EXPECT_EQ(copy.FindString("b", &text), B_OK);
	EXPECT_STREQ(text, "text");
	float f;
	EXPECT_EQ(copy.FindFloat("a", &f), B_OK);
	EXPECT_EQ(copy.CountNames(B_ANY_TYPE), 3);

	EXPECT_EQ(copy.MakeEmpty(), B_OK);
	EXPECT_TRUE(copy.IsEmpty());
	// The size of a message with no fields: 48 bytes of header and a hash table of five 4-byte
	// slots.
	EXPECT_EQ(copy.FlattenedSize(), 68);
}


TEST(MessageFields, RemovingFromOneChainKeepsTheOthersFindable)
{
	// "style", "class", "style ref", "path ref" and "line cap" share a
	// bucket; removing from the middle of such a chain must relink it.
	const char* names[] = {"style", "path", "class", "shape", "style ref",
		"path ref", "line cap", "name"};
	BMessage message;
	// Stores the position as the value, so a lookup that follows a stale link to another field
	// returns the wrong number.
	for (int32 i = 0; i < 8; i++)
		message.AddInt32(names[i], i);
	// Each removal also shifts the later fields down: "name" goes from index 7 to 6 and then to 5,
	// and links that pointed at moved fields have to follow.
	message.RemoveName("class");
	message.RemoveName("path");
	BMessage copy = round_trip(message);
	for (int32 i = 0; i < 8; i++) {
		int32 value = -1;
		bool removed = i == 1 || i == 2;
		EXPECT_EQ(copy.FindInt32(names[i], &value),
			removed ? B_NAME_NOT_FOUND : B_OK) << names[i];
		if (!removed) {
			EXPECT_EQ(value, i) << names[i];
		}
	}
}


TEST(MessageFields, Replace)
{
	BMessage message;
	message.AddInt32("i", 1);
	message.AddInt32("i", 2);
	message.AddString("s", "short");
	message.AddBool("b", false);
	message.AddFloat("f", 1);
	message.AddDouble("d", 1);
	BMessage inner(1);
	message.AddMessage("m", &inner);

	EXPECT_EQ(message.ReplaceInt32("i", 10), B_OK);
	// The bytes are the int32 20 in little-endian order, 0x14 first.
	EXPECT_EQ(message.ReplaceData("i", B_INT32_TYPE, 1, "\x14\0\0\0", 4), B_OK);
	// Longer than the old item, so the data behind it has to move.
	EXPECT_EQ(message.ReplaceString("s", "a much longer string"), B_OK);
	EXPECT_EQ(message.ReplaceBool("b", true), B_OK);
	EXPECT_EQ(message.ReplaceFloat("f", 2.5f), B_OK);
	EXPECT_EQ(message.ReplaceDouble("d", 3.5), B_OK);
	// AddMessage() stored inner as it was, so these changes reach message only through
	// ReplaceMessage().
	inner.what = 2;
	inner.AddInt32("x", 7);
	EXPECT_EQ(message.ReplaceMessage("m", &inner), B_OK);

	// Wrong size for a fixed field, wrong type, wrong index, no name.
	EXPECT_EQ(message.ReplaceData("i", B_INT32_TYPE, 0, "\0\0", 2),
		B_BAD_VALUE);
	// A float is as wide as an int32, so only the type can give this away.
	EXPECT_EQ(message.ReplaceFloat("i", 1), B_BAD_TYPE);
	EXPECT_EQ(message.ReplaceData("i", B_INT32_TYPE, 2, "\0\0\0\0", 4),
		B_BAD_INDEX);
	EXPECT_EQ(message.ReplaceInt32("none", 1), B_NAME_NOT_FOUND);

	// Reading back 10 and 20 shows too that the refused calls changed nothing.
	BMessage copy = round_trip(message);
	int32 value;
	EXPECT_EQ(copy.FindInt32("i", 0, &value), B_OK);
	EXPECT_EQ(value, 10);
	EXPECT_EQ(copy.FindInt32("i", 1, &value), B_OK);
	EXPECT_EQ(value, 20);
	const char* text;
	EXPECT_EQ(copy.FindString("s", &text), B_OK);
	EXPECT_STREQ(text, "a much longer string");
	bool b;
	EXPECT_EQ(copy.FindBool("b", &b), B_OK);
	EXPECT_TRUE(b);
	float f;
	EXPECT_EQ(copy.FindFloat("f", &f), B_OK);
	EXPECT_EQ(f, 2.5f);
	double d;
	EXPECT_EQ(copy.FindDouble("d", &d), B_OK);
	EXPECT_EQ(d, 3.5);
	BMessage found;
	EXPECT_EQ(copy.FindMessage("m", &found), B_OK);
	EXPECT_EQ(found.what, 2u);
	EXPECT_EQ(found.FindInt32("x", &value), B_OK);
}


TEST(MessageFields, ErrorsOfAddAndFind)
{
	BMessage message;
	message.AddInt32("i", 1);
	message.AddData("fixed", B_RAW_TYPE, "abcd", 4);

	// A field keeps the type and item size of its first item.
	EXPECT_EQ(message.AddFloat("i", 1), B_BAD_TYPE);
	EXPECT_EQ(message.AddData("fixed", B_RAW_TYPE, "ab", 2), B_BAD_VALUE);
	EXPECT_EQ(message.AddData(NULL, B_RAW_TYPE, "ab", 2), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("x", B_RAW_TYPE, NULL, 2), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("x", B_RAW_TYPE, "ab", -1), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("x", B_ANY_TYPE, "ab", 2), B_BAD_VALUE);
	EXPECT_EQ(message.AddString("x", (const char*)NULL), B_BAD_VALUE);
	EXPECT_EQ(message.AddMessage("x", NULL), B_BAD_VALUE);
	// Still just "i" and "fixed": the refused calls for "x" must not leave an empty field behind.
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 2);

	int32 value;
	float f;
	const void* data;
	ssize_t size;
	EXPECT_EQ(message.FindInt32("none", &value), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.FindFloat("i", &f), B_BAD_TYPE);
	EXPECT_EQ(message.FindInt32("i", 1, &value), B_BAD_INDEX);
	EXPECT_EQ(message.FindInt32("i", -1, &value), B_BAD_INDEX);
	EXPECT_EQ(message.FindInt32(NULL, &value), B_BAD_VALUE);
	EXPECT_EQ(message.FindInt32("i", (int32*)NULL), B_BAD_VALUE);
	// B_ANY_TYPE is a wildcard when finding, though adding with it is refused above.
	EXPECT_EQ(message.FindData("i", B_ANY_TYPE, &data, &size), B_OK);
	EXPECT_EQ(size, 4);
	// Names match exactly: no prefixes, no case folding.
	EXPECT_EQ(message.FindInt32("I", &value), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.FindData("fix", B_RAW_TYPE, &data, &size),
		B_NAME_NOT_FOUND);
	EXPECT_FALSE(message.HasData("i", B_FLOAT_TYPE));

	// A raw item of the wrong size is not read as a number.
	EXPECT_EQ(message.AddData("short", B_INT32_TYPE, "ab", 2), B_OK);
	EXPECT_EQ(message.FindInt32("short", &value), B_BAD_DATA);
	// A "string" without its NUL is not handed out as a C string.
	EXPECT_EQ(message.AddData("unterminated", B_STRING_TYPE, "ab", 2, false),
		B_OK);
	const char* text;
	EXPECT_EQ(message.FindString("unterminated", &text), B_BAD_DATA);
	BMessage nested;
	EXPECT_EQ(message.FindMessage("fixed", &nested), B_BAD_TYPE);
}


TEST(MessageFields, GetInfoByIndexAndType)
{
	BMessage message;
	message.AddInt32("a", 1);
	message.AddString("b", "x");
	message.AddInt32("c", 2);
	message.AddInt32("c", 3);

	char* name;
	type_code type;
	int32 count;
	// The index counts only fields of the type asked for: among the int32 fields "a" is 0 and "c"
	// is 1, while with B_ANY_TYPE index 1 is "b".
	ASSERT_EQ(message.GetInfo(B_INT32_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "c");
	EXPECT_EQ(count, 2);
	ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "b");
	EXPECT_EQ(type, (type_code)B_STRING_TYPE);
	EXPECT_EQ(message.GetInfo(B_INT32_TYPE, 2, &name, &type), B_BAD_INDEX);
	EXPECT_EQ(message.GetInfo(B_INT32_TYPE, -1, &name, &type), B_BAD_INDEX);
	// No field of that type at all is B_BAD_TYPE, while an index past the matching ones is
	// B_BAD_INDEX.
	EXPECT_EQ(message.GetInfo(B_FLOAT_TYPE, 0, &name, &type), B_BAD_TYPE);
	EXPECT_EQ(message.GetInfo("none", &type, &count), B_NAME_NOT_FOUND);
	// Counts names, not items: "c" has two items and counts once.
	EXPECT_EQ(message.CountNames(B_INT32_TYPE), 2);
	EXPECT_EQ(message.CountNames(B_STRING_TYPE), 1);
	EXPECT_EQ(message.CountNames(B_FLOAT_TYPE), 0);
}


TEST(MessageFields, FindMessageIntoItsOwnParent)
{
	BMessage child('chld');
	child.AddInt32("depth", 1);
	BMessage parent('prnt');
	parent.AddMessage("child", &child);
	// Source and target are the same object, so the item has to be read before the parent's old
	// content is released.
	ASSERT_EQ(parent.FindMessage("child", &parent), B_OK);
	EXPECT_EQ(parent.what, (uint32)'chld');
	int32 depth;
	EXPECT_EQ(parent.FindInt32("depth", &depth), B_OK);
}


TEST(MessageFields, HasSameData)
{
	BMessage a = make_sample();
	BMessage b = make_sample();
	EXPECT_TRUE(a.HasSameData(b));

	// Field order is ignored unless asked for; values always count.
	BMessage x, y;
	x.AddInt32("one", 1);
	x.AddString("two", "2");
	y.AddString("two", "2");
	y.AddInt32("one", 1);
	EXPECT_TRUE(x.HasSameData(y));
	// The second argument set to false makes field order count.
	EXPECT_FALSE(x.HasSameData(y, false));
	y.ReplaceInt32("one", 5);
	EXPECT_FALSE(x.HasSameData(y));

	// Nested messages: by their bytes, or by their fields when deep.
	BMessage outerX, outerY;
	// Undoes the 5, so that x and y again differ in field order alone.
	y.ReplaceInt32("one", 1);
	outerX.AddMessage("nested", &x);
	outerY.AddMessage("nested", &y);
	// By default the flattened bytes of the nested messages are compared, and these differ because
	// the fields were added in another order.
	EXPECT_FALSE(outerX.HasSameData(outerY));
	// Deep comparison hands the order rule down, so the nested order still counts.
	EXPECT_FALSE(outerX.HasSameData(outerY, false, true));
	EXPECT_TRUE(outerX.HasSameData(outerY, true, true));

	BMessage inner;
	inner.AddInt32("v", 1);
	a.ReplaceMessage("message", &inner);
	EXPECT_FALSE(a.HasSameData(b));
	EXPECT_FALSE(a.HasSameData(BMessage()));
}


TEST(MessageFlatten, RefusesTooSmallABuffer)
{
	BMessage message = make_sample();
	std::vector<char> buffer((size_t)message.FlattenedSize());
	// One byte short has to be refused, not filled up to the end.
	EXPECT_EQ(message.Flatten(buffer.data(), (ssize_t)buffer.size() - 1),
		B_BAD_VALUE);
	EXPECT_EQ(message.Flatten(NULL, (ssize_t)buffer.size()), B_BAD_VALUE);
}


TEST(MessageFlatten, UnboundedUnflattenReadsWhatTheHeaderPromises)
{
	BMessage message = make_sample();
	std::vector<char> buffer = flatten(message);
	BMessage copy;
	// Without a length the reader has only the sizes in the header to go by, so the data must come
	// from a complete flattened message.
	ASSERT_EQ(copy.Unflatten(buffer.data()), B_OK);
	expect_sample(copy);
	EXPECT_EQ(copy.Unflatten((const char*)NULL), B_BAD_VALUE);
}


TEST(MessageFlatten, FailedUnflattenLeavesTheMessageEmpty)
{
	// Starts with content, so that the checks below show a failed read clearing it.
	BMessage message = make_sample();
	// 80 bytes is longer than the 68 of an empty message, so length alone cannot be the reason for
	// refusal.
	const char junk[80] = "not a message at all";
	EXPECT_NE(message.Unflatten(junk, sizeof(junk)), B_OK);
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(message.what, 0u);
}
