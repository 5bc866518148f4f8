#ifndef TESTS_IMAGE_BUTTON_ACCESS_H
#define TESTS_IMAGE_BUTTON_ACCESS_H

// The image button's private members, for tests (see PrivateAccess.h).

#include <Bitmap.h>
#include <Rect.h>

class ImageButton;

BBitmap*& icon_bitmap(ImageButton& button);
BRect icon_rect(ImageButton& button);
float icon_scale(ImageButton& button);
BBitmap* rescale_bitmap(ImageButton& button, const BBitmap* bitmap,
	int32 width, int32 height);

#endif // TESTS_IMAGE_BUTTON_ACCESS_H
