#ifndef _MESSAGE_FORMATS_H
#define _MESSAGE_FORMATS_H

// What the readers and the writer of the three flattened layouts share:
// byte access, a bounded cursor, and the steps every reader takes.
//
// The flattened layouts are little-endian. Values are assembled byte by
// byte so the code does not depend on the host's order or alignment.

#include "app/MessagePrivate.h"

#include <SupportDefs.h>

#include <algorithm>


namespace BPrivate {

const uint32 kNativeMagic = '1FMH';
const uint32 kR5Magic = 'FOB1';
const uint32 kDanoMagic = 'FOB2';

// The native layout's header, field header and flags.
const size_t kHeaderSize = 68;
const size_t kFieldHeaderSize = 24;
const uint32 kMessageFlagValid = 0x0001;
const uint16 kFieldFlagValid = 0x0001;
const uint16 kFieldFlagFixedSize = 0x0002;

// Deeper nesting than this is taken as damage, not as data.
const int32 kMaxNesting = 64;


inline uint32
read32(const uint8* p)
{
	return (uint32)p[0] | (uint32)p[1] << 8 | (uint32)p[2] << 16
		| (uint32)p[3] << 24;
}


inline uint16
read16(const uint8* p)
{
	return (uint16)(p[0] | p[1] << 8);
}


inline void
write32(uint8*& p, uint32 value)
{
	p[0] = (uint8)value;
	p[1] = (uint8)(value >> 8);
	p[2] = (uint8)(value >> 16);
	p[3] = (uint8)(value >> 24);
	p += 4;
}


inline void
write16(uint8*& p, uint16 value)
{
	p[0] = (uint8)value;
	p[1] = (uint8)(value >> 8);
	p += 2;
}


// A cursor over a bounded byte range. Every read checks what is left, so a
// lying size or count runs into the end instead of past it.
class Reader {
public:
	Reader(const uint8* data, size_t size)
		:
		fData(data),
		fSize(size),
		fPosition(0)
	{
	}

	size_t Remaining() const { return fSize - fPosition; }
	size_t Position() const { return fPosition; }

	bool Read8(uint8& value)
	{
		if (Remaining() < 1)
			return false;
		value = fData[fPosition++];
		return true;
	}

	bool Read32(uint32& value)
	{
		if (Remaining() < 4)
			return false;
		value = read32(fData + fPosition);
		fPosition += 4;
		return true;
	}

	bool ReadBytes(size_t count, const uint8*& bytes)
	{
		if (Remaining() < count)
			return false;
		bytes = fData + fPosition;
		fPosition += count;
		return true;
	}

private:
	const uint8*			fData;
	size_t					fSize;
	size_t					fPosition;
};


// How much of a message a read keeps, and what it may take as checked.
enum Pass {
	// Checks the whole tree and stores nothing.
	kCheckOnly,
	// Keeps this level's fields and checks every nested message in full.
	kKeepAndCheck,
	// Keeps this level's fields; its nested messages were checked with the
	// tree they came from, so only this level's bounds are checked.
	kKeepChecked
};


// A name seen during a read, pointing into the flattened data.
struct NameRef {
	const char*				name;
	size_t					length;

	bool operator<(const NameRef& other) const
	{
		int order = memcmp(name, other.name, std::min(length, other.length));
		return order != 0 ? order < 0 : length < other.length;
	}

	bool operator==(const NameRef& other) const
	{
		return length == other.length
			&& memcmp(name, other.name, length) == 0;
	}
};


// Shared steps of the readers (MessageReading.cpp).

// Reads any of the three layouts into an empty data.
status_t unflatten_any(BMessagePrivateData& data, uint32& what,
	const uint8* buffer, size_t size, bool exactSize, int32 depth,
	Pass pass);
// The size a flattened message's header states; B_BAD_VALUE for an
// unknown layout.
status_t stated_flat_size(const uint8* buffer, uint64* size);
bool names_are_unique(NameRef* names, size_t count);
status_t link_fields(BMessagePrivateData& data);
// Chains the fields in their order, as adding them one by one would.
void relink_fields(BMessagePrivateData& data);
status_t check_item(type_code type, const uint8* bytes, size_t size,
	Pass pass, int32 depth);
status_t take_item(Field& field, const uint8* bytes, size_t size, Pass pass,
	int32 depth);

// The layouts (MessageNative.cpp, MessageR5.cpp, MessageDano.cpp).
status_t unflatten_native(BMessagePrivateData& data, uint32& what,
	const uint8* buffer, size_t size, bool exactSize, int32 depth,
	Pass pass);
size_t native_flattened_size(const BMessagePrivateData& data);
// Writes native_flattened_size() bytes.
void flatten_native(const BMessagePrivateData& data, uint32 what,
	uint8* buffer);
status_t unflatten_r5(BMessagePrivateData& data, uint32& what,
	const uint8* buffer, size_t size, bool exactSize, int32 depth,
	Pass pass);
status_t unflatten_dano(BMessagePrivateData& data, uint32& what,
	const uint8* buffer, size_t size, bool exactSize, int32 depth,
	Pass pass);

} // namespace BPrivate


#endif // _MESSAGE_FORMATS_H
