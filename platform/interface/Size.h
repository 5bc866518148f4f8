#ifndef _SIZE_H
#define _SIZE_H

#include <SupportDefs.h>

constexpr float B_SIZE_UNSET = -2;
constexpr float B_SIZE_UNLIMITED = 1024 * 1024 * 1024;

// A width and height in the toolkit's measure: a width of w spans w + 1
// pixels, so 0 is one pixel and B_SIZE_UNSET means "not given".
class BSize {
public:
			float				width;
			float				height;

	constexpr					BSize()
									: width(B_SIZE_UNSET), height(B_SIZE_UNSET) {}
	constexpr					BSize(float width, float height)
									: width(width), height(height) {}

			float				Width() const { return width; }
			float				Height() const { return height; }
			void				Set(float width, float height)
									{ this->width = width; this->height = height; }
			void				SetWidth(float width) { this->width = width; }
			void				SetHeight(float height) { this->height = height; }
			bool				IsWidthSet() const { return width != B_SIZE_UNSET; }
			bool				IsHeightSet() const
									{ return height != B_SIZE_UNSET; }

			bool				operator==(const BSize& other) const
									{ return width == other.width
										&& height == other.height; }
			bool				operator!=(const BSize& other) const
									{ return !(*this == other); }
};

#endif // _SIZE_H
