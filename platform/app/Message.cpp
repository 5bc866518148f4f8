#include "Message.h"

#include <String.h>

#include <string.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>


// The flattened layouts are little-endian. Values are assembled byte by
// byte so the code does not depend on the host's order or alignment.

namespace {

const uint32 kNativeMagic = '1FMH';
const uint32 kR5Magic = 'FOB1';
const uint32 kDanoMagic = 'FOB2';

const size_t kHeaderSize = 68;
const size_t kFieldHeaderSize = 24;
const int32 kHashTableSize = 5;

const uint32 kMessageFlagValid = 0x0001;
const uint16 kFieldFlagValid = 0x0001;
const uint16 kFieldFlagFixedSize = 0x0002;

// Deeper nesting than this is taken as damage, not as data.
const int32 kMaxNesting = 64;


struct Item {
	const char*				data;
	size_t					size;

	bool operator==(const Item& other) const
	{
		return size == other.size && memcmp(data, other.data, size) == 0;
	}
};


// The items of a field lie back to back in one buffer, as they do when
// flattened, so reading a field copies it in one piece instead of
// allocating per item. Fixed-size items all have the same size; the end of
// each variable-size item but the last is kept (the last ends the buffer),
// so a single item needs no table.
struct Field {
	std::string				name;
	type_code				type;
	bool					fixedSize;
	int32					next;
	// Nested messages in the items were checked down to their leaves when
	// read; added or replaced data clears it.
	bool					checked;
	uint32					count;
	std::string				bytes;
	std::vector<uint32>		ends;

	Field(std::string name, type_code type, bool fixedSize, int32 next)
		:
		name(std::move(name)),
		type(type),
		fixedSize(fixedSize),
		next(next),
		checked(true),
		count(0)
	{
	}

	size_t Count() const { return count; }

	size_t FixedItemSize() const
	{
		return count == 0 ? 0 : bytes.size() / count;
	}

	size_t ItemStart(size_t index) const
	{
		if (fixedSize)
			return index * FixedItemSize();
		return index == 0 ? 0 : ends[index - 1];
	}

	size_t ItemEnd(size_t index) const
	{
		if (fixedSize)
			return (index + 1) * FixedItemSize();
		return index + 1 == count ? bytes.size() : ends[index];
	}

	Item ItemAt(size_t index) const
	{
		size_t start = ItemStart(index);
		return Item{bytes.data() + start, ItemEnd(index) - start};
	}

	void Reserve(size_t itemCount, size_t byteCount)
	{
		bytes.reserve(byteCount);
		if (!fixedSize && itemCount > 1)
			ends.reserve(itemCount - 1);
	}

	void Append(const void* data, size_t size)
	{
		if (!fixedSize && count > 0)
			ends.push_back((uint32)bytes.size());
		bytes.append((const char*)data, size);
		count++;
	}

	void Erase(size_t index)
	{
		Item item = ItemAt(index);
		bytes.erase(ItemStart(index), item.size);
		if (!fixedSize && count > 1) {
			if (index + 1 == count)
				ends.pop_back();
			else {
				ends.erase(ends.begin() + index);
				for (size_t i = index; i < ends.size(); i++)
					ends[i] -= (uint32)item.size;
			}
		}
		count--;
	}

	// A fixed-size item keeps its size; the caller checks it.
	void Replace(size_t index, const void* data, size_t size)
	{
		Item item = ItemAt(index);
		bytes.replace(ItemStart(index), item.size, (const char*)data, size);
		if (!fixedSize) {
			for (size_t i = index; i < ends.size(); i++)
				ends[i] = (uint32)(ends[i] - item.size + size);
		}
	}

	size_t DataSize() const
	{
		return bytes.size() + (fixedSize ? 0 : 4 * (size_t)count);
	}
};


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


uint32
hash_name(const char* name, size_t length)
{
	uint32 hash = 0;
	for (size_t i = 0; i < length; i++) {
		hash = (hash << 7) ^ (hash >> 24);
		// The platform's char is signed: bytes >= 0x80 are sign-extended.
		hash ^= (uint32)(int32)(signed char)name[i];
	}
	hash ^= hash << 12;
	return hash;
}


// Hashes a C string and measures it in one pass.
inline uint32
hash_name(const char* name, size_t* length)
{
	uint32 hash = 0;
	const char* end = name;
	for (; *end != '\0'; end++) {
		hash = (hash << 7) ^ (hash >> 24);
		hash ^= (uint32)(int32)(signed char)*end;
	}
	hash ^= hash << 12;
	*length = (size_t)(end - name);
	return hash;
}


inline uint32
hash_name(const char* name)
{
	size_t length;
	return hash_name(name, &length);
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

} // namespace


struct BMessagePrivateData {
	std::vector<Field>		fields;
	int32					hashTable[kHashTableSize];

