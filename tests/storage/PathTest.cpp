/*
 * Checks how BPath turns text and entry_refs into absolute, normalised paths, and what it reports
 * when it has none. Most tests build a path, look at the returned status and at InitCheck(), then
 * compare Path() with the expected text or with null. The entry_ref test works in a temporary
 * directory that it creates and removes.
 */
#include <Entry.h>
#include <Path.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>


namespace {

std::string
working_directory()
{
	// With a null buffer getcwd allocates the result itself, so it has to be freed here. On
	// failure it returns null, which free accepts.
	char* cwd = getcwd(NULL, 0);
	std::string result(cwd != NULL ? cwd : "");
	free(cwd);
	return result;
}

}	// namespace


TEST(Path, SetToNormalisesTheText)
{
	const struct {
		const char*	path;
		const char*	leaf;
		status_t	status;
		const char*	expected;
	} cases[] = {
		{"/a/b", NULL, B_OK, "/a/b"},
		{"/a//b/", NULL, B_OK, "/a/b"},
		{"/a/./b/../c", NULL, B_OK, "/a/c"},
		{"/", NULL, B_OK, "/"},
		{"/..", NULL, B_OK, "/"},
		{"/a", "b", B_OK, "/a/b"},
		{"/a", "b/../c", B_OK, "/a/c"},
		{"/a", "", B_OK, "/a"},
		{"/a", "/b", B_BAD_VALUE, NULL},
		{"", NULL, B_BAD_VALUE, NULL},
		{NULL, NULL, B_BAD_VALUE, NULL},
	};
	for (const auto& test : cases) {
		// Names the failing case in the output. Null pointers are replaced because streaming a
		// null char* is undefined.
		SCOPED_TRACE(testing::Message() << (test.path ? test.path : "(null)")
			<< " + " << (test.leaf ? test.leaf : "(null)"));
		BPath path;
		EXPECT_EQ(path.SetTo(test.path, test.leaf), test.status);
		// InitCheck has to repeat what SetTo returned, also for failures.
		EXPECT_EQ(path.InitCheck(), test.status);
		if (test.expected != NULL)
			EXPECT_STREQ(path.Path(), test.expected);
		else
			EXPECT_EQ(path.Path(), nullptr);
	}

	BPath relative("some/file");
	EXPECT_EQ(std::string(relative.Path()), working_directory() + "/some/file");
	EXPECT_STREQ(relative.Leaf(), "file");
}


TEST(Path, GetParentWorksInPlace)
{
	const struct {
		const char*	path;
		status_t	status;
		const char*	parent;
	} cases[] = {
		{"/usr/lib/file", B_OK, "/usr/lib"},
		{"/usr", B_OK, "/"},
		{"/", B_ENTRY_NOT_FOUND, NULL},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.path);
		BPath path(test.path);
		BPath other;
		EXPECT_EQ(path.GetParent(&other), test.status);
		// Asking for the parent in another object must leave the source as it was.
		EXPECT_STREQ(path.Path(), test.path);

		// Source and target are the same object here, so the parent has to be worked out before
		// the old text goes. For "/" the call fails and leaves the target empty.
		EXPECT_EQ(path.GetParent(&path), test.status);
		if (test.parent != NULL) {
			EXPECT_STREQ(path.Path(), test.parent);
			EXPECT_STREQ(other.Path(), test.parent);
		} else {
			EXPECT_EQ(path.Path(), nullptr);
			EXPECT_EQ(other.Path(), nullptr);
		}
	}
}


TEST(Path, UninitialisedHoldsNoText)
{
	BPath path;
	EXPECT_EQ(path.InitCheck(), B_NO_INIT);
	EXPECT_EQ(path.Path(), nullptr);
	EXPECT_EQ(path.Leaf(), nullptr);
	EXPECT_EQ(path.GetParent(&path), B_NO_INIT);
	EXPECT_EQ(path.GetParent(NULL), B_BAD_VALUE);
	EXPECT_EQ(path.Append("x"), B_NO_INIT);

	BPath copy(path);
	EXPECT_EQ(copy.Path(), nullptr);
	EXPECT_TRUE(copy == path);
}


TEST(Path, FromAnEntryRef)
{
	std::string pattern = std::filesystem::temp_directory_path().string()
		+ "/tolm-path-XXXXXX";
	// mkdtemp overwrites the X characters in place, so it needs a writable buffer that ends in a
	// NUL.
	std::vector<char> buffer(pattern.begin(), pattern.end());
	buffer.push_back('\0');
	ASSERT_NE(mkdtemp(buffer.data()), nullptr);
	const char* directory = buffer.data();
	std::string file = std::string(directory) + "/leaf";

	entry_ref ref;
	// The leaf is never created: a ref needs only an existing parent directory, as the "/no/such"
	// case below shows from the other side.
	ASSERT_EQ(get_ref_for_path(file.c_str(), &ref), B_OK);
	EXPECT_STREQ(ref.name, "leaf");
	entry_ref copy(ref);
	EXPECT_TRUE(copy == ref);

	BPath path(&copy);
	ASSERT_EQ(path.InitCheck(), B_OK);
	EXPECT_EQ(std::string(path.Path()), file);
	ASSERT_EQ(path.GetParent(&path), B_OK);
	EXPECT_STREQ(path.Path(), directory);

	// A ref that names no path, and none at all.
	entry_ref bare(ref.device, ref.directory, "leaf");
	BPath fromBare(&bare);
	EXPECT_NE(fromBare.InitCheck(), B_OK);
	EXPECT_EQ(fromBare.Path(), nullptr);
	BPath fromNull((const entry_ref*)NULL);
	EXPECT_EQ(fromNull.InitCheck(), B_BAD_VALUE);

	EXPECT_EQ(get_ref_for_path((std::string(directory) + "/no/such").c_str(),
		&ref), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(get_ref_for_path(NULL, &ref), B_BAD_VALUE);

	// The directory is still empty at this point, which rmdir requires.
	rmdir(directory);
}
