#include "icon/SquareRoots.h"

namespace icon {

const uint8*
SquareRoots()
{
	struct Table {
		uint8	values[65536];

		Table()
		{
			uint32 root = 0;
			for (uint32 q = 0; q < 65536; q++) {
				while ((root + 1) * (root + 1) <= q)
					root++;
				values[q] = (uint8)root;
			}
		}
	};
	static const Table sTable;
	return sTable.values;
}

} // namespace icon