	BMessagePrivateData()
	{
		for (int32 i = 0; i < kHashTableSize; i++)
			hashTable[i] = -1;
	}

	int32 IndexOf(const char* name) const
	{
		size_t length;
		int32 index = hashTable[hash_name(name, &length) % kHashTableSize];
		while (index >= 0) {
			const Field& field = fields[(size_t)index];
			if (field.name.size() == length
				&& memcmp(field.name.data(), name, length) == 0)
				return index;
			index = field.next;
		}
		return -1;
	}

	// Appends a field at the end of its bucket's chain, as the platform does.
	Field& AppendField(const std::string& name, type_code type,
		bool fixedSize)
	{
		int32 index = (int32)fields.size();
		fields.push_back(Field(name, type, fixedSize, -1));
		int32* slot = &hashTable[hash_name(name.c_str()) % kHashTableSize];
		while (*slot >= 0)
			slot = &fields[(size_t)*slot].next;
		*slot = index;
		return fields.back();
	}

	void RemoveField(int32 index)
	{
		int32 next = fields[(size_t)index].next;
		for (int32& slot : hashTable) {
			if (slot == index)
				slot = next;
		}
		for (Field& field : fields) {
			if (field.next == index)
				field.next = next;
		}
		fields.erase(fields.begin() + index);
		for (int32& slot : hashTable) {
			if (slot > index)
				slot--;
		}
		for (Field& field : fields) {
			if (field.next > index)
				field.next--;
		}
	}
};


namespace {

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


status_t unflatten_any(BMessagePrivateData& data, uint32& what,
	const uint8* buffer, size_t size, bool exactSize, int32 depth,
	Pass pass);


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


// Chains the fields of an older format in their order, as adding them one
// by one would. Linear, where appending one by one walks each chain.
status_t
link_fields(BMessagePrivateData& data)
{
	std::vector<NameRef> names;
	names.reserve(data.fields.size());
	for (const Field& field : data.fields)
		names.push_back(NameRef{field.name.data(), field.name.size()});
	if (!names_are_unique(names.data(), names.size()))
		return B_BAD_DATA;

	int32 last[kHashTableSize];
	for (int32 i = 0; i < kHashTableSize; i++)
		last[i] = data.hashTable[i] = -1;
	for (size_t i = 0; i < data.fields.size(); i++) {
		Field& field = data.fields[i];
		uint32 bucket = hash_name(field.name.c_str()) % kHashTableSize;
		field.next = -1;
		if (last[bucket] < 0)
			data.hashTable[bucket] = (int32)i;
		else
			data.fields[(size_t)last[bucket]].next = (int32)i;
		last[bucket] = (int32)i;
	}
	return B_OK;
}


// Nested messages are kept flattened but checked when the tree is read, so
// that a damaged child fails the whole message, not a later lookup.
// Checking stores nothing, and a nested message found later is not checked
// again below its own level, so a tree is checked once however deep.
inline status_t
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


// Every lookup walks the chains: they must reach each field exactly once
// and in its name's bucket, or a lookup could loop or miss it.
status_t
check_chains(const int32* hashTable, NameRef* names, const int32* nexts,
	bool* reached, size_t count)
{
	std::fill(reached, reached + count, false);
	for (int32 bucket = 0; bucket < kHashTableSize; bucket++) {
		for (int32 index = hashTable[bucket]; index >= 0;
				index = nexts[(size_t)index]) {
			const NameRef& ref = names[(size_t)index];
			if (reached[(size_t)index]
				|| hash_name(ref.name, ref.length) % kHashTableSize
					!= (uint32)bucket)
				return B_BAD_DATA;
			reached[(size_t)index] = true;
		}
	}
	if (std::find(reached, reached + count, false) != reached + count)
		return B_BAD_DATA;
	if (!names_are_unique(names, count))
		return B_BAD_DATA;

	return B_OK;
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
	if (read32(buffer + 44) != (uint32)kHashTableSize)
		return B_BAD_DATA;

	// Checked before anything is allocated for the fields.
	uint64 total = kHeaderSize + (uint64)fieldCount * kFieldHeaderSize
		+ dataSize;
	if (total > size || (exactSize && total != size))
		return B_BAD_DATA;

	int32 hashTable[kHashTableSize];
	for (int32 i = 0; i < kHashTableSize; i++) {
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

	if (checkNames) {
		status_t status = check_chains(hashTable, names, nexts, reached,
			fieldCount);
		if (status != B_OK)
			return status;
	}

	memcpy(data.hashTable, hashTable, sizeof(hashTable));
	what = read32(buffer + 4);
	return B_OK;
}


inline uint32
big_endian_sum(const uint8* bytes, size_t length)
{
	uint32 sum = 0;
	size_t i = 0;
	for (; i + 4 <= length; i += 4) {
		sum += (uint32)bytes[i] << 24 | (uint32)bytes[i + 1] << 16
			| (uint32)bytes[i + 2] << 8 | bytes[i + 3];
	}
	uint32 rest = 0;
	for (; i < length; i++)
		rest = rest << 8 | bytes[i];
	return sum + rest;
}


// The BeOS R5 layout: a short header, then self-describing fields ended by
// a zero byte.
status_t
unflatten_r5(BMessagePrivateData& data, uint32& what, const uint8* buffer,
	size_t size, bool exactSize, int32 depth, Pass pass)
{
	enum {
		kR5Valid = 0x01,
		kR5TargetFollows = 0x02,
		kR5ReplyFollows = 0x04,

		kR5FieldValid = 0x01,
		kR5FieldMini = 0x02,
		kR5FieldFixedSize = 0x04,
		kR5FieldSingleItem = 0x08
	};

	Reader header(buffer, size);
	uint32 magic, checksum, totalSize, messageWhat;
	uint8 flags;
	if (!header.Read32(magic) || !header.Read32(checksum)
		|| !header.Read32(totalSize))
		return B_BAD_DATA;
	if (totalSize > size || (exactSize && totalSize != size))
		return B_BAD_DATA;

	Reader reader(buffer, totalSize);
	const uint8* skipped = NULL;
	if (!reader.ReadBytes(12, skipped) || !reader.Read32(messageWhat)
		|| !reader.Read8(flags))
		return B_BAD_DATA;
	if ((flags & kR5Valid) == 0)
		return B_BAD_VALUE;
	if ((flags & kR5TargetFollows) != 0 && !reader.ReadBytes(4, skipped))
		return B_BAD_DATA;
	if ((flags & kR5ReplyFollows) != 0 && !reader.ReadBytes(16, skipped))
		return B_BAD_DATA;
	if (big_endian_sum(buffer + 8, reader.Position() - 8) != checksum)
		return B_BAD_DATA;

	while (true) {
		uint8 fieldFlags;
		if (!reader.Read8(fieldFlags))
			return B_BAD_DATA;
		if (fieldFlags == 0)
			break;
		if ((fieldFlags & kR5FieldValid) == 0)
			return B_BAD_DATA;

		bool mini = (fieldFlags & kR5FieldMini) != 0;
		type_code type;
		uint32 count = 1;
		uint32 fieldSize;
		uint8 small;
		if (!reader.Read32(type))
			return B_BAD_DATA;
		if ((fieldFlags & kR5FieldSingleItem) == 0) {
			if (mini) {
				if (!reader.Read8(small))
					return B_BAD_DATA;
				count = small;
			} else if (!reader.Read32(count))
				return B_BAD_DATA;
		}
		if (mini) {
			if (!reader.Read8(small))
				return B_BAD_DATA;
			fieldSize = small;
		} else if (!reader.Read32(fieldSize))
			return B_BAD_DATA;

		uint8 nameLength;
		const uint8* name = NULL;
		const uint8* bytes = NULL;
		if (!reader.Read8(nameLength) || !reader.ReadBytes(nameLength, name)
			|| !reader.ReadBytes(fieldSize, bytes))
			return B_BAD_DATA;
		if (count == 0 || (int32)count < 0 || (int32)fieldSize < 0)
			return B_BAD_DATA;

		Field field(std::string((const char*)name, nameLength), type,
			(fieldFlags & kR5FieldFixedSize) != 0, -1);
		if (field.fixedSize) {
			if (fieldSize % count != 0 || fieldSize / count == 0)
				return B_BAD_DATA;
			size_t itemSize = fieldSize / count;
			if (pass != kCheckOnly)
				field.Reserve(count, fieldSize);
			for (uint32 j = 0; j < count; j++) {
				status_t status = take_item(field, bytes + j * itemSize,
					itemSize, pass, depth);
				if (status != B_OK)
					return status;
			}
		} else {
			if (count > fieldSize / 4)
				return B_BAD_DATA;
			if (pass != kCheckOnly)
				field.Reserve(count, fieldSize);
			Reader items(bytes, fieldSize);
			for (uint32 j = 0; j < count; j++) {
				uint32 itemSize;
				const uint8* item = NULL;
				if (!items.Read32(itemSize) || (int32)itemSize < 0
					|| !items.ReadBytes(itemSize, item))
					return B_BAD_DATA;
				status_t status = take_item(field, item, itemSize, pass,
					depth);
				if (status != B_OK)
					return status;
				// Length word and bytes are padded to a multiple of 8.
				size_t padding = (8 - (4 + itemSize) % 8) % 8;
				items.ReadBytes(min_c(padding, items.Remaining()), item);
			}
			if (items.Remaining() != 0)
				return B_BAD_DATA;
		}

		data.fields.push_back(std::move(field));
	}

	// The zero byte ends the message exactly where its size says.
	if (reader.Remaining() != 0)
		return B_BAD_DATA;

	what = messageWhat;
	return link_fields(data);
}


// Types whose single items the Dano layout does not mark as fixed or
// variable: these are variable-size wherever the platform stores them.
bool
is_variable_size_type(type_code type)
{
	return type == B_STRING_TYPE || type == B_MESSAGE_TYPE
		|| type == B_REF_TYPE || type == B_NODE_REF_TYPE;
}


inline size_t
align8(size_t offset)
{
	return (offset + 7) & ~(size_t)7;
}


// Section tags of the Dano layout, as they read little-endian.
enum {
	kDanoOffsetTable = 'STof',	// "foTS": sizes of the parts that follow
	kDanoSingleItem = 'SGDa',	// "aDGS"
	kDanoFixedArray = 'FADa',	// "aDAF"
	kDanoVariableArray = 'VADa',	// "aDAV"
	kDanoIndex = 'DXIn',		// "nIXD": field offsets sorted by name
	kDanoEnd = 'DDEn'			// "nEDD"
};


// One field section, after its tag and size: type, a size word, the name
// (its length excludes the NUL that follows it) padded to 8 bytes from the
// section start, then the items.
status_t
read_dano_field(Reader& section, uint32 tag, BMessagePrivateData& data,
	int32 depth, Pass pass)
{
	uint32 type, sizeWord;
	uint8 nameLength;
	const uint8* name = NULL;
	const uint8* skipped = NULL;
	if (!section.Read32(type) || !section.Read32(sizeWord)
		|| !section.Read8(nameLength) || !section.ReadBytes(nameLength, name))
		return B_BAD_DATA;
	size_t padding = align8(section.Position() + 1) - section.Position();
	if (!section.ReadBytes(padding, skipped))
		return B_BAD_DATA;

	Field field(std::string((const char*)name, nameLength), type, true, -1);
	if (tag == kDanoSingleItem) {
		// The size word is the item's size.
		const uint8* bytes = NULL;
		if (!section.ReadBytes(sizeWord, bytes))
			return B_BAD_DATA;
		field.fixedSize = !is_variable_size_type(type);
		status_t status = take_item(field, bytes, sizeWord, pass,
			depth);
		if (status != B_OK)
			return status;
	} else if (tag == kDanoFixedArray) {
		// The size word is the item size; count and a zero word follow.
		uint32 count, zero;
		if (!section.Read32(count) || !section.Read32(zero))
			return B_BAD_DATA;
		if (count == 0 || sizeWord == 0
			|| (uint64)count * sizeWord != section.Remaining())
			return B_BAD_DATA;
		if (pass != kCheckOnly)
			field.Reserve(count, section.Remaining());
		for (uint32 i = 0; i < count; i++) {
			const uint8* bytes = NULL;
			section.ReadBytes(sizeWord, bytes);
			status_t status = take_item(field, bytes, sizeWord, pass,
				depth);
			if (status != B_OK)
				return status;
		}
	} else {
		// Count and the padded size of the item area, the items each
		// starting 8-aligned, then the end offset of every item.
		uint32 count, areaSize;
		const uint8* area = NULL;
		const uint8* ends = NULL;
		if (!section.Read32(count) || !section.Read32(areaSize)
			|| !section.ReadBytes(areaSize, area))
			return B_BAD_DATA;
		if (count == 0 || count != section.Remaining() / 4
			|| !section.ReadBytes((size_t)count * 4, ends))
			return B_BAD_DATA;
		field.fixedSize = false;
		if (pass != kCheckOnly)
			field.Reserve(count, areaSize);
		size_t start = 0;
		for (uint32 i = 0; i < count; i++) {
			uint32 end = read32(ends + 4 * i);
			if (end < start || end > areaSize)
				return B_BAD_DATA;
			status_t status = take_item(field, area + start, end - start,
				pass, depth);
			if (status != B_OK)
				return status;
			start = align8(end);
		}
	}
	if (section.Remaining() != 0)
		return B_BAD_DATA;

	data.fields.push_back(std::move(field));
	return B_OK;
}


// The Dano layout: a 16-byte header (magic, total size, what, a word that
// is zero in files), then 8-aligned tagged sections up to an end section.
status_t
unflatten_dano(BMessagePrivateData& data, uint32& what, const uint8* buffer,
	size_t size, bool exactSize, int32 depth, Pass pass)
{
	if (size < 16)
		return B_BAD_DATA;
	size_t totalSize = read32(buffer + 4);
	if (totalSize < 16 || totalSize > size
		|| (exactSize && totalSize != size))
		return B_BAD_DATA;

	size_t offset = 16;
	while (true) {
		if (totalSize - offset < 8)
			return B_BAD_DATA;
		uint32 tag = read32(buffer + offset);
		uint32 sectionSize = read32(buffer + offset + 4);
		if (sectionSize < 8 || sectionSize > totalSize - offset)
			return B_BAD_DATA;

		Reader section(buffer + offset, sectionSize);
		const uint8* skipped = NULL;
		section.ReadBytes(8, skipped);
		switch (tag) {
			case kDanoEnd:
				if (offset + sectionSize != totalSize)
					return B_BAD_DATA;
				what = read32(buffer + 8);
				return link_fields(data);
			case kDanoOffsetTable:
			case kDanoIndex:
				// Lookups here go through our own table.
				break;
			case kDanoSingleItem:
			case kDanoFixedArray:
			case kDanoVariableArray:
			{
				status_t status = read_dano_field(section, tag, data, depth,
					pass);
				if (status != B_OK)
					return status;
				break;
			}
			default:
				return B_BAD_DATA;
		}

		offset = align8(offset + sectionSize);
		if (offset > totalSize)
			return B_BAD_DATA;
	}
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

} // namespace


// #pragma mark - BMessage


BMessage::BMessage()
	:
	what(0),
	fData(new BMessagePrivateData)
{
}


BMessage::BMessage(uint32 what)
	:
	what(what),
	fData(new BMessagePrivateData)
{
}


BMessage::BMessage(const BMessage& other)
	:
	what(other.what),
	fData(new BMessagePrivateData(*other.fData))
{
}


BMessage::~BMessage()
{
	delete fData;
}


BMessage&
BMessage::operator=(const BMessage& other)
{
	if (this != &other) {
		BMessagePrivateData* data = new BMessagePrivateData(*other.fData);
		delete fData;
		fData = data;
		what = other.what;
	}
	return *this;
}


status_t
BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;

	int32 matches = 0;
	for (Field& field : fData->fields) {
		if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
			continue;
		if (matches++ != index)
			continue;
		if (nameFound != NULL)
			*nameFound = const_cast<char*>(field.name.c_str());
		if (typeFound != NULL)
			*typeFound = field.type;
		if (countFound != NULL)
			*countFound = (int32)field.Count();
		return B_OK;
	}
	return matches == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}


status_t
BMessage::GetInfo(const char* name, type_code* typeFound,
	int32* countFound) const
{
	return GetInfo(name, typeFound, countFound, NULL);
}


status_t
BMessage::GetInfo(const char* name, type_code* typeFound,
	bool* fixedSize) const
{
	return GetInfo(name, typeFound, NULL, fixedSize);
}


status_t
BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound,
	bool* fixedSize) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	int32 index = fData->IndexOf(name);
	if (index < 0)
		return B_NAME_NOT_FOUND;

