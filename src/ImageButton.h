#ifndef IMAGE_BUTTON_H
#define IMAGE_BUTTON_H

#include <Button.h>
#include <Rect.h>
#include <String.h>

class BBitmap;
class BMessage;

// A push button showing a named vector icon instead of a label: square,
// centred, and as large as the shorter side allows less the margin. The
// icon is rendered anew from its vector data at every frame change.
class ImageButton : public BButton {
public:
								ImageButton(BString iconName, float margin,
									BMessage* message, const char* name,
									uint32 flags);
	virtual						~ImageButton();

	virtual	void				Draw(BRect updateRect);
	virtual	void				FrameResized(float newWidth, float newHeight);

private:
			BBitmap*			_RescaleBitmap(const BBitmap* bitmap,
									int32 width, int32 height);

			BString				fIconName;
			BBitmap*			fBitmap;
			BRect				fIconRect;
			float				fIconScale;
};

#endif // IMAGE_BUTTON_H
