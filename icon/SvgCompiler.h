#ifndef ICON_SVG_COMPILER_H
#define ICON_SVG_COMPILER_H

// Compiles a drawing in a subset of SVG into the icon model, so that the
// drawing's composition stays under the artist's control:
//
//  - Every element with a painted fill becomes one shape. Its geometry becomes
//    one model path per subpath: a `path` element with k subpaths (k "M"
//    commands) gives one shape with k paths; rect, circle, ellipse, polygon
//    and polyline give one path each.
//  - Every painted stroke becomes one more shape, right after the fill shape
//    (SVG's paint order), with its own copy of the geometry and a stroke
//    transformer carrying the width, cap, join and miter limit.
//  - Styles are shared between shapes when they are identical (same colour,
//    or same gradient with the same matrix and stops); their order is the
//    order of first use.
//  - Shapes carry no transformation: element transforms and the viewBox
//    mapping are baked into the path coordinates and gradient matrices.
//
// Anything the model cannot express exactly is an error, never a silent
// approximation: radial focus points, reflect/repeat spreads, filters, masks,
// clip paths, text, images, use, patterns, dashes, units other than px,
// even-odd fills and strokes under a transform whose scale differs by more
// than 1% between directions (uniform scales and rotations are exact).
//
// SVG's "miter" join, which turns into a bevel past the miter limit, becomes
// the model's "miter, revert"; SVG 2's "miter-clip" is the model's "miter".
// Group opacity is folded into the colours' alpha, as are fill-opacity and
// stroke-opacity. Gradients interpolate linearly, like SVG's.

#include "icon/Icon.h"

#include <string>

namespace icon {

struct SvgError {
	int32		line = 0;		// 1-based line of the offending element, 0 if none
	std::string	message;
};

// Compiles `size` bytes of SVG text. On failure returns B_BAD_DATA (or
// B_NO_MEMORY), leaves `icon` untouched and fills `error`, if given.
status_t CompileSvg(const char* text, size_t size, Icon* icon,
	SvgError* error = nullptr);

} // namespace icon

#endif // ICON_SVG_COMPILER_H
