// BIconUtils::GetVectorIcon: what it refuses, what it accepts, and that
// both of the platform's icon formats draw the same picture.

#include <Bitmap.h>
#include <IconUtils.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// Reads a whole file from the fixture directory. ADD_FAILURE marks the test as failed but does not
// stop it, so the caller goes on with an empty vector.
std::vector<uint8>
ReadFixture(const char* name)
{
	std::string path = std::string(TOLM_FIXTURES) + "/" + name;
	std::vector<uint8> data;
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr) {
		ADD_FAILURE() << "cannot open " << path;
		return data;
	}
	uint8 buffer[4096];
	size_t read;
	while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
		data.insert(data.end(), buffer, buffer + read);
	fclose(file);
	return data;
}


const char* kDocument = "TO-Tonga.iom";
const char* kFlat = "src_kits_CountryFlags-rdef_122857.hvif";


// Counts the pixels whose alpha is not zero, so partly transparent ones count as well. It expects
// four bytes a pixel with alpha last. Bounds are one less than the pixel counts, hence the + 1,
// and rows are stepped by BytesPerRow because they may be padded.
int64
OpaquePixels(const BBitmap& bitmap)
{
	const uint8* bits = (const uint8*)bitmap.Bits();
	int32 width = bitmap.Bounds().IntegerWidth() + 1;
	int32 height = bitmap.Bounds().IntegerHeight() + 1;
	int64 count = 0;
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++)
			count += bits[y * bitmap.BytesPerRow() + x * 4 + 3] != 0;
	}
	return count;
}


TEST(GetVectorIcon, Refuses)
{
	std::vector<uint8> flat = ReadFixture(kFlat);
	std::vector<uint8> document = ReadFixture(kDocument);
	// The first half keeps the beginning of the document intact, so the data is recognised and the
	// error has to come from its early end.
	std::vector<uint8> truncated(document.begin(),
		document.begin() + document.size() / 2);
	const uint8 garbage[] = "not an icon at all, just some bytes";
	const uint8 flatMagicOnly[] = {'n', 'c', 'i', 'f'};

	BBitmap good(BRect(0, 0, 31, 31), B_RGBA32);
	BBitmap negative(BRect(0, 0, -49, -49), B_RGBA32);
	// 20001 by 20001 pixels of four bytes come to about 1.6 GB; the case below relies on the
	// bitmap having no memory behind it.
	BBitmap enormous(BRect(0, 0, 20000, 20000), B_RGBA32);
	BBitmap rgb24(BRect(0, 0, 31, 31), B_RGB24);
	BBitmap gray(BRect(0, 0, 31, 31), B_GRAY8);
	BBitmap cmap(BRect(0, 0, 31, 31), B_CMAP8);
	BBitmap big(BRect(0, 0, 31, 31), B_RGBA32_BIG);

	struct {
		const char*		name;
		const uint8*	data;
		size_t			size;
		BBitmap*		bitmap;
		status_t		status;		// B_ERROR: any error will do
	} cases[] = {
		{"null data", nullptr, 100, &good, B_BAD_VALUE},
		{"size 0", flat.data(), 0, &good, B_BAD_VALUE},
		{"null bitmap", flat.data(), flat.size(), nullptr, B_BAD_VALUE},
		{"bitmap of negative size", flat.data(), flat.size(), &negative,
			B_BAD_VALUE},
		{"bitmap never allocated", flat.data(), flat.size(), &enormous,
			B_NO_MEMORY},
		{"B_RGB24", flat.data(), flat.size(), &rgb24, B_BAD_VALUE},
		{"B_GRAY8", flat.data(), flat.size(), &gray, B_BAD_VALUE},
		{"B_CMAP8", flat.data(), flat.size(), &cmap, B_BAD_VALUE},
		{"B_RGBA32_BIG", flat.data(), flat.size(), &big, B_BAD_VALUE},
		{"garbage", garbage, sizeof(garbage), &good, B_ERROR},
		{"flat magic alone", flatMagicOnly, sizeof(flatMagicOnly), &good,
			B_ERROR},
		{"half a document", truncated.data(), truncated.size(), &good,
			B_ERROR},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// A known byte everywhere, so that a later check of the first and last byte shows whether
		// the call wrote. Bitmaps without pixels, such as the one never allocated, are skipped.
		if (c.bitmap != nullptr && c.bitmap->Bits() != nullptr)
			memset(c.bitmap->Bits(), 0x5a, c.bitmap->BitsLength());
		status_t status = BIconUtils::GetVectorIcon(c.data, c.size, c.bitmap);
		// B_ERROR stands for any failure in this table, so it is not compared literally.
		if (c.status == B_ERROR)
			EXPECT_NE(B_OK, status);
		else
			EXPECT_EQ(c.status, status);
		// A refused call leaves the pixels alone.
		if (c.bitmap != nullptr && c.bitmap->Bits() != nullptr) {
			const uint8* bits = (const uint8*)c.bitmap->Bits();
			EXPECT_EQ(0x5a, bits[0]);
			EXPECT_EQ(0x5a, bits[c.bitmap->BitsLength() - 1]);
		}
	}
}


