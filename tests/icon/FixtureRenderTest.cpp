// Every icon the platform's tools made renders through GetVectorIcon at
// 16, 64 and 256 pixels. With TOLM_SHEET set to a file name the test also
// writes a contact sheet of them all (over grey, 256 / 64 / 16 px side by
// side) to look at.

#include <Bitmap.h>
#include <IconUtils.h>

#include "icon/FlatFormat.h"
#include "icon/MessageFormat.h"
#include "icon/Png.h"
#include "icon/Renderer.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Largest first: within a cell the contact sheet's columns start at x offsets 4, 268 and 340, each
// one size plus 8 further on.
const int32 kSizes[] = {256, 64, 16};

// Sorted, because readdir() gives no defined order and the sheet places icons by index. A
// directory that cannot be opened yields an empty list, which the count check in RenderAtIconSizes
// reports.
std::vector<std::string>
FixtureIcons()
{
	std::vector<std::string> names;
	DIR* dir = opendir(TOLM_FIXTURES);
	if (dir == nullptr)
		return names;
	while (dirent* entry = readdir(dir)) {
		std::string name = entry->d_name;
		auto endsWith = [&](const char* suffix) {
			size_t n = strlen(suffix);
			// Strictly longer, so a file named just ".iom" is not taken for an icon.
			return name.size() > n
				&& name.compare(name.size() - n, n, suffix) == 0;
		};
		if (endsWith(".iom") || endsWith(".hvif"))
			names.push_back(name);
	}
	closedir(dir);
	std::sort(names.begin(), names.end());
	return names;
}


// A file that cannot be opened comes back empty; RenderAtIconSizes asserts on that before drawing.
std::vector<uint8>
ReadFile(const std::string& path)
{
	std::vector<uint8> data;
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr)
		return data;
	uint8 buffer[4096];
	size_t read;
	while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
		data.insert(data.end(), buffer, buffer + read);
	fclose(file);
	return data;
}


// Straight-alpha source over an opaque sheet.
void
Blend(std::vector<uint8>& sheet, int32 sheetWidth, int32 left, int32 top,
	const BBitmap& bitmap, int32 size)
{
	const uint8* bits = (const uint8*)bitmap.Bits();
	for (int32 y = 0; y < size; y++) {
		for (int32 x = 0; x < size; x++) {
			const uint8* s = bits + y * bitmap.BytesPerRow() + x * 4;
			uint8* d = sheet.data() + ((size_t)(top + y) * sheetWidth + left
				+ x) * 4;
			// Adding 127 rounds to nearest instead of down: source 255 at alpha 128 over grey 160
			// gives 53087 / 255 = 208, where plain truncation would give 207.
			for (int c = 0; c < 3; c++)
				d[c] = (s[c] * s[3] + d[c] * (255 - s[3]) + 127) / 255;
		}
	}
}


TEST(FixtureIcons, RenderAtIconSizes)
{
	std::vector<std::string> names = FixtureIcons();
	ASSERT_GE(names.size(), 30u);

	// The 24 spare pixels are 4 on the left, two gaps of 8 and 4 on the right, so a cell is 360
	// wide.
	const int32 cell = 256 + 64 + 16 + 24;
	const int32 perRow = 4;
	// Rounds up, so a partly filled last row still gets its space: 30 icons take (30 + 3) / 4 = 8
	// rows.
	const int32 rows = ((int32)names.size() + perRow - 1) / perRow;
	const int32 sheetWidth = cell * perRow;
	const int32 sheetHeight = 264 * rows;
	const char* sheetPath = getenv("TOLM_SHEET");
	std::vector<uint8> sheet;
	// Filled only on request; an empty sheet is what later switches off blending and writing.
	if (sheetPath != nullptr)
		sheet.assign((size_t)sheetWidth * sheetHeight * 4, 160);

	for (size_t i = 0; i < names.size(); i++) {
		SCOPED_TRACE(names[i]);
		std::vector<uint8> data = ReadFile(std::string(TOLM_FIXTURES) + "/"
			+ names[i]);
		ASSERT_FALSE(data.empty());
		int32 left = (int32)(i % perRow) * cell + 4;
		for (int32 size : kSizes) {
			BBitmap bitmap(BRect(0, 0, size - 1, size - 1), B_RGBA32);
			ASSERT_EQ(B_OK, bitmap.InitCheck());
			ASSERT_EQ(B_OK, BIconUtils::GetVectorIcon(data.data(), data.size(),
				&bitmap)) << size;
			const uint8* bits = (const uint8*)bitmap.Bits();
			int64 painted = 0;
			for (int32 p = 0; p < size * size; p++)
				painted += bits[p * 4 + 3] != 0;
			// At least a twentieth of the pixels must have some alpha, which catches an icon that
			// reports success but draws almost nothing. At 16 px the limit is 256 / 20 = 12, so 13
			// pixels pass.
			EXPECT_GT(painted, size * size / 20) << size;
			if (!sheet.empty()) {
				Blend(sheet, sheetWidth, left, (int32)(i / perRow) * 264 + 4,
					bitmap, size);
			}
			left += size + 8;
		}
	}
	if (!sheet.empty()) {
		EXPECT_EQ(B_OK, icon::WritePng(sheetPath, sheet.data(), sheetWidth,
			sheetHeight, sheetWidth * 4));
	}
}


// The geometry budget sits far above what real icons need: each uses less
// than a sixteenth of every limit (at 256 px; points grow slowly with size,
// edge length in bitmap sides hardly at all).
TEST(FixtureIcons, StayFarInsideTheGeometryBudget)
{
	typedef icon::GeometryBudget Budget;
	const int32 size = 256;
	for (const std::string& name : FixtureIcons()) {
		SCOPED_TRACE(name);
		std::vector<uint8> data = ReadFile(std::string(TOLM_FIXTURES) + "/"
			+ name);
		icon::Icon vectorIcon;
		// The fixtures mix both formats, so the flat reader is tried first and the document reader
		// gets a fresh icon if that refuses the data.
		if (icon::ReadFlatIcon(data.data(), data.size(), &vectorIcon) != B_OK) {
			vectorIcon = icon::Icon();
			ASSERT_EQ(B_OK, icon::ReadMessageIcon(data.data(), data.size(),
				&vectorIcon));
		}
		std::vector<uint8> bits((size_t)size * size * 4, 0);
		icon::Renderer renderer(bits.data(), size, size, size * 4);
		ASSERT_EQ(B_OK, renderer.Render(vectorIcon));
		const icon::GeometryUsage& usage = renderer.Usage();
		EXPECT_LT(usage.maxShapePoints, Budget::kMaxShapePoints / 16);
		EXPECT_LT(usage.iconPoints, Budget::kMaxIconPoints / 16);
		// This limit grows with the bitmap, unlike the two point limits: at 256 px it comes to 32
		// times kEdgeSides.
		EXPECT_LT(usage.edgePixels, Budget::kEdgeSides * 2 * size / 16);
	}
}

} // namespace
