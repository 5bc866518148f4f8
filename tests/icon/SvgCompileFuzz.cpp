// Feeds arbitrary bytes to the SVG compiler: it must fail cleanly, never
// read out of bounds, and whatever it accepts must be a consistent model.

#include "icon/SvgCompiler.h"

#include <cmath>
#include <cstdlib>

// Input that the compiler rejects ends the run at once. In an accepted icon, style and path
// indices must lie inside their arrays, and gradient matrices, transformer widths and all three
// points of a vertex must be finite. A breach calls abort(), which the fuzzer records as a crash.
extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	icon::Icon result;
	icon::SvgError error;
	if (icon::CompileSvg((const char*)data, size, &result, &error) != B_OK)
		return 0;

	for (const icon::Shape& shape : result.shapes) {
		if (shape.styleIndex < 0
			|| (size_t)shape.styleIndex >= result.styles.size())
			abort();
		for (int32 index : shape.pathIndices) {
			if (index < 0 || (size_t)index >= result.paths.size())
				abort();
		}
	}
	// The matrix is tested whether or not the style has a gradient, so a solid style must carry
	// finite values there too.
	for (const icon::Style& style : result.styles) {
		const icon::Matrix& m = style.gradient.matrix;
		if (!std::isfinite(m.sx) || !std::isfinite(m.shy) || !std::isfinite(m.shx)
			|| !std::isfinite(m.sy) || !std::isfinite(m.tx)
			|| !std::isfinite(m.ty))
			abort();
	}
	for (const icon::Shape& shape : result.shapes) {
		for (const icon::Transformer& transformer : shape.transformers) {
			if (!std::isfinite(transformer.width))
				abort();
		}
	}
	for (const icon::Path& path : result.paths) {
		for (const icon::Vertex& vertex : path.vertices) {
			if (!std::isfinite(vertex.point.x) || !std::isfinite(vertex.point.y)
				|| !std::isfinite(vertex.in.x) || !std::isfinite(vertex.in.y)
				|| !std::isfinite(vertex.out.x) || !std::isfinite(vertex.out.y))
				abort();
		}
	}
	return 0;
}