// Any size from one pixel up, square or not; the bitmap is cleared first.
TEST(GetVectorIcon, DrawsAtAnySize)
{
	std::vector<uint8> flat = ReadFixture(kFlat);
	// Bounds are inclusive: the first bitmap is one pixel, the fourth 100 by 10. The one starting
	// at (5, 5) checks that an origin other than zero does no harm.
	const BRect bounds[] = {BRect(0, 0, 0, 0), BRect(0, 0, 1, 1),
		BRect(0, 0, 16, 16), BRect(0, 0, 99, 9), BRect(0, 0, 9, 99),
		BRect(5, 5, 70, 70), BRect(0, 0, 1000, 1000)};
	for (BRect rect : bounds) {
		for (color_space space : {B_RGBA32, B_RGB32}) {
			SCOPED_TRACE(std::to_string(rect.right) + " x "
				+ std::to_string(rect.bottom) + " space "
				+ std::to_string(space));
			BBitmap bitmap(rect, space);
			ASSERT_EQ(B_OK, bitmap.InitCheck());
			// Starting from 0xff in every byte lets the check of the last pixel below tell cleared
			// memory from untouched memory.
			memset(bitmap.Bits(), 0xff, bitmap.BitsLength());
			ASSERT_EQ(B_OK, BIconUtils::GetVectorIcon(flat.data(),
				flat.size(), &bitmap));
			// The flag sits in the middle of the canvas: a flat strip across
			// its top shows nothing of it.
			if (rect.bottom * 2 >= rect.right) {
				// Only the bounds (0, 0, 99, 9) miss this check, as 9 * 2 is less than 99.
				EXPECT_GT(OpaquePixels(bitmap), 0);
			}
			if (space == B_RGBA32 && rect.bottom > 3 * rect.right) {
				// Rows below the square canvas are cleared, not left white.
				const uint8* last = (const uint8*)bitmap.Bits()
					+ bitmap.BitsLength() - 4;
				// Only the bounds (0, 0, 9, 99) get here: 99 is more than 3 * 9. Alpha and blue of
				// the very last pixel must both be zero.
				EXPECT_EQ(0, last[3]);
				EXPECT_EQ(0, last[0]);
			}
		}
	}
}


// A document and its flat twin describe the same icon; the flat format
// only rounds coordinates, so the two renderings barely differ.
TEST(GetVectorIcon, FlatTwinDrawsLikeTheDocument)
{
	const char* twins[][2] = {
		{"TO-Tonga.iom", "src_kits_CountryFlags-rdef_122857.hvif"},
		{"HaikuDepot_Native.iom", "src_apps_haikudepot_HaikuDepot-rdef_4445.hvif"},
		{"App_Haiku3d.iom", "src_apps_haiku3d_Haiku3d-rdef_535.hvif"},
	};
	for (const auto& twin : twins) {
		SCOPED_TRACE(twin[0]);
		std::vector<uint8> document = ReadFixture(twin[0]);
		std::vector<uint8> flat = ReadFixture(twin[1]);
		BBitmap a(BRect(0, 0, 63, 63), B_RGBA32);
		BBitmap b(BRect(0, 0, 63, 63), B_RGBA32);
		ASSERT_EQ(B_OK, BIconUtils::GetVectorIcon(document.data(),
			document.size(), &a));
		ASSERT_EQ(B_OK, BIconUtils::GetVectorIcon(flat.data(), flat.size(),
			&b));
		const uint8* pa = (const uint8*)a.Bits();
		const uint8* pb = (const uint8*)b.Bits();
		// Counts single channel bytes, not pixels, that differ by more than 32, while sum collects
		// every difference for the average.
		int64 off = 0;
		double sum = 0;
		for (int32 i = 0; i < a.BitsLength(); i++) {
			// The bytes are promoted to int before the subtraction, so the difference can be
			// negative and abs is needed.
			int diff = abs(pa[i] - pb[i]);
			sum += diff;
			off += diff > 32;
		}
		// More than 1024 of the 4096 pixels must be drawn, since two empty bitmaps would agree
		// perfectly. Then the average difference must stay below one step a byte, and at most 80
		// bytes may be far off (4096 / 50 is 81).
		EXPECT_GT(OpaquePixels(a), 64 * 64 / 4);
		EXPECT_LT(sum / a.BitsLength(), 1.0);
		EXPECT_LT(off, 64 * 64 / 50);
	}
}

} // namespace
