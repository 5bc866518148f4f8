// How a message keeps its items: variable-size items edited in the middle
// of a field, and nested messages that were not read from checked data
// still checked when found.

#include <Message.h>

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>


namespace {

std::vector<char>
flatten(const BMessage& message)
{
	std::vector<char> buffer((size_t)message.FlattenedSize());
	EXPECT_EQ(message.Flatten(buffer.data(), (ssize_t)buffer.size()), B_OK);
	return buffer;
}


BMessage
with_strings(const std::vector<std::string>& strings)
{
	BMessage message('strs');
	message.AddInt32("before", 1);
	for (const std::string& string : strings)
		message.AddString("s", string.c_str());
	message.AddInt32("after", 2);
	return message;
}


std::vector<std::string>
strings_of(const BMessage& message)
{
	std::vector<std::string> strings;
	const char* string;
	for (int32 i = 0; message.FindString("s", i, &string) == B_OK; i++)
		strings.push_back(string);
	return strings;
}

} // namespace


// Each edit must leave the same items, and the same bytes, as building the
// result from scratch.
TEST(MessageItems, EditingVariableSizeItems)
{
	const std::vector<std::string> start = {"one", "", "three and more",
		"four"};
	struct Case {
		const char*					name;
		int32						remove;		// -1: replace instead
		int32						replace;
		const char*					replacement;
		std::vector<std::string>	expected;
	} cases[] = {
		{"remove first", 0, -1, NULL, {"", "three and more", "four"}},
		{"remove middle", 2, -1, NULL, {"one", "", "four"}},
		{"remove last", 3, -1, NULL, {"one", "", "three and more"}},
		{"grow first", -1, 0, "one, now much longer than before",
			{"one, now much longer than before", "", "three and more",
				"four"}},
		{"shrink middle", -1, 2, "3", {"one", "", "3", "four"}},
		{"fill empty", -1, 1, "two", {"one", "two", "three and more",
			"four"}},
		{"empty last", -1, 3, "", {"one", "", "three and more", ""}},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		BMessage message = with_strings(start);
		if (test.remove >= 0)
			ASSERT_EQ(message.RemoveData("s", test.remove), B_OK);
		else {
			ASSERT_EQ(message.ReplaceData("s", B_STRING_TYPE, test.replace,
				test.replacement, (ssize_t)strlen(test.replacement) + 1),
				B_OK);
		}
		EXPECT_EQ(strings_of(message), test.expected);
		EXPECT_EQ(flatten(message), flatten(with_strings(test.expected)));

		// Appending after the edit lands behind the edited items.
		ASSERT_EQ(message.AddString("s", "tail"), B_OK);
		std::vector<std::string> longer = test.expected;
		longer.push_back("tail");
		EXPECT_EQ(strings_of(message), longer);
	}

	// Down to nothing, one by one from the front, the field goes away.
	BMessage message = with_strings(start);
	for (size_t i = 0; i < start.size(); i++) {
		ASSERT_EQ(message.RemoveData("s", 0), B_OK);
		EXPECT_EQ(strings_of(message),
			std::vector<std::string>(start.begin() + i + 1, start.end()));
	}
	EXPECT_FALSE(message.HasData("s", B_STRING_TYPE));
	EXPECT_EQ(flatten(message), flatten(with_strings({})));
}


// A message read whole was checked down to its leaves; bytes added or
// replaced afterwards were not, and finding them checks them in full.
TEST(MessageItems, NestedDataNotReadIsCheckedWhenFound)
{
	BMessage leaf('leaf');
	leaf.AddInt32("x", 1);
	std::vector<char> damaged = flatten(leaf);
	damaged[40] = 9;	// field count beyond the data

	BMessage good('good');
	good.AddMessage("child", &leaf);
	BMessage tree('tree');
	tree.AddMessage("node", &good);
	std::vector<char> bytes = flatten(tree);

	BMessage read;
	ASSERT_EQ(read.Unflatten(bytes.data(), (ssize_t)bytes.size()), B_OK);
	BMessage node;
	BMessage child;
	ASSERT_EQ(read.FindMessage("node", &node), B_OK);
	ASSERT_EQ(node.FindMessage("child", &child), B_OK);
	EXPECT_EQ(child.what, (uint32)'leaf');

	// The damaged bytes sit one level below the item found.
	BMessage holder('hold');
	ASSERT_EQ(holder.AddData("child", B_MESSAGE_TYPE, damaged.data(),
		(ssize_t)damaged.size(), false), B_OK);
	ASSERT_EQ(read.AddMessage("damaged", &holder), B_OK);
	EXPECT_NE(read.FindMessage("damaged", &node), B_OK);
	EXPECT_TRUE(node.IsEmpty());

	std::vector<char> holderBytes = flatten(holder);
	ASSERT_EQ(read.ReplaceData("node", B_MESSAGE_TYPE, 0, holderBytes.data(),
		(ssize_t)holderBytes.size()), B_OK);
	EXPECT_NE(read.FindMessage("node", &node), B_OK);

	// Once flattened, the whole message is refused on reading.
	std::vector<char> all = flatten(read);
	EXPECT_NE(read.Unflatten(all.data(), (ssize_t)all.size()), B_OK);
}
