#include "FlatMessage.h"

#include <Errors.h>

#include <string.h>


namespace {

// the bytes "HMF1" as a little-endian word
const uint32 kMagic = '1FMH';
const size_t kHeaderSize = 68;
const size_t kFieldSize = 24;
const int32 kBuckets = 5;
const size_t kMaxNameSize = 0xFFFF;	// with its NUL


void
put16(Bytes& out, uint16 value)
{
	out.push_back((uint8)value);
	out.push_back((uint8)(value >> 8));
}


void
put32(Bytes& out, uint32 value)
{
	for (int i = 0; i < 4; i++)
		out.push_back((uint8)(value >> (8 * i)));
}


uint16
get16(const uint8* p)
{
	return (uint16)(p[0] | p[1] << 8);
}


uint32
get32(const uint8* p)
{
	return (uint32)p[0] | (uint32)p[1] << 8 | (uint32)p[2] << 16
		| (uint32)p[3] << 24;
}

} // namespace


uint32
message_name_hash(const char* name, size_t length)
{
	uint32 hash = 0;
	for (size_t i = 0; i < length; i++) {
		hash = (hash << 7) ^ (hash >> 24);
		// bytes from 0x80 up count as negative, as on the platform's x86
		hash ^= (uint32)(int32)(signed char)name[i];
	}
	hash ^= hash << 12;
	return hash;
}


FlatMessageWriter::FlatMessageWriter(uint32 what)
	:
	fWhat(what)
{
}


status_t
FlatMessageWriter::AddItem(const std::string& name, type_code type,
	const Bytes& item)
{
	if (name.size() + 1 > kMaxNameSize)
		return B_BAD_VALUE;
	auto found = fIndex.find(name);
	Field* field;
	if (found == fIndex.end()) {
		fIndex.emplace(name, fFields.size());
		fFields.push_back(Field{name, type, 0, Bytes()});
		field = &fFields.back();
	} else {
		field = &fFields[found->second];
		if (field->type != type)
			return B_BAD_TYPE;
	}
	put32(field->data, (uint32)item.size());
	field->data.insert(field->data.end(), item.begin(), item.end());
	field->count++;
	return B_OK;
}


Bytes
FlatMessageWriter::Flatten() const
{
	int32 buckets[kBuckets];
	int32 last[kBuckets];
	for (int32 i = 0; i < kBuckets; i++)
		buckets[i] = last[i] = -1;
	std::vector<int32> next(fFields.size(), -1);
	size_t dataSize = 0;
	for (size_t i = 0; i < fFields.size(); i++) {
		const Field& field = fFields[i];
		uint32 bucket = message_name_hash(field.name.data(),
			field.name.size()) % kBuckets;
		if (last[bucket] < 0)
			buckets[bucket] = (int32)i;
		else
			next[last[bucket]] = (int32)i;
		last[bucket] = (int32)i;
		dataSize += field.name.size() + 1 + field.data.size();
	}

	Bytes out;
	out.reserve(kHeaderSize + fFields.size() * kFieldSize + dataSize);
	put32(out, kMagic);
	put32(out, fWhat);
	put32(out, 1);
	for (int i = 0; i < 6; i++)
		put32(out, 0xFFFFFFFF);
	put32(out, (uint32)dataSize);
	put32(out, (uint32)fFields.size());
	put32(out, kBuckets);
	for (int32 bucket : buckets)
		put32(out, (uint32)bucket);

	uint32 offset = 0;
	for (size_t i = 0; i < fFields.size(); i++) {
		const Field& field = fFields[i];
		put16(out, 1);
		put16(out, (uint16)(field.name.size() + 1));
		put32(out, field.type);
		put32(out, field.count);
		put32(out, (uint32)field.data.size());
		put32(out, offset);
		put32(out, (uint32)next[i]);
		offset += (uint32)(field.name.size() + 1 + field.data.size());
	}
	for (const Field& field : fFields) {
		out.insert(out.end(), field.name.begin(), field.name.end());
		out.push_back(0);
		out.insert(out.end(), field.data.begin(), field.data.end());
	}
	return out;
}


bool
FlatMessage::Read(const uint8* data, size_t size)
{
	fields.clear();
	if (size < kHeaderSize || get32(data) != kMagic || get32(data + 8) != 1
		|| get32(data + 44) != (uint32)kBuckets)
		return false;
	what = get32(data + 4);
	uint32 dataSize = get32(data + 36);
	uint32 count = get32(data + 40);
	if (count > (size - kHeaderSize) / kFieldSize)
		return false;
	size_t dataStart = kHeaderSize + (size_t)count * kFieldSize;
	if (size - dataStart != dataSize)
		return false;
	const uint8* area = data + dataStart;

	fields.reserve(count);
	size_t expected = 0;
	for (uint32 i = 0; i < count; i++) {
		const uint8* entry = data + kHeaderSize + i * kFieldSize;
		uint16 flags = get16(entry);
		size_t nameSize = get16(entry + 2);
		uint32 itemCount = get32(entry + 8);
		size_t fieldSize = get32(entry + 12);
		size_t offset = get32(entry + 16);
		if (flags != 1 || nameSize < 1 || offset != expected
			|| offset > dataSize || nameSize > dataSize - offset
			|| fieldSize > dataSize - offset - nameSize)
			return false;
		const char* name = (const char*)area + offset;
		if (name[nameSize - 1] != '\0' || strlen(name) != nameSize - 1)
			return false;
		Field field;
		field.name.assign(name, nameSize - 1);
		field.type = get32(entry + 4);
		const uint8* item = area + offset + nameSize;
		size_t left = fieldSize;
		for (uint32 j = 0; j < itemCount; j++) {
			if (left < 4 || get32(item) > left - 4)
				return false;
			size_t itemSize = get32(item);
			field.items.push_back(Bytes(item + 4, item + 4 + itemSize));
			item += 4 + itemSize;
			left -= 4 + itemSize;
		}
		if (left != 0 || itemCount == 0)
			return false;
		expected = offset + nameSize + fieldSize;
		fields.push_back(std::move(field));
	}
	return expected == dataSize;
}
