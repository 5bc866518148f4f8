#ifndef ICON_SHAPE_COVERAGE_H
#define ICON_SHAPE_COVERAGE_H

// A rasterized shape kept row by row, so that several threads can paint
// their bands of it at once: AGG's rasterizer hands its scanlines to one
// reader only.

#include <SupportDefs.h>

#include <algorithm>
#include <vector>

namespace icon {

struct ShapeCoverage {
	struct Span {
		int32	x;
		int32	length;		// negative: -length pixels of one coverage
		uint32	covers;		// index into covers
	};

	struct Row {
		int32	y;
		uint32	first;		// index into spans
		uint32	count;
	};

	std::vector<Row>	rows;	// by y
	std::vector<Span>	spans;
	std::vector<uint8>	covers;

	void Clear()
	{
		rows.clear();
		spans.clear();
		covers.clear();
	}

	// Keeps an AGG scanline's spans, cut to 0 ... width - 1.
	template<class Scanline>
	void Add(const Scanline& scanline, int32 width)
	{
		Row row = {scanline.y(), (uint32)spans.size(), 0};
		typename Scanline::const_iterator span = scanline.begin();
		for (unsigned n = scanline.num_spans(); n > 0; n--, span++) {
			int32 x = span->x;
			int32 length = span->len;
			const uint8* source = span->covers;
			bool solid = length < 0;
			if (solid)
				length = -length;
			if (x < 0) {
				if (!solid)
					source -= x;
				length += x;
				x = 0;
			}
			if (x + length > width)
				length = width - x;
			if (length <= 0)
				continue;
			// Filled in place: a Span built beside and copied in would be
			// read back before its parts are stored.
			Span& kept = spans.emplace_back();
			kept.x = x;
			kept.length = solid ? -length : length;
			kept.covers = (uint32)covers.size();
			covers.insert(covers.end(), source, source + (solid ? 1 : length));
			row.count++;
		}
		if (row.count > 0)
			rows.push_back(row);
	}

	// Adds a run of fully covered pixels to row y, which is the last row or
	// one below it.
	void AddFull(int32 y, int32 x, int32 length)
	{
		if (rows.empty() || rows.back().y != y)
			rows.push_back(Row{y, (uint32)spans.size(), 0});
		Span& kept = spans.emplace_back();
		kept.x = x;
		kept.length = -length;
		kept.covers = (uint32)covers.size();
		covers.push_back(255);
		rows.back().count++;
	}

	// The first row at or below y.
	size_t FirstRowFrom(int32 y) const
	{
		return std::lower_bound(rows.begin(), rows.end(), y,
			[](const Row& row, int32 value) { return row.y < value; })
			- rows.begin();
	}
};

} // namespace icon

#endif // ICON_SHAPE_COVERAGE_H
