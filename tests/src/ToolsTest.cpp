#include <Application.h>
#include <Bitmap.h>
#include <Resources.h>
#include <String.h>

#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Tools.h"


// This executable carries, like the program, a drawing under 'HVIF' "next";
// also a damaged 'HVIF' "damaged" and a valid icon under 'VICN' named
// "BEOS:ICON".

TEST(LoadBitmap, RendersTheNamedIcon)
{
	std::unique_ptr<BBitmap> bitmap(LoadBitmap("next", 63));
	ASSERT_NE(bitmap, nullptr);
	EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 63, 63));
	EXPECT_EQ(bitmap->ColorSpace(), B_RGBA32);

	// Something was drawn, and not everywhere the same.
	const uint8* bits = (const uint8*)bitmap->Bits();
	int32 opaque = 0;
	int32 clear = 0;
	for (int32 i = 0; i < 64 * 64; i++) {
		if (bits[i * 4 + 3] == 255)
			opaque++;
		else if (bits[i * 4 + 3] == 0)
			clear++;
	}
	EXPECT_GT(opaque, 100);
	EXPECT_GT(clear, 100);
}


TEST(LoadBitmap, SizeZeroIsOnePixel)
{
	std::unique_ptr<BBitmap> bitmap(LoadBitmap("next", 0));
	ASSERT_NE(bitmap, nullptr);
	EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 0, 0));
}


TEST(LoadBitmap, FailuresGiveNull)
{
	const struct {
		const char*	name;
		int			size;
		const char*	why;
	} cases[] = {
		{"missing", 31, "no resource of that name"},
		{"", 31, "empty name"},
		{"BEOS:ICON", 31, "that name is under another type code"},
		{"damaged", 31, "data the renderer rejects"},
		{"next", -1, "negative size: the bitmap cannot be made"},
		{"next", -100, "very negative size"},
	};
	for (const auto& test : cases) {
		BBitmap* bitmap = LoadBitmap(test.name, test.size);
		EXPECT_EQ(bitmap, nullptr) << test.why;
		delete bitmap;
	}
}


TEST(LoadBitmap, TwoCallsGiveTwoEqualBitmaps)
{
	std::unique_ptr<BBitmap> first(LoadBitmap("next", 40));
	std::unique_ptr<BBitmap> second(LoadBitmap("next", 40));
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_NE(first.get(), second.get());
	ASSERT_EQ(first->BitsLength(), second->BitsLength());
	EXPECT_EQ(memcmp(first->Bits(), second->Bits(), first->BitsLength()), 0);
}


TEST(LoadBitmap, ReleasesTheResourceData)
{
	// The resources hand out one loaded copy per resource until it is
	// released, so the copy loaded here is the one LoadBitmap gets.
	BResources* resources = BApplication::AppResources();
	ASSERT_NE(resources, nullptr);
	size_t size = 0;
	const void* data = resources->LoadResource('HVIF', "next", &size);
	ASSERT_NE(data, nullptr);

	delete LoadBitmap("next", 15);
	EXPECT_EQ(resources->RemoveResource(data), B_BAD_VALUE)
		<< "the copy is still loaded";
	EXPECT_TRUE(resources->HasResource('HVIF', "next"));
}


TEST(GetAppPath, IsTheExecutablesDirectory)
{
	BString path = GetAppPath();
	EXPECT_STREQ(path.String(), TOLM_TEST_BINARY_DIR);

	char executable[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", executable,
		sizeof(executable) - 1);
	ASSERT_GT(length, 0);
	executable[length] = '\0';
	std::string expected(executable);
	expected.resize(expected.rfind('/'));
	EXPECT_EQ(std::string(path.String()), expected);
}
