#include "icon/FlatFormat.h"
#include "icon/Icon.h"

#include <vector>

#include <gtest/gtest.h>

using namespace icon;


// Two stops at the same offset stay in the order the stream has them, for
// every offset: the reader compares offsets as the floats it stores, also
// where the FPU computes at extended precision (x87).
TEST(FlatStops, EqualOffsetsKeepTheirOrder)
{
	for (int offset = 0; offset <= 255; offset++) {
		// one gradient style of two stops, no paths, no shapes
		const std::vector<uint8> flat = {'n', 'c', 'i', 'f', 1,
			2, 0, 0, 2,
			(uint8)offset, 0x10, 0x20, 0x30, 0xff,
			(uint8)offset, 0x40, 0x50, 0x60, 0xff,
			0, 0};
		Icon icon;
		ASSERT_EQ(B_OK, ReadFlatIcon(flat.data(), flat.size(), &icon));
		ASSERT_EQ(1u, icon.styles.size());
		const std::vector<ColorStop>& stops = icon.styles[0].gradient.stops;
		ASSERT_EQ(2u, stops.size());
		EXPECT_EQ(0x10, stops[0].color.red) << "offset " << offset;
		EXPECT_EQ(0x40, stops[1].color.red) << "offset " << offset;
		EXPECT_EQ(stops[0].offset, stops[1].offset);
	}
}
