#ifndef ICON_SVG_WRITER_H
#define ICON_SVG_WRITER_H

// Writes an icon as an SVG document on a 64 by 64 viewBox, to look at any
// icon in a browser. Shapes become path elements in paint order; a shape
// with a stroke transformer becomes a stroked path. Linear and circular
// gradients and linear or smooth interpolation are kept exactly; what SVG
// cannot say (diamond, conic, xy and sqrt-xy gradients, contours,
// perspective, shapes hidden at the 64-pixel scale) is drawn as closely as
// SVG allows and named in `warnings`, one line each, and in a comment at
// the top of the document.

#include "icon/Icon.h"

#include <string>
#include <vector>

namespace icon {

status_t WriteSvg(const Icon& icon, std::string* out,
	std::vector<std::string>* warnings = nullptr);

} // namespace icon

#endif // ICON_SVG_WRITER_H
