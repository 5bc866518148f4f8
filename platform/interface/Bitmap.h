#ifndef _BITMAP_H
#define _BITMAP_H

#include <GraphicsDefs.h>
#include <Rect.h>

enum {
	B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
	B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
	B_BITMAP_IS_AREA = 0x00000004,
	B_BITMAP_IS_LOCKED = 0x00000008 | B_BITMAP_IS_AREA,
	B_BITMAP_IS_CONTIGUOUS = 0x00000010 | B_BITMAP_IS_LOCKED,
	B_BITMAP_IS_OFFSCREEN = 0x00000020,
	B_BITMAP_WILL_OVERLAY = 0x00000040 | B_BITMAP_IS_OFFSCREEN,
	B_BITMAP_RESERVE_OVERLAY_CHANNEL = 0x00000080,
	B_BITMAP_NO_SERVER_LINK = 0x00000100
};

#define B_ANY_BYTES_PER_ROW	-1

// A pixel buffer in memory. Its pixels start zeroed (transparent black).
// Bounds that are negative, not whole or too large to allocate leave it
// without pixels and InitCheck() reports why.
class BBitmap {
public:
								BBitmap(BRect bounds, uint32 flags,
									color_space colorSpace,
									int32 bytesPerRow = B_ANY_BYTES_PER_ROW,
									screen_id screenID = B_MAIN_SCREEN_ID);
								BBitmap(BRect bounds, color_space colorSpace,
									bool acceptsViews = false,
									bool needsContiguous = false);
								BBitmap(const BBitmap& source);
	virtual						~BBitmap();

			status_t			InitCheck() const;
			bool				IsValid() const;

			BRect				Bounds() const;
			color_space			ColorSpace() const;
			int32				BytesPerRow() const;
			int32				BitsLength() const;
			void*				Bits() const;
			uint32				Flags() const;

private:
	friend class BIconUtils;

			BBitmap&			operator=(const BBitmap&);
			void				_Init(BRect bounds, color_space colorSpace,
									uint32 flags, int32 bytesPerRow);

			BRect				fBounds;
			color_space			fColorSpace;
			uint32				fFlags;
			int32				fBytesPerRow;
			uint8*				fBits;
			status_t			fInitStatus;
			// Still zero as allocated: nobody has had the pixels yet, so
			// a renderer need not clear them again.
	mutable	bool				fUntouched;
};

#endif // _BITMAP_H
