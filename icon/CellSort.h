#ifndef ICON_CELL_SORT_H
#define ICON_CELL_SORT_H

// The order of a row's cells for AGG's rasterizer, taken over from its own
// quicksort, which reads every key through a cell pointer and was a fifth
// of a large render. Rows are sorted by x only: cells of equal x are summed
// by the sweep, so their order makes no difference to the coverage.
//
// Include before anything that instantiates the rasterizer (Outline.h does,
// for every user in the library).

#include <agg_rasterizer_scanline_aa_nogamma.h>

#include <SupportDefs.h>

#include <algorithm>
#include <vector>

namespace icon {

inline void
SortCells(agg::cell_aa** cells, unsigned count)
{
	if (count < 2)
		return;
	// Short rows (most of them): insertion with the key at hand.
	const unsigned kShort = 8;
	if (count <= kShort) {
		for (unsigned i = 1; i < count; i++) {
			agg::cell_aa* cell = cells[i];
			const int x = cell->x;
			unsigned j = i;
			for (; j > 0 && cells[j - 1]->x > x; j--)
				cells[j] = cells[j - 1];
			cells[j] = cell;
		}
		return;
	}
	// Longer ones: keys and places packed in 64 bits, sorted in the cache,
	// then the pointers gathered in that order.
	const unsigned kOnStack = 256;
	uint64 stackKeys[kOnStack];
	agg::cell_aa* stackCells[kOnStack];
	std::vector<uint64> heapKeys;
	std::vector<agg::cell_aa*> heapCells;
	uint64* keys = stackKeys;
	agg::cell_aa** original = stackCells;
	if (count > kOnStack) {
		heapKeys.resize(count);
		heapCells.resize(count);
		keys = heapKeys.data();
		original = heapCells.data();
	}
	for (unsigned i = 0; i < count; i++) {
		keys[i] = (uint64)((uint32)cells[i]->x ^ 0x80000000u) << 32 | i;
		original[i] = cells[i];
	}
	std::sort(keys, keys + count);
	for (unsigned i = 0; i < count; i++)
		cells[i] = original[(uint32)keys[i]];
}

} // namespace icon


namespace agg {

template<>
inline void
qsort_cells<cell_aa>(cell_aa** start, unsigned num)
{
	icon::SortCells(start, num);
}

} // namespace agg

#endif // ICON_CELL_SORT_H