	const Field& field = fData->fields[(size_t)index];
	if (typeFound != NULL)
		*typeFound = field.type;
	if (countFound != NULL)
		*countFound = (int32)field.Count();
	if (fixedSize != NULL)
		*fixedSize = field.fixedSize;
	return B_OK;
}


int32
BMessage::CountNames(type_code type) const
{
	int32 count = 0;
	for (const Field& field : fData->fields) {
		if (type == B_ANY_TYPE || field.type == type)
			count++;
	}
	return count;
}


bool
BMessage::IsEmpty() const
{
	return fData->fields.empty();
}


status_t
BMessage::MakeEmpty()
{
	BMessagePrivateData* data = new BMessagePrivateData;
	delete fData;
	fData = data;
	return B_OK;
}


bool
BMessage::HasSameData(const BMessage& other, bool ignoreFieldOrder,
	bool deep) const
{
	if (this == &other)
		return true;
	if (fData->fields.size() != other.fData->fields.size())
		return false;

	for (const Field& field : fData->fields) {
		int32 index = other.fData->IndexOf(field.name.c_str());
		if (index < 0 || (!ignoreFieldOrder
				&& index != (int32)(&field - &fData->fields[0])))
			return false;
		const Field& otherField = other.fData->fields[(size_t)index];
		if (otherField.type != field.type
			|| otherField.Count() != field.Count())
			return false;
		for (size_t i = 0; i < field.Count(); i++) {
			Item item = field.ItemAt(i);
			Item otherItem = otherField.ItemAt(i);
			if (field.type != B_MESSAGE_TYPE || !deep) {
				if (!(item == otherItem))
					return false;
				continue;
			}
			BMessage a, b;
			if (a.Unflatten(item.data, (ssize_t)item.size) != B_OK
				|| b.Unflatten(otherItem.data, (ssize_t)otherItem.size)
					!= B_OK
				|| a.what != b.what
				|| !a.HasSameData(b, ignoreFieldOrder, deep))
				return false;
		}
	}
	return true;
}


