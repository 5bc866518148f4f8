#ifndef TOOLS_H
#define TOOLS_H

#include <String.h>

class BBitmap;

// The icon named iconName in the application's resources, rendered into a
// new B_RGBA32 bitmap of bounds (0, 0, size, size); NULL when there is none.
BBitmap* LoadBitmap(const BString& iconName, int size);

// The directory that holds the running application's executable.
BString GetAppPath();

#endif // TOOLS_H
