// Any bytes given to the document reader: no crash, no read past the end.
// What reads also writes, and the written document reads back to the same
// bytes.

#include "icon/Icon.h"
#include "icon/MessageFormat.h"

#include <cstdlib>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	icon::Icon icon;
	if (icon::ReadMessageIcon(data, size, &icon) != B_OK)
		return 0;
	std::vector<uint8> written;
	if (icon::WriteMessageIcon(icon, &written) != B_OK)
		abort();
	icon::Icon again;
	if (icon::ReadMessageIcon(written.data(), written.size(), &again) != B_OK)
		abort();
	// From then on nothing changes.
	std::vector<uint8> rewritten;
	if (icon::WriteMessageIcon(again, &rewritten) != B_OK
		|| rewritten != written)
		abort();
	return 0;
}
