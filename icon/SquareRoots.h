#ifndef ICON_SQUARE_ROOTS_H
#define ICON_SQUARE_ROOTS_H

#include <SupportDefs.h>

namespace icon {

// floor(sqrt(q)) for q < 65536, so a circular gradient's index needs no
// square root: floor(4 * sqrt(d)) = floor(sqrt(floor(16 * d))).
const uint8* SquareRoots();

} // namespace icon

#endif // ICON_SQUARE_ROOTS_H
