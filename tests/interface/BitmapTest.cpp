// BBitmap's geometry and its refusal of bounds it cannot honour.

#include <Bitmap.h>

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <limits>

namespace {

TEST(Bitmap, SizesFromBounds)
{
	struct {
		const char*	name;
		BRect		bounds;
		color_space	space;
		int32		width;
		int32		height;
		// Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes make 15, stored as 16, and
		// 33 single bits need 5 bytes, stored as 8.
		int32		bytesPerRow;
	} cases[] = {
		{"one pixel", BRect(0, 0, 0, 0), B_RGBA32, 1, 1, 4},
		{"whole edges include both", BRect(0, 0, 15, 15), B_RGBA32, 16, 16, 64},
		{"fractional edges round up", BRect(0, 0, 9.5f, 2.25f), B_RGBA32, 11,
			4, 44},
		{"offset bounds", BRect(10, 20, 19, 24), B_RGB32, 10, 5, 40},
		{"rows of 24-bit pixels padded to 4", BRect(0, 0, 4, 1), B_RGB24, 5, 2,
			16},
		{"rows of bytes padded to 4", BRect(0, 0, 2, 0), B_GRAY8, 3, 1, 4},
		{"16-bit pixels", BRect(0, 0, 2, 0), B_RGB16, 3, 1, 8},
		{"bits packed eight to a byte", BRect(0, 0, 32, 0), B_GRAY1, 33, 1, 8},
		{"wide and flat", BRect(0, 0, 9999, 0), B_RGBA32, 10000, 1, 40000},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		BBitmap bitmap(c.bounds, c.space);
		ASSERT_EQ(B_OK, bitmap.InitCheck());
		EXPECT_TRUE(bitmap.IsValid());
		EXPECT_EQ(c.bounds, bitmap.Bounds());
		EXPECT_EQ(c.space, bitmap.ColorSpace());
		// BRect edges are inclusive, so a side has one pixel more than the distance between them.
		// A distance of 9.5 is rounded up to 10 and gives 11 pixels.
		EXPECT_EQ(c.width, bitmap.Bounds().IntegerWidth() + 1);
		EXPECT_EQ(c.bytesPerRow, bitmap.BytesPerRow());
		// The height is checked through the total length: the fractional case has 4 rows of 44
		// bytes, 176 in all.
		EXPECT_EQ(c.bytesPerRow * c.height, bitmap.BitsLength());
		const uint8* bits = (const uint8*)bitmap.Bits();
		ASSERT_NE(nullptr, bits);
		// Without the clear-to-white flag, new bits must be zero up to the end, row padding
		// included.
		for (int32 i = 0; i < bitmap.BitsLength(); i++)
			ASSERT_EQ(0, bits[i]) << i;
	}
}


TEST(Bitmap, RefusesBadBounds)
{
	const float inf = std::numeric_limits<float>::infinity();
	const float nan = std::numeric_limits<float>::quiet_NaN();
	struct {
		const char*	name;
		BRect		bounds;
		color_space	space;
		// Bounds that make no sense give B_BAD_VALUE, while a valid but too large size gives
		// B_NO_MEMORY. 20001 rows of 80004 bytes come to about 1.6 billion bytes, over 1 GiB,
		// although each side is under the limit of 65536. In the overflow case both edges are
		// finite, but their distance, 6e38, does not fit a float.
		status_t	status;
	} cases[] = {
		{"right of left", BRect(0, 0, -1, 5), B_RGBA32, B_BAD_VALUE},
		{"negative size", BRect(0, 0, -49, -49), B_RGBA32, B_BAD_VALUE},
		{"default rectangle", BRect(), B_RGBA32, B_BAD_VALUE},
		{"NaN edge", BRect(0, 0, nan, 5), B_RGBA32, B_BAD_VALUE},
		{"infinite edge", BRect(0, 0, 5, inf), B_RGBA32, B_BAD_VALUE},
		{"infinite span", BRect(-inf, 0, 5, 5), B_RGBA32, B_BAD_VALUE},
		{"difference overflows", BRect(-3e38f, 0, 3e38f, 5), B_RGBA32,
			B_BAD_VALUE},
		{"side over 65536", BRect(0, 0, 65536, 0), B_GRAY8, B_BAD_VALUE},
		{"a billion pixels a side", BRect(0, 0, 1e9f, 1e9f), B_RGBA32,
			B_BAD_VALUE},
		{"over 1 GiB", BRect(0, 0, 20000, 20000), B_RGBA32, B_NO_MEMORY},
		{"no colour space", BRect(0, 0, 9, 9), B_NO_COLOR_SPACE, B_BAD_VALUE},
		{"unknown colour space", BRect(0, 0, 9, 9), (color_space)0x1234,
			B_BAD_VALUE},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		BBitmap bitmap(c.bounds, c.space);
		EXPECT_EQ(c.status, bitmap.InitCheck());
		EXPECT_FALSE(bitmap.IsValid());
		EXPECT_EQ(nullptr, bitmap.Bits());
		EXPECT_EQ(0, bitmap.BitsLength());

		// Copying a refused bitmap must keep the reason, so that B_NO_MEMORY does not turn into
		// another error on the way.
		BBitmap copy(bitmap);
		EXPECT_EQ(c.status, copy.InitCheck());
	}
}


TEST(Bitmap, RowBytesGivenByTheCaller)
{
	// Ten pixels of 4 bytes need at least 40 bytes a row. A longer row is taken as given and
	// counts in the length, 10 * 64 = 640; 39 is one byte short and refused.
	BBitmap padded(BRect(0, 0, 9, 9), 0, B_RGBA32, 64);
	ASSERT_EQ(B_OK, padded.InitCheck());
	EXPECT_EQ(64, padded.BytesPerRow());
	EXPECT_EQ(640, padded.BitsLength());

	BBitmap tooShort(BRect(0, 0, 9, 9), 0, B_RGBA32, 39);
	EXPECT_EQ(B_BAD_VALUE, tooShort.InitCheck());
}


TEST(Bitmap, LargestIconSideIsAllowed)
{
	// 10001 rows of 40004 bytes are about 400 million bytes, well below the 1 GiB at which
	// RefusesBadBounds expects B_NO_MEMORY.
	BBitmap bitmap(BRect(0, 0, 10000, 10000), B_RGBA32);
	ASSERT_EQ(B_OK, bitmap.InitCheck());
	EXPECT_EQ(40004, bitmap.BytesPerRow());
}


TEST(Bitmap, CopyAndClearToWhite)
{
	BBitmap white(BRect(0, 0, 3, 2), B_BITMAP_CLEAR_TO_WHITE, B_RGBA32);
	ASSERT_EQ(B_OK, white.InitCheck());
	uint8* bits = (uint8*)white.Bits();
	for (int32 i = 0; i < white.BitsLength(); i++)
		ASSERT_EQ(0xff, bits[i]);
	// Makes the contents differ from a freshly cleared bitmap. Otherwise a copy that took over the
	// flags and cleared itself to white, without copying the bits, would pass the memcmp below.
	bits[5] = 7;

	BBitmap copy(white);
	ASSERT_EQ(B_OK, copy.InitCheck());
	EXPECT_EQ(white.Bounds(), copy.Bounds());
	EXPECT_EQ(white.BytesPerRow(), copy.BytesPerRow());
	EXPECT_NE(white.Bits(), copy.Bits());
	EXPECT_EQ(0, memcmp(white.Bits(), copy.Bits(), white.BitsLength()));

	BBitmap flags(BRect(0, 0, 1, 1), B_RGB32, true, true);
	EXPECT_EQ((uint32)(B_BITMAP_ACCEPTS_VIEWS | B_BITMAP_IS_CONTIGUOUS),
		flags.Flags());
}


TEST(GraphicsDefs, RowAndPixelSizes)
{
	EXPECT_EQ(4u, bytes_per_pixel_of(B_RGBA32));
	EXPECT_EQ(4u, bytes_per_pixel_of(B_RGB32_BIG));
	EXPECT_EQ(3u, bytes_per_pixel_of(B_RGB24));
	EXPECT_EQ(2u, bytes_per_pixel_of(B_RGBA15));
	EXPECT_EQ(1u, bytes_per_pixel_of(B_CMAP8));
	// Zero stands for no whole number of bytes per pixel as well as for an unknown space, so a row
	// size for B_GRAY1 has to come from bytes_per_row_of().
	EXPECT_EQ(0u, bytes_per_pixel_of(B_GRAY1));
	EXPECT_EQ(0u, bytes_per_pixel_of(B_NO_COLOR_SPACE));
	EXPECT_EQ(4u, bytes_per_row_of(B_GRAY1, 1));
	EXPECT_EQ(8u, bytes_per_row_of(B_GRAY1, 33));
	EXPECT_EQ(12u, bytes_per_row_of(B_RGB24, 3));
	EXPECT_EQ(0u, bytes_per_row_of(B_RGBA32, 0));
	EXPECT_EQ(0u, bytes_per_row_of((color_space)0x77, 10));
	EXPECT_EQ(make_color(0x77, 0x74, 0x77, 0), B_TRANSPARENT_32_BIT);
	EXPECT_EQ(B_TRANSPARENT_COLOR, B_TRANSPARENT_32_BIT);
}

} // namespace