ssize_t
BMessage::FlattenedSize() const
{
	size_t size = kHeaderSize;
	for (const Field& field : fData->fields)
		size += kFieldHeaderSize + field.name.size() + 1 + field.DataSize();
	return (ssize_t)size;
}


status_t
BMessage::Flatten(char* buffer, ssize_t size) const
{
	if (buffer == NULL || size < FlattenedSize())
		return B_BAD_VALUE;

	const std::vector<Field>& fields = fData->fields;
	size_t dataSize = (size_t)FlattenedSize() - kHeaderSize
		- fields.size() * kFieldHeaderSize;

	uint8* out = (uint8*)buffer;
	write32(out, kNativeMagic);
	write32(out, what);
	write32(out, kMessageFlagValid);
	for (int32 i = 0; i < 6; i++)
		write32(out, (uint32)-1);
	write32(out, (uint32)dataSize);
	write32(out, (uint32)fields.size());
	write32(out, (uint32)kHashTableSize);
	for (int32 slot : fData->hashTable)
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
	return B_OK;
}


status_t
BMessage::Unflatten(const char* flatBuffer)
{
	if (flatBuffer == NULL)
		return B_BAD_VALUE;

	// Without a bound, trust the size the header states, and read no
	// further than that.
	const uint8* buffer = (const uint8*)flatBuffer;
	uint64 size;
	switch (read32(buffer)) {
		case kNativeMagic:
			size = kHeaderSize + (uint64)read32(buffer + 40) * kFieldHeaderSize
				+ read32(buffer + 36);
			break;
		case kR5Magic:
			size = read32(buffer + 8);
			break;
		case kDanoMagic:
			size = read32(buffer + 4);
			break;
		default:
			MakeEmpty();
			what = 0;
			return B_BAD_VALUE;
	}
	return Unflatten(flatBuffer, (ssize_t)size);
}


