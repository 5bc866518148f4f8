// Any bytes given to the flat reader: no crash, no read past the end.
// What reads also exports, and the export reads again with the same styles
// and shapes (folding an affine transformer may add paths).

#include "icon/FlatFormat.h"
#include "icon/Icon.h"

#include <cstdlib>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	icon::Icon icon;
	if (icon::ReadFlatIcon(data, size, &icon) != B_OK)
		return 0;
	// Only an affine transformer that cannot be folded away, or paths
	// copied for one beyond the format's limit, may keep it from exporting.
	bool hasAffine = false;
	for (const icon::Shape& shape : icon.shapes) {
		for (const icon::Transformer& transformer : shape.transformers)
			hasAffine |= transformer.kind == icon::TRANSFORMER_AFFINE;
	}
	std::vector<uint8> written;
	if (icon::WriteFlatIcon(icon, &written) != B_OK) {
		if (!hasAffine)
			abort();
		return 0;
	}
	icon::Icon again;
	if (icon::ReadFlatIcon(written.data(), written.size(), &again) != B_OK
		|| again.styles.size() != icon.styles.size()
		|| again.paths.size() < icon.paths.size()
		|| again.shapes.size() != icon.shapes.size())
		abort();
	return 0;
}
