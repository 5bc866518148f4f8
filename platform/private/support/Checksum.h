#ifndef _CHECKSUM_H
#define _CHECKSUM_H

#include <stddef.h>

#include <SupportDefs.h>

namespace BPrivate {

// The checksum of the older flattened messages and of the resource info
// table: the bytes summed as big-endian 32-bit words, a short tail as one
// shorter big-endian number.
inline uint32
big_endian_checksum(const uint8* bytes, size_t length)
{
	uint32 sum = 0;
	size_t i = 0;
	for (; i + 4 <= length; i += 4) {
		sum += (uint32)bytes[i] << 24 | (uint32)bytes[i + 1] << 16
			| (uint32)bytes[i + 2] << 8 | bytes[i + 3];
	}
	uint32 tail = 0;
	for (; i < length; i++)
		tail = tail << 8 | bytes[i];
	return sum + tail;
}

}	// namespace BPrivate

#endif // _CHECKSUM_H
