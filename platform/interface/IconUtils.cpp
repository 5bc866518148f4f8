#include <IconUtils.h>

#include <Bitmap.h>

#include <string.h>

#include "icon/FlatFormat.h"
#include "icon/Icon.h"
#include "icon/MessageFormat.h"
#include "icon/Renderer.h"


// The flat format is tried first: its magic is checked at once, while a
// document reader would first have to take the whole message apart. A
// bitmap is only cleared and drawn into once the data has been read, so
// rejected data leaves it as it was. A new one is still clear, and its
// pages are left for the renderer to touch; any other is cleared by the
// renderer row by row as it draws. An icon refused while drawing (its
// geometry past the renderer's budget) leaves it clear.
status_t
BIconUtils::GetVectorIcon(const uint8* buffer, size_t size, BBitmap* result)
{
	if (buffer == nullptr || size == 0 || result == nullptr)
		return B_BAD_VALUE;
	status_t status = result->InitCheck();
	if (status != B_OK)
		return status;
	color_space space = result->ColorSpace();
	if (space != B_RGBA32 && space != B_RGB32)
		return B_BAD_VALUE;

	icon::Icon vectorIcon;
	status = icon::ReadFlatIcon(buffer, size, &vectorIcon);
	if (status != B_OK) {
		vectorIcon = icon::Icon();
		status = icon::ReadMessageIcon(buffer, size, &vectorIcon);
		if (status != B_OK)
			return status;
	}

	BRect bounds = result->Bounds();
	bool clear = result->fUntouched;
	uint8* bits = (uint8*)result->Bits();
	icon::Renderer renderer(bits, bounds.IntegerWidth() + 1,
		bounds.IntegerHeight() + 1, result->BytesPerRow(), space == B_RGBA32);
	if (renderer.InitCheck() != B_OK) {
		if (!clear)
			memset(bits, 0, result->BitsLength());
		return renderer.InitCheck();
	}
	renderer.SetClearFirst(!clear);
	status = renderer.Render(vectorIcon);
	if (status != B_OK)
		memset(bits, 0, result->BitsLength());
	return status;
}