status_t
BMessage::Unflatten(const char* flatBuffer, ssize_t size)
{
	return _Unflatten(flatBuffer, size, false);
}


status_t
BMessage::_Unflatten(const char* flatBuffer, ssize_t size,
	bool nestedChecked)
{
	status_t status = B_BAD_VALUE;
	BMessagePrivateData* data = NULL;
	uint32 newWhat = 0;
	if (flatBuffer != NULL && size >= 0) {
		try {
			data = new BMessagePrivateData;
			status = unflatten_any(*data, newWhat, (const uint8*)flatBuffer,
				(size_t)size, false, 0,
				nestedChecked ? kKeepChecked : kKeepAndCheck);
		} catch (const std::bad_alloc&) {
			status = B_NO_MEMORY;
		}
	}

	// A failed read leaves the message empty, never half-filled.
	if (status != B_OK) {
		delete data;
		MakeEmpty();
		what = 0;
		return status;
	}
	delete fData;
	fData = data;
	what = newWhat;
	return B_OK;
}


status_t
BMessage::AddData(const char* name, type_code type, const void* data,
	ssize_t numBytes, bool isFixedSize, int32 /*count*/)
{
	if (name == NULL || numBytes < 0 || (data == NULL && numBytes > 0)
		|| type == B_ANY_TYPE)
		return B_BAD_VALUE;
	// The name length is stored in 16 bits, item sizes in 32.
	size_t nameLength = strlen(name) + 1;
	if (nameLength > 0xffff || (uint64)numBytes > 0x7fffffff)
		return B_BAD_VALUE;

	try {
		int32 index = fData->IndexOf(name);
		Field* field;
		if (index >= 0) {
			field = &fData->fields[(size_t)index];
			if (field->type != type)
				return B_BAD_TYPE;
			if (field->fixedSize
				&& (size_t)numBytes != field->FixedItemSize())
				return B_BAD_VALUE;
			if (field->DataSize() + (size_t)numBytes + 4 > 0x7fffffff)
				return B_BAD_VALUE;
		} else {
			if (isFixedSize && numBytes == 0)
				return B_BAD_VALUE;
			field = &fData->AppendField(name, type, isFixedSize);
		}
		field->Append(data, (size_t)numBytes);
		if (type == B_MESSAGE_TYPE)
			field->checked = false;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}


status_t
BMessage::AddBool(const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	return AddData(name, B_BOOL_TYPE, &byte, 1);
}


status_t
BMessage::AddInt8(const char* name, int8 value)
{
	return AddData(name, B_INT8_TYPE, &value, sizeof(value));
}


status_t
BMessage::AddUInt8(const char* name, uint8 value)
{
	return AddData(name, B_UINT8_TYPE, &value, sizeof(value));
}


status_t
BMessage::AddInt16(const char* name, int16 value)
{
	return AddData(name, B_INT16_TYPE, &value, sizeof(value));
}


status_t
BMessage::AddUInt16(const char* name, uint16 value)
{
	return AddData(name, B_UINT16_TYPE, &value, sizeof(value));
}


status_t
BMessage::AddInt32(const char* name, int32 value)
{
	return AddData(name, B_INT32_TYPE, &value, sizeof(value));
}


status_t
BMessage::AddUInt32(const char* name, uint32 value)
{
	return AddData(name, B_UINT32_TYPE, &value, sizeof(value));
}


status_t
BMessage::AddInt64(const char* name, int64 value)
{
	return AddData(name, B_INT64_TYPE, &value, sizeof(value));
}


status_t
BMessage::AddUInt64(const char* name, uint64 value)
{
	return AddData(name, B_UINT64_TYPE, &value, sizeof(value));
}


status_t
BMessage::AddFloat(const char* name, float value)
{
	return AddData(name, B_FLOAT_TYPE, &value, sizeof(value));
}


status_t
BMessage::AddDouble(const char* name, double value)
{
	return AddData(name, B_DOUBLE_TYPE, &value, sizeof(value));
}


status_t
BMessage::AddString(const char* name, const char* string)
{
	if (string == NULL)
		return B_BAD_VALUE;
	return AddData(name, B_STRING_TYPE, string, (ssize_t)strlen(string) + 1,
		false);
}


status_t
BMessage::AddString(const char* name, const BString& string)
{
	return AddData(name, B_STRING_TYPE, string.String(), string.Length() + 1,
		false);
}


status_t
BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == NULL)
		return B_BAD_VALUE;
	try {
		std::vector<char> buffer((size_t)message->FlattenedSize());
		status_t status = message->Flatten(buffer.data(),
			(ssize_t)buffer.size());
		if (status != B_OK)
			return status;
		return AddData(name, B_MESSAGE_TYPE, buffer.data(),
			(ssize_t)buffer.size(), false);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}


