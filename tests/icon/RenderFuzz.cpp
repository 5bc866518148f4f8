// Whatever bytes arrive, GetVectorIcon either refuses them or draws within
// the bitmap. The bitmap's size follows from the input's length so the
// seed files stay valid icons; one more render at 64 px puts the icon's
// drawing work under the run's time limit.

#include <Bitmap.h>
#include <IconUtils.h>

#include <stddef.h>
#include <stdint.h>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	int32 side = 1 + (int32)(size % 40);
	BBitmap rgba(BRect(0, 0, side - 1, side - 1), B_RGBA32);
	BIconUtils::GetVectorIcon(data, size, &rgba);
	BBitmap rgb(BRect(0, 0, side + 2, side / 2), B_RGB32);
	BIconUtils::GetVectorIcon(data, size, &rgb);
	BBitmap icon(BRect(0, 0, 63, 63), B_RGBA32);
	BIconUtils::GetVectorIcon(data, size, &icon);
	return 0;
}
