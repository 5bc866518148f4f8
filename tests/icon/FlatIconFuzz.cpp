// Any bytes given to the flat reader: no crash, no read past the end.
// What reads also exports, and the export reads again.

#include "icon/FlatFormat.h"
#include "icon/Icon.h"

#include <cstdlib>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	icon::Icon icon;
	if (icon::ReadFlatIcon(data, size, &icon) != B_OK)
		return 0;
	std::vector<uint8> written;
	if (icon::WriteFlatIcon(icon, &written) != B_OK)
		abort();
	icon::Icon again;
	if (icon::ReadFlatIcon(written.data(), written.size(), &again) != B_OK)
		abort();
	return 0;
}
