// BString: construction, editing, searching and comparing.

#include <String.h>

#include <gtest/gtest.h>

#include <string.h>


TEST(String, NullAndEmptyGiveTheEmptyString)
{
	// Five ways to end up with no text: no argument, NULL, an empty literal, NULL with a length of
	// 5, and real text cut to length 0.
	const BString strings[] = {BString(), BString(NULL), BString(""),
		BString(NULL, 5), BString("abc", 0)};
	for (const BString& string : strings) {
		ASSERT_NE(string.String(), (const char*)NULL);
		EXPECT_STREQ(string.String(), "");
		EXPECT_EQ(string.Length(), 0);
		EXPECT_TRUE(string.IsEmpty());
	}
	BString string("x");
	string = (const char*)NULL;
	EXPECT_STREQ(string.String(), "");
	string.SetTo("abc").Append((const char*)NULL).Prepend((const char*)NULL);
	EXPECT_STREQ(string.String(), "abc");
}


TEST(String, CopiesAreIndependent)
{
	BString original("icon");
	BString copy(original);
	BString assigned;
	assigned = original;
	original.Append("-changed");
	EXPECT_EQ(copy, "icon");
	EXPECT_EQ(assigned, "icon");
	// The assignment goes through a reference so that operator= receives its own object as the
	// source.
	BString& self = assigned;
	assigned = self;
	EXPECT_EQ(assigned, "icon");
	// Setting from one's own text must not read freed memory.
	assigned.SetTo(assigned.String() + 1);
	EXPECT_EQ(assigned, "con");
	// The source is the buffer being extended, so the text must survive its growth: "con" becomes
	// "concon".
	assigned.Append(assigned.String());
	EXPECT_EQ(assigned, "concon");
}


TEST(String, BuildingText)
{
	BString string("ab");
	string += "cd";
	string += BString("ef");
	string += 'g';
	// The length caps what is taken: "hijk" with 2 adds "hi". With the '>' that makes 1 + 7 + 2 +
	// 3 = 13 characters.
	string.Append("hijk", 2).Append('-', 3).Prepend(">");
	EXPECT_EQ(string, ">abcdefghi---");
	EXPECT_EQ(string.Length(), 13);

	BString numbers;
	// 4000000000 does not fit an int32 nor 18000000000000000000 an int64, so a signed conversion
	// would print a negative number. Floating point gets two decimals; -0.125 lies exactly between
	// two results and is expected as -0.12.
	numbers << "n=" << 42 << ' ' << -7 << ' ' << 4000000000u << ' '
		<< (int64)-9000000000ll << ' ' << (uint64)18000000000000000000ull
		<< ' ' << 1.5f << ' ' << -0.125;
	EXPECT_EQ(numbers,
		"n=42 -7 4000000000 -9000000000 18000000000000000000 1.50 -0.12");

	BString fixed("abcdef", 3);
	EXPECT_EQ(fixed, "abc");
	fixed.SetTo('z', 4);
	EXPECT_EQ(fixed, "zzzz");
}


TEST(String, Truncate)
{
	// A negative length empties the text, and one beyond the end changes nothing.
	struct {
		int32 length;
		const char* expected;
	} cases[] = {{3, "abc"}, {0, ""}, {-4, ""}, {6, "abcdef"}, {100, "abcdef"}};
	for (const auto& test : cases) {
		BString string("abcdef");
		string.Truncate(test.length);
		EXPECT_EQ(string, test.expected) << test.length;
		EXPECT_EQ(string.Length(), (int32)strlen(test.expected));
	}
}


TEST(String, Find)
{
	BString string("Icon and ICON and icon");
	// The words start at 0, 5, 9, 14 and 18 of 22 characters. An empty needle is found at the
	// start, while a start outside the text or a needle of 23 characters finds nothing.
	struct {
		const char* needle;
		int32 from;
		int32 first;
		int32 ifirst;
	} cases[] = {
		{"icon", 0, 18, 0},
		{"ICON", 0, 9, 0},
		{"icon", 1, 18, 9},
		{"and", 6, 14, 14},
		{"", 0, 0, 0},
		{"missing", 0, B_ERROR, B_ERROR},
		{"icon", 19, B_ERROR, B_ERROR},
		{"icon", 100, B_ERROR, B_ERROR},
		{"icon", -1, B_ERROR, B_ERROR},
		{"Icon and ICON and icon!", 0, B_ERROR, B_ERROR},
	};
	for (const auto& test : cases) {
		EXPECT_EQ(string.FindFirst(test.needle, test.from), test.first)
			<< test.needle << " from " << test.from;
		EXPECT_EQ(string.IFindFirst(test.needle, test.from), test.ifirst)
			<< test.needle << " from " << test.from;
	}
	EXPECT_EQ(string.FindFirst(BString("and")), 5);
	EXPECT_EQ(string.FindFirst('C'), 10);
	EXPECT_EQ(string.FindFirst('n', 4), 6);
	EXPECT_EQ(string.FindFirst('?'), B_ERROR);
	EXPECT_EQ(string.FindLast("and"), 14);
	EXPECT_EQ(string.FindLast('I'), 9);
	// A NULL needle has its own error, distinct from the B_ERROR of a search without a match.
	EXPECT_EQ(string.FindFirst((const char*)NULL), B_BAD_VALUE);
}


TEST(String, CaseAndComparison)
{
	BString string("Next-Icon_2");
	EXPECT_EQ(BString(string).ToLower(), "next-icon_2");
	EXPECT_EQ(BString(string).ToUpper(), "NEXT-ICON_2");
	// Bytes outside ASCII are left alone.
	EXPECT_EQ(BString("\xc3\x89t\xc3\xa9").ToLower(), "\xc3\x89t\xc3\xa9");

	// Compare() must give exactly -1, 0 or 1, not just the right sign. The byte 0xe9 is 233
	// unsigned and sorts after 'z' (122); as a signed char it would be -23 and sort before.
	struct {
		const char* a;
		const char* b;
		int expected;
	} cases[] = {
		{"abc", "abc", 0}, {"abc", "abd", -1}, {"abd", "abc", 1},
		{"ab", "abc", -1}, {"", "a", -1}, {"", "", 0},
		// Bytes compare unsigned, like strcmp.
		{"\xe9", "z", 1},
	};
	for (const auto& test : cases) {
		BString a(test.a), b(test.b);
		EXPECT_EQ(a.Compare(b), test.expected) << test.a << " " << test.b;
		EXPECT_EQ(a.Compare(test.b), test.expected);
		EXPECT_EQ(a == b, test.expected == 0);
		EXPECT_EQ(a != b, test.expected != 0);
		EXPECT_EQ(a < b, test.expected < 0);
		EXPECT_EQ(a > test.b, test.expected > 0);
		EXPECT_EQ(test.a == b, test.expected == 0);
	}
	// NULL compares like the empty string.
	EXPECT_EQ(BString("abc").Compare(NULL), 1);
	EXPECT_EQ(BString("").Compare(NULL), 0);
	EXPECT_EQ(BString("abcdef").Compare("abcxyz", 3), 0);
	EXPECT_EQ(BString("Icon").ICompare("iCON"), 0);
	EXPECT_LT(BString("Icon").ICompare("icons"), 0);
}
