#ifndef _ICON_UTILS_H
#define _ICON_UTILS_H

#include <SupportDefs.h>

class BBitmap;

class BIconUtils {
								BIconUtils();
								~BIconUtils();
public:
	// Renders vector icon data (the flat format, or the icon editor's
	// document) over the whole bounds of a B_RGBA32 or B_RGB32 bitmap.
	static	status_t			GetVectorIcon(const uint8* buffer, size_t size,
									BBitmap* result);
};

#endif // _ICON_UTILS_H
