#include <Bitmap.h>

#include <string.h>

#include <memory>

#include <gtest/gtest.h>

#include "ImageButton.h"
#include "ImageButtonAccess.h"


namespace {

// Source pixel (column c, row r) holds c, r, 0x5A, 0xFF: every copied pixel
// names the source pixel it came from. Spare row bytes hold 0xEE.
std::unique_ptr<BBitmap>
make_source(int32 columns, int32 rows, color_space space = B_RGBA32)
{
	std::unique_ptr<BBitmap> bitmap(new BBitmap(
		BRect(0, 0, columns - 1, rows - 1), space));
	uint8* bits = (uint8*)bitmap->Bits();
	int32 bytesPerRow = bitmap->BytesPerRow();
	memset(bits, 0xEE, bitmap->BitsLength());
	int32 pixelSize = space == B_RGB24 ? 3 : 4;
	for (int32 r = 0; r < rows; r++) {
		for (int32 c = 0; c < columns; c++) {
			uint8* pixel = bits + r * bytesPerRow + c * pixelSize;
			pixel[0] = (uint8)c;
			pixel[1] = (uint8)r;
			pixel[2] = 0x5A;
			if (pixelSize == 4)
				pixel[3] = 0xFF;
		}
	}
	return bitmap;
}


// Which source column and row the destination pixel was copied from.
void
source_of(const BBitmap* bitmap, int32 x, int32 y, int32 pixelSize,
	int32* column, int32* row)
{
	const uint8* pixel = (const uint8*)bitmap->Bits()
		+ y * bitmap->BytesPerRow() + x * pixelSize;
	*column = pixel[0];
	*row = pixel[1];
}


struct SamplingCase {
	const char*	name;
	int32		sourceColumns;
	int32		sourceRows;
	int32		width;
	int32		height;
	// expected (destination column -> source column) for a few columns,
	// -1 ending the list; rows likewise
	int32		columns[8][2];
	int32		rows[4][2];
};


const SamplingCase kSampling[] = {
	{"one pixel takes the top-left", 5, 3, 0, 0,
		{{0, 0}, {-1, -1}}, {{0, 0}, {-1, -1}}},
	{"same size is the identity", 5, 3, 4, 2,
		{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {-1, -1}},
		{{0, 0}, {1, 1}, {2, 2}, {-1, -1}}},
	{"2x2 doubled fills 2x2 blocks", 2, 2, 3, 3,
		{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {-1, -1}},
		{{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
	{"halved width takes columns 0 and 2", 4, 1, 1, 0,
		{{0, 0}, {1, 2}, {-1, -1}}, {{0, 0}, {-1, -1}}},
	// 14 / 20 rounds to the float just below 0.7.
	{"14 to 20 columns truncates below 0.7", 14, 1, 19, 0,
		{{5, 3}, {10, 6}, {19, 13}, {-1, -1}}, {{0, 0}, {-1, -1}}},
	{"one column repeats", 1, 2, 5, 1,
		{{0, 0}, {3, 0}, {5, 0}, {-1, -1}}, {{0, 0}, {1, 1}, {-1, -1}}},
	{"square source derives the height", 4, 4, 7, -1,
		{{0, 0}, {7, 3}, {-1, -1}}, {{0, 0}, {7, 3}, {-1, -1}}},
};

}	// namespace


TEST(RescaleBitmap, NearestNeighbourSampling)
{
	ImageButton button("next", 0, NULL, "b", 0);
	for (const SamplingCase& test : kSampling) {
		SCOPED_TRACE(test.name);
		std::unique_ptr<BBitmap> source = make_source(test.sourceColumns,
			test.sourceRows);
		std::unique_ptr<BBitmap> result(rescale_bitmap(button, source.get(),
			test.width, test.height));
		ASSERT_NE(result, nullptr);
		EXPECT_EQ(result->ColorSpace(), B_RGBA32);
		int32 height = result->Bounds().IntegerHeight();
		EXPECT_EQ(result->Bounds().IntegerWidth(), test.width);
		if (test.height >= 0) {
			EXPECT_EQ(height, test.height);
		}

		for (const auto& pair : test.columns) {
			if (pair[0] < 0)
				break;
			int32 column;
			int32 row;
			source_of(result.get(), pair[0], 0, 4, &column, &row);
			EXPECT_EQ(column, pair[1]) << "destination column " << pair[0];
		}
		for (const auto& pair : test.rows) {
			if (pair[0] < 0)
				break;
			int32 column;
			int32 row;
			source_of(result.get(), 0, pair[0], 4, &column, &row);
			EXPECT_EQ(row, pair[1]) << "destination row " << pair[0];
		}
	}
}


TEST(RescaleBitmap, SameSizeCopiesEveryPixelAndNoSpareBytes)
{
	ImageButton button("next", 0, NULL, "b", 0);
	// Five B_RGB24 pixels take 15 bytes of a 16-byte row.
	std::unique_ptr<BBitmap> source = make_source(5, 3, B_RGB24);
	ASSERT_EQ(source->BytesPerRow(), 16);
	std::unique_ptr<BBitmap> result(rescale_bitmap(button, source.get(), 4, 2));
	ASSERT_NE(result, nullptr);
	ASSERT_EQ(result->BytesPerRow(), 16);

	const uint8* bits = (const uint8*)result->Bits();
	const uint8* sourceBits = (const uint8*)source->Bits();
	for (int32 row = 0; row < 3; row++) {
		EXPECT_EQ(memcmp(bits + row * 16, sourceBits + row * 16, 15), 0)
			<< "row " << row;
		// The spare byte stays as the new bitmap came (zeroed).
		EXPECT_EQ(bits[row * 16 + 15], 0) << "row " << row;
	}
}


TEST(RescaleBitmap, DerivedHeightFollowsTheSourceProportion)
{
	ImageButton button("next", 0, NULL, "b", 0);
	const struct {
		int32	columns;
		int32	rows;
		int32	width;
		int32	height;
	} cases[] = {
		{4, 2, 7, 3},		// 8 columns keep 2:1
		{3, 2, 3, 2},		// 4 * 2 / 3 rounds up to 3 rows
		{1, 3, 1, 5},		// one pixel wide: 2 columns, 6 rows
		{5, 5, 0, 0},
	};
	for (const auto& test : cases) {
		std::unique_ptr<BBitmap> source = make_source(test.columns, test.rows);
		std::unique_ptr<BBitmap> result(rescale_bitmap(button, source.get(),
			test.width, -1));
		ASSERT_NE(result, nullptr);
		EXPECT_EQ(result->Bounds(), BRect(0, 0, test.width, test.height))
			<< test.columns << "x" << test.rows << " to width " << test.width;
	}
}


TEST(RescaleBitmap, NullOrInvalidSourceGivesNull)
{
	ImageButton button("next", 0, NULL, "b", 0);
	EXPECT_EQ(rescale_bitmap(button, NULL, 3, 3), nullptr);

	BBitmap invalid(BRect(0, 0, -5, -5), B_RGBA32);
	ASSERT_FALSE(invalid.IsValid());
	EXPECT_EQ(rescale_bitmap(button, &invalid, 3, 3), nullptr);
}


TEST(RescaleBitmap, OddPixelSizesStayWithinTheRows)
{
	ImageButton button("next", 0, NULL, "b", 0);

	// One B_RGB24 pixel in a 4-byte row: the pixel size comes out as 4.
	std::unique_ptr<BBitmap> narrow = make_source(1, 2, B_RGB24);
	std::unique_ptr<BBitmap> wide(rescale_bitmap(button, narrow.get(), 9, 1));
	ASSERT_NE(wide, nullptr);
	const uint8* bits = (const uint8*)wide->Bits();
	EXPECT_EQ(bits[0], 0);
	EXPECT_EQ(bits[2], 0x5A);
	EXPECT_EQ(bits[wide->BytesPerRow() + 1], 1);

	// Eight B_GRAY1 pixels share a byte: no whole pixel to copy.
	BBitmap gray(BRect(0, 0, 7, 0), B_GRAY1);
	ASSERT_TRUE(gray.IsValid());
	memset(gray.Bits(), 0xFF, gray.BitsLength());
	std::unique_ptr<BBitmap> copy(rescale_bitmap(button, &gray, 15, 0));
	ASSERT_NE(copy, nullptr);
	const uint8* copyBits = (const uint8*)copy->Bits();
	for (int32 i = 0; i < copy->BitsLength(); i++)
		EXPECT_EQ(copyBits[i], 0) << "byte " << i;
}
