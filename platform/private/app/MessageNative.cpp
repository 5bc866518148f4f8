// The platform's native layout: a 68-byte header with the name hash
// table, a 24-byte header per field, then names and items.

#include "app/MessageFormats.h"

#include <string.h>

#include <memory>
#include <set>
#include <string>
#include <vector>


namespace BPrivate {

// Lookups walk the chains from the table, as the platform's do. A chain
// that loops is damage (a lookup for a missing name would never end);
// anything else only makes some fields unreachable, which the platform
// accepts. clean: every field sits once on its own bucket's chain, under
// a name of its own.
status_t
check_chains(const int32* hashTable, NameRef* names, const int32* nexts,
	bool* reached, size_t count, bool& clean)
{
	clean = true;
	std::fill(reached, reached + count, false);
	for (int32 bucket = 0; bucket < kMessageHashTableSize; bucket++) {
		size_t steps = 0;
		for (int32 index = hashTable[bucket]; index >= 0;
				index = nexts[(size_t)index]) {
			if (++steps > count)
				return B_BAD_DATA;
			const NameRef& ref = names[(size_t)index];
			if (reached[(size_t)index]
				|| hash_name(ref.name, ref.length) % kMessageHashTableSize
					!= (uint32)bucket)
				clean = false;
			reached[(size_t)index] = true;
		}
	}
	if (clean && std::find(reached, reached + count, false) != reached + count)
		clean = false;
	if (clean && !names_are_unique(names, count))
		clean = false;
	return B_OK;
}


// Keeps the fields a lookup by their name finds, as the platform's lookups
// do: the first of that name on its bucket's chain. The others do not exist
// there; they go, and the rest are chained afresh.
void
drop_unreachable(BMessagePrivateData& data, const int32* hashTable)
{
	std::vector<Field>& fields = data.fields;
	std::vector<bool> found(fields.size(), false);
	for (int32 bucket = 0; bucket < kMessageHashTableSize; bucket++) {
		std::set<std::string> seen;
		size_t steps = 0;
		for (int32 index = hashTable[bucket];
				index >= 0 && steps++ < fields.size();
				index = fields[(size_t)index].next) {
			const std::string& name = fields[(size_t)index].name;
			if (name.find('\0') == std::string::npos
				&& hash_name(name.data(), name.size())
					% kMessageHashTableSize == (uint32)bucket
				&& seen.insert(name).second)
				found[(size_t)index] = true;
		}
	}
	size_t kept = 0;
	for (size_t i = 0; i < fields.size(); i++) {
		if (found[i]) {
			if (kept != i)
				fields[kept] = std::move(fields[i]);
			kept++;
		}
	}
	fields.erase(fields.begin() + kept, fields.end());
	relink_fields(data);
}


status_t
unflatten_native(BMessagePrivateData& data, uint32& what,
	const uint8* buffer, size_t size, bool exactSize, int32 depth,
	Pass pass)
{
	if (size < kHeaderSize)
		return B_BAD_DATA;

	uint32 flags = read32(buffer + 8);
	if ((flags & kMessageFlagValid) == 0)
		return B_BAD_VALUE;

	uint32 dataSize = read32(buffer + 36);
	uint32 fieldCount = read32(buffer + 40);
	if (read32(buffer + 44) != (uint32)kMessageHashTableSize)
		return B_BAD_DATA;

	// Checked before anything is allocated for the fields.
	uint64 total = kHeaderSize + (uint64)fieldCount * kFieldHeaderSize
		+ dataSize;
	if (total > size || (exactSize && total != size))
		return B_BAD_DATA;

	int32 hashTable[kMessageHashTableSize];
	for (int32 i = 0; i < kMessageHashTableSize; i++) {
		int32 index = (int32)read32(buffer + 48 + 4 * i);
		if (index < -1 || (int64)index >= (int64)fieldCount)
			return B_BAD_VALUE;
		hashTable[i] = index;
	}

	// Names and chains are checked on these, so a pass that keeps nothing
	// builds no field. A message checked with its tree had them checked
	// then.
	bool checkNames = pass != kKeepChecked;
	const uint32 kLocalFields = 32;
	NameRef localNames[kLocalFields];
	int32 localNexts[kLocalFields];
	bool localReached[kLocalFields];
	std::vector<NameRef> heapNames;
	std::vector<int32> heapNexts;
	std::unique_ptr<bool[]> heapReached;
	NameRef* names = localNames;
	int32* nexts = localNexts;
	bool* reached = localReached;
	if (checkNames && fieldCount > kLocalFields) {
		heapNames.resize(fieldCount);
		heapNexts.resize(fieldCount);
		heapReached.reset(new bool[fieldCount]);
		names = heapNames.data();
		nexts = heapNexts.data();
		reached = heapReached.get();
	}
	bool keep = pass != kCheckOnly;
	if (keep)
		data.fields.reserve(fieldCount);
	// Stands in for the field when nothing is kept.
	Field scratch(std::string(), 0, false, -1);

	const uint8* dataArea = buffer + kHeaderSize
		+ (size_t)fieldCount * kFieldHeaderSize;
	for (uint32 i = 0; i < fieldCount; i++) {
		const uint8* header = buffer + kHeaderSize + i * kFieldHeaderSize;
		uint16 fieldFlags = read16(header);
		uint16 nameLength = read16(header + 2);
		type_code type = read32(header + 4);
		uint32 count = read32(header + 8);
		uint32 fieldSize = read32(header + 12);
		uint32 offset = read32(header + 16);
		int32 next = (int32)read32(header + 20);

		if (next < -1 || (int64)next >= (int64)fieldCount)
			return B_BAD_VALUE;
		if ((uint64)offset + nameLength + fieldSize > dataSize)
			return B_BAD_VALUE;
		const uint8* name = dataArea + offset;
		if (nameLength == 0 || name[nameLength - 1] != '\0')
			return B_BAD_DATA;
		if (count == 0)
			return B_BAD_DATA;
		if (checkNames) {
			names[i] = NameRef{(const char*)name, nameLength - 1u};
			nexts[i] = next;
		}

		bool fixedSize = (fieldFlags & kFieldFlagFixedSize) != 0;
		Field* field = &scratch;
		if (keep) {
			field = &data.fields.emplace_back(
				std::string((const char*)name, nameLength - 1u), type,
				fixedSize, next);
		} else {
			scratch.type = type;
			scratch.fixedSize = fixedSize;
		}
		Reader items(name + nameLength, fieldSize);
		if (fixedSize) {
			if (fieldSize % count != 0 || fieldSize / count == 0)
				return B_BAD_DATA;
			// Only nested messages have anything to check item by item;
			// the rest is kept in one piece.
			size_t itemSize = fieldSize / count;
			for (uint32 j = 0; type == B_MESSAGE_TYPE && j < count; j++) {
				const uint8* bytes = NULL;
				items.ReadBytes(itemSize, bytes);
				status_t status = check_item(type, bytes, itemSize, pass,
					depth);
				if (status != B_OK)
					return status;
			}
			if (keep) {
				field->bytes.assign((const char*)name + nameLength,
					fieldSize);
				field->count = count;
			}
		} else {
			// Each item takes at least its length word.
			if (count > fieldSize / 4)
				return B_BAD_DATA;
			if (keep)
				field->Reserve(count, fieldSize);
			for (uint32 j = 0; j < count; j++) {
				uint32 itemSize;
				const uint8* bytes = NULL;
				if (!items.Read32(itemSize)
					|| !items.ReadBytes(itemSize, bytes))
					return B_BAD_DATA;
				status_t status = take_item(*field, bytes, itemSize, pass,
					depth);
				if (status != B_OK)
					return status;
			}
			if (items.Remaining() != 0)
				return B_BAD_DATA;
		}
	}

	bool clean = true;
	if (checkNames) {
		status_t status = check_chains(hashTable, names, nexts, reached,
			fieldCount, clean);
		if (status != B_OK)
			return status;
	} else if (keep) {
		// checked before, with its tree: only whether it is clean
		std::vector<NameRef> keptNames;
		std::vector<int32> keptNexts;
		for (const Field& field : data.fields) {
			keptNames.push_back(NameRef{field.name.data(), field.name.size()});
			keptNexts.push_back(field.next);
		}
		std::unique_ptr<bool[]> keptReached(new bool[fieldCount + 1]);
		status_t status = check_chains(hashTable, keptNames.data(),
			keptNexts.data(), keptReached.get(), fieldCount, clean);
		if (status != B_OK)
			return status;
	}

	memcpy(data.hashTable, hashTable, sizeof(hashTable));
	if (keep && !clean)
		drop_unreachable(data, hashTable);
	what = read32(buffer + 4);
	return B_OK;
}


size_t
native_flattened_size(const BMessagePrivateData& data)
{
	size_t size = kHeaderSize;
	for (const Field& field : data.fields)
		size += kFieldHeaderSize + field.name.size() + 1 + field.DataSize();
	return size;
}


void
flatten_native(const BMessagePrivateData& data, uint32 what, uint8* buffer)
{
	const std::vector<Field>& fields = data.fields;
	size_t dataSize = native_flattened_size(data) - kHeaderSize
		- fields.size() * kFieldHeaderSize;

	uint8* out = buffer;
	write32(out, kNativeMagic);
	write32(out, what);
	write32(out, kMessageFlagValid);
	for (int32 i = 0; i < 6; i++)
		write32(out, (uint32)-1);
	write32(out, (uint32)dataSize);
	write32(out, (uint32)fields.size());
	write32(out, (uint32)kMessageHashTableSize);
	for (int32 slot : data.hashTable)
		write32(out, (uint32)slot);

	uint32 offset = 0;
	for (const Field& field : fields) {
		uint32 nameLength = (uint32)field.name.size() + 1;
		uint32 fieldSize = (uint32)field.DataSize();
		write16(out, kFieldFlagValid
			| (field.fixedSize ? kFieldFlagFixedSize : 0));
		write16(out, (uint16)nameLength);
		write32(out, field.type);
		write32(out, field.count);
		write32(out, fieldSize);
		write32(out, offset);
		write32(out, (uint32)field.next);
		offset += nameLength + fieldSize;
	}

	for (const Field& field : fields) {
		memcpy(out, field.name.c_str(), field.name.size() + 1);
		out += field.name.size() + 1;
		if (field.fixedSize) {
			memcpy(out, field.bytes.data(), field.bytes.size());
			out += field.bytes.size();
			continue;
		}
		for (size_t i = 0; i < field.Count(); i++) {
			Item item = field.ItemAt(i);
			write32(out, (uint32)item.size);
			memcpy(out, item.data, item.size);
			out += item.size;
		}
	}
}

} // namespace BPrivate