status_t
BMessage::RemoveData(const char* name, int32 index)
{
	if (name == NULL)
		return B_BAD_VALUE;
	int32 fieldIndex = fData->IndexOf(name);
	if (fieldIndex < 0)
		return B_NAME_NOT_FOUND;
	Field& field = fData->fields[(size_t)fieldIndex];
	if (index < 0 || (size_t)index >= field.Count())
		return B_BAD_INDEX;

	field.Erase((size_t)index);
	if (field.Count() == 0)
		fData->RemoveField(fieldIndex);
	return B_OK;
}


status_t
BMessage::RemoveName(const char* name)
{
	if (name == NULL)
		return B_BAD_VALUE;
	int32 fieldIndex = fData->IndexOf(name);
	if (fieldIndex < 0)
		return B_NAME_NOT_FOUND;
	fData->RemoveField(fieldIndex);
	return B_OK;
}


status_t
BMessage::FindData(const char* name, type_code type, int32 index,
	const void** data, ssize_t* numBytes) const
{
	if (name == NULL || data == NULL)
		return B_BAD_VALUE;
	int32 fieldIndex = fData->IndexOf(name);
	if (fieldIndex < 0)
		return B_NAME_NOT_FOUND;
	const Field& field = fData->fields[(size_t)fieldIndex];
	if (type != B_ANY_TYPE && field.type != type)
		return B_BAD_TYPE;
	if (index < 0 || (size_t)index >= field.Count())
		return B_BAD_INDEX;

	Item item = field.ItemAt((size_t)index);
	*data = item.data;
	if (numBytes != NULL)
		*numBytes = (ssize_t)item.size;
	return B_OK;
}


