/*
 * Defines the accessors through which tests reach ImageButton's private members. Each passes its
 * tag to private_member, found by argument-dependent lookup, and applies the member pointer it
 * gets back to the button.
 */
#include "ImageButtonAccess.h"

#include "ImageButton.h"
#include "PrivateAccess.h"


// Tags at namespace scope: the friend the instantiation defines must be
// the one the tag declares.
struct IconBitmapOf {
	typedef BBitmap* ImageButton::*type;
	friend type private_member(IconBitmapOf);
};

struct IconRectOf {
	typedef BRect ImageButton::*type;
	friend type private_member(IconRectOf);
};

struct IconScaleOf {
	typedef float ImageButton::*type;
	friend type private_member(IconScaleOf);
};

struct RescaleOf {
	typedef BBitmap* (ImageButton::*type)(const BBitmap*, int32, int32);
	friend type private_member(RescaleOf);
};


template struct PrivateMember<IconBitmapOf, &ImageButton::fBitmap>;
template struct PrivateMember<IconRectOf, &ImageButton::fIconRect>;
template struct PrivateMember<IconScaleOf, &ImageButton::fIconScale>;
template struct PrivateMember<RescaleOf, &ImageButton::_RescaleBitmap>;


// Returns a reference to the field itself, so a test can delete the bitmap and put its own in
// place.
BBitmap*&
icon_bitmap(ImageButton& button)
{
	return button.*private_member(IconBitmapOf());
}


BRect
icon_rect(ImageButton& button)
{
	return button.*private_member(IconRectOf());
}


float
icon_scale(ImageButton& button)
{
	return button.*private_member(IconScaleOf());
}


BBitmap*
rescale_bitmap(ImageButton& button, const BBitmap* bitmap, int32 width,
	int32 height)
{
	// The outer parentheses are needed because a call binds tighter than the member pointer
	// operator.
	return (button.*private_member(RescaleOf()))(bitmap, width, height);
}
