/*
 * A value type for rectangles, held as four public edges that the constructors and operations
 * neither check nor put in order. The moving and shrinking arithmetic is written once, in the
 * plain float forms, and the other forms call down to it. Intersection and union just compare
 * edges, so a result can be invalid, which IsValid tells.
 */
#ifndef _RECT_H
#define _RECT_H

#include <math.h>

#include <Point.h>
#include <Size.h>

// Four float edges; both edges belong to the rectangle, so whole-number
// bounds (0, 0, n, n) cover n + 1 pixels a side.
class BRect {
public:
			float				left;
			float				top;
			float				right;
			float				bottom;

	// The default is invalid and covers no pixel: its width is -1, and -1 + 1 = 0.
	constexpr					BRect()
									: left(0), top(0), right(-1), bottom(-1) {}
	constexpr					BRect(float left, float top, float right,
									float bottom)
									: left(left), top(top), right(right),
									  bottom(bottom) {}
	constexpr					BRect(BPoint leftTop, BPoint rightBottom)
									: left(leftTop.x), top(leftTop.y),
									  right(rightBottom.x),
									  bottom(rightBottom.y) {}
	// The size is added to the corner as it is: width 9 at x = 10 gives right = 19, ten pixels.
	constexpr					BRect(BPoint leftTop, BSize size)
									: left(leftTop.x), top(leftTop.y),
									  right(leftTop.x + size.width),
									  bottom(leftTop.y + size.height) {}

			void				Set(float l, float t, float r, float b)
									{ left = l; top = t; right = r; bottom = b; }

			BPoint				LeftTop() const { return BPoint(left, top); }
			BPoint				RightBottom() const
									{ return BPoint(right, bottom); }
			BPoint				LeftBottom() const { return BPoint(left, bottom); }
			BPoint				RightTop() const { return BPoint(right, top); }

			// The distance between the edges, one less than the pixels covered: edges 0 and 31
			// give 31.
			float				Width() const { return right - left; }
			float				Height() const { return bottom - top; }
			// Rounds up, so a width of 10.2 gives 11; callers add one for a pixel count.
			int32				IntegerWidth() const
									{ return (int32)ceilf(right - left); }
			int32				IntegerHeight() const
									{ return (int32)ceilf(bottom - top); }
			BSize				Size() const { return BSize(Width(), Height()); }

			// Equal edges are valid and stand for a single pixel.
			bool				IsValid() const
									{ return left <= right && top <= bottom; }

			// The plain forms return nothing; the ...Self forms return the
			// rectangle for chaining, the ...Copy forms a moved copy.
			void				OffsetTo(float x, float y)
									{ right += x - left; bottom += y - top;
									  // Overwritten last, because the shift of right and bottom is
									  // measured from the old left and top.
									  left = x; top = y; }
			void				OffsetTo(BPoint point)
									{ OffsetTo(point.x, point.y); }
			void				OffsetBy(float dx, float dy)
									{ left += dx; right += dx; top += dy;
									  bottom += dy; }
			void				OffsetBy(BPoint delta)
									{ OffsetBy(delta.x, delta.y); }
			// Both sides move, so the width drops by 2 * dx. Negative values grow the rectangle,
			// and too large ones leave it invalid rather than clamped.
			void				InsetBy(float dx, float dy)
									{ left += dx; right -= dx; top += dy;
									  bottom -= dy; }
			void				InsetBy(BPoint delta)
									{ InsetBy(delta.x, delta.y); }

			BRect&				OffsetToSelf(float x, float y)
									{ OffsetTo(x, y); return *this; }
			BRect&				OffsetToSelf(BPoint point)
									{ OffsetTo(point); return *this; }
			BRect&				OffsetBySelf(float dx, float dy)
									{ OffsetBy(dx, dy); return *this; }
			BRect&				OffsetBySelf(BPoint delta)
									{ OffsetBy(delta); return *this; }
			BRect&				InsetBySelf(float dx, float dy)
									{ InsetBy(dx, dy); return *this; }
			BRect&				InsetBySelf(BPoint delta)
									{ InsetBy(delta); return *this; }

			BRect				OffsetToCopy(float x, float y) const
									{ BRect r(*this); r.OffsetTo(x, y); return r; }
			BRect				OffsetToCopy(BPoint point) const
									{ return OffsetToCopy(point.x, point.y); }
			BRect				OffsetByCopy(float dx, float dy) const
									{ BRect r(*this); r.OffsetBy(dx, dy); return r; }
			BRect				OffsetByCopy(BPoint delta) const
									{ return OffsetByCopy(delta.x, delta.y); }
			BRect				InsetByCopy(float dx, float dy) const
									{ BRect r(*this); r.InsetBy(dx, dy); return r; }
			BRect				InsetByCopy(BPoint delta) const
									{ return InsetByCopy(delta.x, delta.y); }

			// Points on the right and bottom edges count as inside.
			bool				Contains(BPoint p) const
									{ return p.x >= left && p.x <= right
										&& p.y >= top && p.y <= bottom; }
			bool				Contains(BRect r) const
									{ return r.left >= left && r.right <= right
										&& r.top >= top && r.bottom <= bottom; }
			// Touching along one edge is enough to intersect; an invalid rectangle intersects
			// nothing.
			bool				Intersects(BRect r) const
									{ return IsValid() && r.IsValid()
										&& r.left <= right && r.right >= left
										&& r.top <= bottom && r.bottom >= top; }

			// Rectangles that lie apart give an invalid result: 0 to 4 and 6 to 9 give left 6,
			// right 4.
			BRect				operator&(BRect r) const
									{ return BRect(max_c(left, r.left),
										max_c(top, r.top), min_c(right, r.right),
										min_c(bottom, r.bottom)); }
			// An invalid operand is not skipped: the default rectangle joined with (5, 5, 9, 9)
			// gives (0, 0, 9, 9).
			BRect				operator|(BRect r) const
									{ return BRect(min_c(left, r.left),
										min_c(top, r.top), max_c(right, r.right),
										max_c(bottom, r.bottom)); }
			// Edges are compared exactly, with no tolerance for rounding.
			bool				operator==(BRect r) const
									{ return left == r.left && top == r.top
										&& right == r.right && bottom == r.bottom; }
			bool				operator!=(BRect r) const
									{ return !(*this == r); }
};

#endif // _RECT_H
