// The PNG helpers the tools and goldens rely on.

#include "icon/Png.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace {

// Round-trips a small image through WritePng and ReadPng at both compression settings, then hands
// each function input it must refuse. TempPath puts the test's own files in gtest's temporary
// directory, and the failure test ends by scanning that directory for leftovers.
std::string
TempPath(const char* name)
{
	return testing::TempDir() + "tolm-png-" + name;
}


TEST(Png, RoundTripKeepsStraightColours)
{
	const int32 width = 5;
	const int32 height = 3;
	// Rows are 28 bytes apart but hold only 20 bytes of pixels, so a writer that ignored rowBytes
	// would shift every row after the first and pick up the 0xee filler.
	const int32 rowBytes = width * 4 + 8;
	std::vector<uint8> pixels((size_t)rowBytes * height, 0xee);
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			uint8* p = pixels.data() + y * rowBytes + x * 4;
			// Column 0 has alpha 0 but green up to 200, which a round trip through premultiplied
			// colour would lose.
			p[0] = (uint8)(x * 50);
			p[1] = (uint8)(y * 100);
			p[2] = (uint8)(x + y);
			p[3] = (uint8)(x * 60);		// colour kept even at alpha 0
		}
	}
	for (icon::PngCompression compression
			: {icon::PNG_COMPRESSION_FAST, icon::PNG_COMPRESSION_BEST}) {
		SCOPED_TRACE(compression);
		std::string path = TempPath("round.png");
		ASSERT_EQ(B_OK, icon::WritePng(path.c_str(), pixels.data(), width,
			height, rowBytes, compression));

		std::vector<uint8> read;
		int32 w = 0;
		int32 h = 0;
		ASSERT_EQ(B_OK, icon::ReadPng(path.c_str(), &read, &w, &h));
		ASSERT_EQ(width, w);
		ASSERT_EQ(height, h);
		for (int32 y = 0; y < height; y++) {
			// ReadPng returns rows without padding, so row 1 starts at byte 28 in the source and
			// at byte 20 in the result.
			for (int32 i = 0; i < width * 4; i++)
				EXPECT_EQ(pixels[y * rowBytes + i], read[y * width * 4 + i]);
		}
		remove(path.c_str());
	}
}


TEST(Png, FailuresLeaveNoFile)
{
	uint8 pixel[4] = {1, 2, 3, 4};
	std::string missingDir = TempPath("no-such-dir") + "/x.png";
	EXPECT_NE(B_OK, icon::WritePng(missingDir.c_str(), pixel, 1, 1, 4));
	EXPECT_EQ(B_BAD_VALUE, icon::WritePng(nullptr, pixel, 1, 1, 4));
	EXPECT_EQ(B_BAD_VALUE, icon::WritePng("x.png", pixel, 0, 1, 4));
	// Two pixels need 8 bytes a row, so a stride of 4 is too short.
	EXPECT_EQ(B_BAD_VALUE, icon::WritePng("x.png", pixel, 2, 1, 4));

	std::vector<uint8> read;
	int32 w;
	int32 h;
	EXPECT_NE(B_OK, icon::ReadPng(TempPath("absent.png").c_str(), &read, &w,
		&h));
	std::string garbage = TempPath("garbage.png");
	FILE* file = fopen(garbage.c_str(), "wb");
	ASSERT_NE(nullptr, file);
	// The PNG signature itself is intact, so the reader has to fail on what follows it.
	fputs("\x89PNG\r\n\x1a\nnot really", file);
	fclose(file);
	EXPECT_NE(B_OK, icon::ReadPng(garbage.c_str(), &read, &w, &h));
	remove(garbage.c_str());

	// No temporary file is left behind by the failed writes.
	DIR* dir = opendir(testing::TempDir().c_str());
	ASSERT_NE(nullptr, dir);
	while (dirent* entry = readdir(dir)) {
		EXPECT_EQ(std::string::npos,
			std::string(entry->d_name).find("x.png.tmp-"));
	}
	closedir(dir);
}

} // namespace
