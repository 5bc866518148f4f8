#include "ImageButton.h"

#include <math.h>
#include <string.h>

#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <Point.h>
#include <Size.h>

#include "Tools.h"


ImageButton::ImageButton(BString iconName, float margin, BMessage* message,
	const char* name, uint32 flags)
	:
	BButton(name, "", message, flags),
	fIconName(iconName),
	fBitmap(NULL),
	fIconRect(0, 0, -1, -1),
	fIconScale(1 - margin)
{
	SetExplicitMinSize(BSize(1, 1));
	SetExplicitMaxSize(BSize(10000, 10000));
	SetExplicitPreferredSize(BSize(10, 17));
	SetViewColor(B_TRANSPARENT_32_BIT);
	SetHighColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetDrawingMode(B_OP_ALPHA);
	SetBlendingMode(B_PIXEL_ALPHA, B_ALPHA_OVERLAY);
}


ImageButton::~ImageButton()
{
	delete fBitmap;
}


void
ImageButton::Draw(BRect updateRect)
{
	BButton::Draw(updateRect);
	DrawBitmap(fBitmap, BPoint(fIconRect.left, fIconRect.top));
}


void
ImageButton::FrameResized(float newWidth, float newHeight)
{
	BButton::FrameResized(newWidth, newHeight);

	float side = newWidth > newHeight ? newHeight : newWidth;
	// Formed in double precision, where the product is exact, then
	// truncated: a margin of 0.3 and a side of 10 give 6, not 7.
	int32 size = (int32)((double)side * (double)fIconScale);

	fIconRect.Set(0, 0, size, size);
	fIconRect.OffsetTo((newWidth - size) * 0.5, (newHeight - size) * 0.5);

	if (fBitmap != NULL) {
		delete fBitmap;
		fBitmap = NULL;
	}
	fBitmap = LoadBitmap(fIconName, (int)fIconRect.Width());
	Invalidate();
}


BBitmap*
ImageButton::_RescaleBitmap(const BBitmap* bitmap, int32 width, int32 height)
{
	if (bitmap == NULL || !bitmap->IsValid())
		return NULL;

	BRect bounds = bitmap->Bounds();
	if (height < 0) {
		// Keep the source's proportion in pixels, rounding up: a square
		// source gives width itself.
		double sourceWidth = ceil(bounds.right - bounds.left) + 1;
		double sourceHeight = ceil(bounds.bottom - bounds.top) + 1;
		height = (int32)ceil(sourceHeight * ((double)width + 1)
			/ sourceWidth) - 1;
	}

	BBitmap* result = new BBitmap(BRect(0, 0, width, height),
		bitmap->ColorSpace(), false, false);

	// The scales are floats on every FPU: the volatile stores round the
	// quotients, which x87 would otherwise keep at extended precision
	// (14 to 20 columns would then take source column 7 for column 10).
	// The products below are exact in double.
	volatile float horizontalQuotient = (bounds.right - bounds.left + 1)
		/ (float)(width + 1);
	volatile float verticalQuotient = (bounds.bottom - bounds.top + 1)
		/ (float)(height + 1);
	double horizontalScale = horizontalQuotient;
	double verticalScale = verticalQuotient;

	int32 sourceColumns = (int32)ceil(bounds.right - bounds.left) + 1;
	int32 sourceRows = (int32)ceil(bounds.bottom - bounds.top) + 1;
	uint8 pixelSize = (uint8)(bitmap->BytesPerRow() / sourceColumns);

	int32 sourceStride = bitmap->BytesPerRow();
	int32 destinationStride = result->BytesPerRow();
	uint8* destination = (uint8*)result->Bits();
	const uint8* source = (const uint8*)bitmap->Bits();

	if (height < 0)
		return result;

	// Without pixel memory there is nothing to fill, and a bitmap of less
	// than a byte a pixel cannot be copied a whole pixel at a time: such
	// results go back as created.
	if (result->InitCheck() != B_OK || destination == NULL || source == NULL
		|| pixelSize == 0)
		return result;

	// Columns that fit in a destination row even where the pixel size
	// comes out larger than a pixel is (narrow sources with spare bytes).
	int32 lastColumn = min_c(width, destinationStride / pixelSize - 1);

	for (int32 y = 0; y <= height; y++) {
		int32 sourceRow = (int32)(y * verticalScale);
		if (sourceRow >= sourceRows)
			sourceRow = sourceRows - 1;
		const uint8* sourceLine = source + (size_t)sourceRow * sourceStride;
		for (int32 x = 0; x <= lastColumn; x++) {
			int32 sourceColumn = (int32)(x * horizontalScale);
			if (sourceColumn >= sourceColumns)
				sourceColumn = sourceColumns - 1;
			memcpy(destination + (size_t)x * pixelSize,
				sourceLine + (size_t)sourceColumn * pixelSize, pixelSize);
		}
		destination += destinationStride;
	}

	return result;
}
