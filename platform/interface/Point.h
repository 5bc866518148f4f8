/*
 * Holds two float coordinates as a plain value, with arithmetic that treats each axis separately.
 */
#ifndef _POINT_H
#define _POINT_H

#include <SupportDefs.h>

class BPoint {
public:
			float				x;
			float				y;

	constexpr					BPoint() : x(0), y(0) {}
	constexpr					BPoint(float x, float y) : x(x), y(y) {}

			// The parameters hide the members, so without this-> each would be assigned to itself.
			void				Set(float x, float y)
									{ this->x = x; this->y = y; }

			BPoint				operator+(const BPoint& other) const
									{ return BPoint(x + other.x, y + other.y); }
			BPoint				operator-(const BPoint& other) const
									{ return BPoint(x - other.x, y - other.y); }
			BPoint&				operator+=(const BPoint& other)
									{ x += other.x; y += other.y; return *this; }
			BPoint&				operator-=(const BPoint& other)
									{ x -= other.x; y -= other.y; return *this; }
			// Exact comparison with no tolerance: 0 equals -0, and a point with a NaN coordinate
			// differs even from itself.
			bool				operator==(const BPoint& other) const
									{ return x == other.x && y == other.y; }
			bool				operator!=(const BPoint& other) const
									{ return !(*this == other); }
};

extern const BPoint B_ORIGIN;

#endif // _POINT_H