status_t
BMessage::FindData(const char* name, type_code type, const void** data,
	ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}


namespace {

// Copies a fixed-size value out, refusing items of the wrong size that a
// damaged message could carry.
template<typename T>
status_t
find_value(const BMessage& message, const char* name, type_code type,
	int32 index, T* value)
{
	if (value == NULL)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = message.FindData(name, type, index, &data, &size);
	if (status != B_OK)
		return status;
	if (size != (ssize_t)sizeof(T))
		return B_BAD_DATA;
	memcpy(value, data, sizeof(T));
	return B_OK;
}

} // namespace


status_t
BMessage::FindBool(const char* name, bool* value) const
{
	return FindBool(name, 0, value);
}


status_t
BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	if (value == NULL)
		return B_BAD_VALUE;
	uint8 byte;
	status_t status = find_value(*this, name, B_BOOL_TYPE, index, &byte);
	if (status == B_OK)
		*value = byte != 0;
	return status;
}


#define DEFINE_FIND(function, ctype, typeCode) \
	status_t \
	BMessage::function(const char* name, ctype* value) const \
	{ \
		return find_value(*this, name, typeCode, 0, value); \
	} \
	\
	status_t \
	BMessage::function(const char* name, int32 index, ctype* value) const \
	{ \
		return find_value(*this, name, typeCode, index, value); \
	}

