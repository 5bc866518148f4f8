#include "icon/SquareRoots.h"

namespace icon {

namespace {

// Made by the compiler: a table built at start-up would cost a short
// render more than the drawing does.
struct Table {
	uint8	values[65536];

	constexpr Table()
		:
		values()
	{
		uint32 root = 0;
		for (uint32 q = 0; q < 65536; q++) {
			if ((root + 1) * (root + 1) <= q)
				root++;
			values[q] = (uint8)root;
		}
	}
};

constexpr Table kTable;

} // namespace


const uint8*
SquareRoots()
{
	return kTable.values;
}

} // namespace icon
