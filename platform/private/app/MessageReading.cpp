// The steps every reader of a flattened message shares.

#include "app/MessageFormats.h"

#include <string.h>

#include <memory>
#include <string>
#include <vector>


namespace BPrivate {

// Names must be unique and free of NUL bytes, or lookups would miss a field
// that still flattens and counts. Few names are compared pairwise; many
// are sorted, so that a hostile count cannot make this quadratic.
bool
names_are_unique(NameRef* names, size_t count)
{
	for (size_t i = 0; i < count; i++) {
		if (memchr(names[i].name, '\0', names[i].length) != NULL)
			return false;
	}
	const size_t kPairwiseLimit = 16;
	if (count <= kPairwiseLimit) {
		for (size_t i = 1; i < count; i++) {
			for (size_t j = 0; j < i; j++) {
				if (names[i] == names[j])
					return false;
			}
		}
		return true;
	}
	std::sort(names, names + count);
	return std::adjacent_find(names, names + count) == names + count;
}


// The fields of an older format, chained in their order.
status_t
link_fields(BMessagePrivateData& data)
{
	std::vector<NameRef> names;
	names.reserve(data.fields.size());
	for (const Field& field : data.fields)
		names.push_back(NameRef{field.name.data(), field.name.size()});
	if (!names_are_unique(names.data(), names.size()))
		return B_BAD_DATA;

	relink_fields(data);
	return B_OK;
}


// Linear, where appending one by one walks each chain.
void
relink_fields(BMessagePrivateData& data)
{
	int32 last[kMessageHashTableSize];
	for (int32 i = 0; i < kMessageHashTableSize; i++)
		last[i] = data.hashTable[i] = -1;
	for (size_t i = 0; i < data.fields.size(); i++) {
		Field& field = data.fields[i];
		uint32 bucket = hash_name(field.name.c_str()) % kMessageHashTableSize;
		field.next = -1;
		if (last[bucket] < 0)
			data.hashTable[bucket] = (int32)i;
		else
			data.fields[(size_t)last[bucket]].next = (int32)i;
		last[bucket] = (int32)i;
	}
}


// Nested messages are kept flattened but checked when the tree is read, so
// that a damaged child fails the whole message, not a later lookup.
// Checking stores nothing, and a nested message found later is not checked
// again below its own level, so a tree is checked once however deep.
status_t
check_item(type_code type, const uint8* bytes, size_t size, Pass pass,
	int32 depth)
{
	if (type != B_MESSAGE_TYPE || pass == kKeepChecked)
		return B_OK;
	BMessagePrivateData nested;
	uint32 what;
	return unflatten_any(nested, what, bytes, size, true, depth + 1,
		kCheckOnly);
}


status_t
take_item(Field& field, const uint8* bytes, size_t size, Pass pass,
	int32 depth)
{
	status_t status = check_item(field.type, bytes, size, pass, depth);
	if (status != B_OK)
		return status;
	if (pass != kCheckOnly)
		field.Append(bytes, size);
	return B_OK;
}


status_t
unflatten_any(BMessagePrivateData& data, uint32& what, const uint8* buffer,
	size_t size, bool exactSize, int32 depth, Pass pass)
{
	if (depth > kMaxNesting)
		return B_BAD_DATA;
	if (size < 4)
		return B_BAD_DATA;

	switch (read32(buffer)) {
		case kNativeMagic:
			return unflatten_native(data, what, buffer, size, exactSize,
				depth, pass);
		case kR5Magic:
			return unflatten_r5(data, what, buffer, size, exactSize, depth,
				pass);
		case kDanoMagic:
			return unflatten_dano(data, what, buffer, size, exactSize, depth,
				pass);
		default:
			return B_BAD_VALUE;
	}
}


status_t
stated_flat_size(const uint8* buffer, uint64* size)
{
	switch (read32(buffer)) {
		case kNativeMagic:
			*size = kHeaderSize + (uint64)read32(buffer + 40)
				* kFieldHeaderSize + read32(buffer + 36);
			return B_OK;
		case kR5Magic:
			*size = read32(buffer + 8);
			return B_OK;
		case kDanoMagic:
			*size = read32(buffer + 4);
			return B_OK;
		default:
			return B_BAD_VALUE;
	}
}

} // namespace BPrivate