DEFINE_FIND(FindInt8, int8, B_INT8_TYPE)
DEFINE_FIND(FindUInt8, uint8, B_UINT8_TYPE)
DEFINE_FIND(FindInt16, int16, B_INT16_TYPE)
DEFINE_FIND(FindUInt16, uint16, B_UINT16_TYPE)
DEFINE_FIND(FindInt32, int32, B_INT32_TYPE)
DEFINE_FIND(FindUInt32, uint32, B_UINT32_TYPE)
DEFINE_FIND(FindInt64, int64, B_INT64_TYPE)
DEFINE_FIND(FindUInt64, uint64, B_UINT64_TYPE)
DEFINE_FIND(FindFloat, float, B_FLOAT_TYPE)
DEFINE_FIND(FindDouble, double, B_DOUBLE_TYPE)

#undef DEFINE_FIND


status_t
BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}


status_t
BMessage::FindString(const char* name, int32 index,
	const char** string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_STRING_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// Callers treat the result as a C string: it must end inside the item.
	if (size < 1 || ((const char*)data)[size - 1] != '\0')
		return B_BAD_DATA;
	*string = (const char*)data;
	return B_OK;
}


status_t
BMessage::FindString(const char* name, BString* string) const
{
	return FindString(name, 0, string);
}


status_t
BMessage::FindString(const char* name, int32 index, BString* string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	const char* text;
	status_t status = FindString(name, index, &text);
	if (status != B_OK)
		return status;
	string->SetTo(text);
	return B_OK;
}


status_t
BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}


status_t
BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (name == NULL)
		return B_BAD_VALUE;
	int32 fieldIndex = fData->IndexOf(name);
	if (fieldIndex < 0)
		return B_NAME_NOT_FOUND;
	const Field& field = fData->fields[(size_t)fieldIndex];
	if (field.type != B_MESSAGE_TYPE)
		return B_BAD_TYPE;
	if (index < 0 || (size_t)index >= field.Count())
		return B_BAD_INDEX;
	// Unflatten builds the new contents before dropping the old ones, so
	// finding a message into its own parent is safe.
	Item item = field.ItemAt((size_t)index);
	return message->_Unflatten(item.data, (ssize_t)item.size,
		field.checked);
}


status_t
BMessage::ReplaceData(const char* name, type_code type, int32 index,
	const void* data, ssize_t numBytes)
{
	if (name == NULL || numBytes < 0 || (data == NULL && numBytes > 0)
		|| (uint64)numBytes > 0x7fffffff)
		return B_BAD_VALUE;
	int32 fieldIndex = fData->IndexOf(name);
	if (fieldIndex < 0)
		return B_NAME_NOT_FOUND;
	Field& field = fData->fields[(size_t)fieldIndex];
	if (type != B_ANY_TYPE && field.type != type)
		return B_BAD_TYPE;
	if (index < 0 || (size_t)index >= field.Count())
		return B_BAD_INDEX;
	Item item = field.ItemAt((size_t)index);
	if (field.fixedSize && (size_t)numBytes != item.size)
		return B_BAD_VALUE;
	if (field.DataSize() - item.size + (size_t)numBytes > 0x7fffffff)
		return B_BAD_VALUE;

	try {
		field.Replace((size_t)index, data, (size_t)numBytes);
		if (field.type == B_MESSAGE_TYPE)
			field.checked = false;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}


status_t
BMessage::ReplaceBool(const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	return ReplaceData(name, B_BOOL_TYPE, 0, &byte, 1);
}


status_t
BMessage::ReplaceInt32(const char* name, int32 value)
{
	return ReplaceData(name, B_INT32_TYPE, 0, &value, sizeof(value));
}


status_t
BMessage::ReplaceFloat(const char* name, float value)
{
	return ReplaceData(name, B_FLOAT_TYPE, 0, &value, sizeof(value));
}


status_t
BMessage::ReplaceDouble(const char* name, double value)
{
	return ReplaceData(name, B_DOUBLE_TYPE, 0, &value, sizeof(value));
}


status_t
BMessage::ReplaceString(const char* name, const char* string)
{
	if (string == NULL)
		return B_BAD_VALUE;
	return ReplaceData(name, B_STRING_TYPE, 0, string,
		(ssize_t)strlen(string) + 1);
}


status_t
BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	if (message == NULL)
		return B_BAD_VALUE;
	try {
		std::vector<char> buffer((size_t)message->FlattenedSize());
		status_t status = message->Flatten(buffer.data(),
			(ssize_t)buffer.size());
		if (status != B_OK)
			return status;
		return ReplaceData(name, B_MESSAGE_TYPE, 0, buffer.data(),
			(ssize_t)buffer.size());
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}


bool
BMessage::HasData(const char* name, type_code type, int32 index) const
{
	const void* data;
	return FindData(name, type, index, &data, NULL) == B_OK;
}
