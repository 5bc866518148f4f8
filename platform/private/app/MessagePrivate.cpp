#include "app/MessagePrivate.h"


using BPrivate::kMessageHashTableSize;
using BPrivate::hash_name;


namespace {

// Up to this many fields a lookup walks its bucket's chain; beyond it the
// chains grow long enough that the name index pays for itself.
const size_t kChainLookupLimit = 16;


inline size_t
index_slot(uint32 hash, size_t mask)
{
	// The name hash keeps few bits of a short name apart; spread them.
	return (size_t)((hash * 0x9e3779b1u) >> 7) & mask;
}

} // namespace


BMessagePrivateData::BMessagePrivateData()
	:
	fIndexed(0),
	fTailsKnown(false)
{
	for (int32 i = 0; i < kMessageHashTableSize; i++)
		hashTable[i] = fTails[i] = -1;
}


int32
BMessagePrivateData::IndexOf(const char* name) const
{
	size_t length;
	uint32 hash = hash_name(name, &length);
	if (fIndexed != fields.size() || fIndex.empty())
		return _ChainLookup(name, hash, length);

	size_t mask = fIndex.size() - 1;
	for (size_t slot = index_slot(hash, mask); fIndex[slot] >= 0;
			slot = (slot + 1) & mask) {
		const Field& field = fields[(size_t)fIndex[slot]];
		if (field.name.size() == length
			&& memcmp(field.name.data(), name, length) == 0)
			return fIndex[slot];
	}
	return -1;
}


BMessagePrivateData::Field&
BMessagePrivateData::AppendField(const std::string& name, type_code type,
	bool fixedSize)
{
	if (!fTailsKnown)
		_FindTails();
	int32 index = (int32)fields.size();
	fields.push_back(Field(name, type, fixedSize, -1));
	uint32 bucket = hash_name(name.c_str()) % kMessageHashTableSize;
	if (fTails[bucket] < 0)
		hashTable[bucket] = index;
	else
		fields[(size_t)fTails[bucket]].next = index;
	fTails[bucket] = index;
	if (fields.size() > kChainLookupLimit)
		_IndexFields();
	return fields.back();
}


void
BMessagePrivateData::RemoveField(int32 index)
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
	fIndex.clear();
	fIndexed = 0;
	if (fields.size() > kChainLookupLimit)
		_IndexFields();
	fTailsKnown = false;
}


void
BMessagePrivateData::FinishReading()
{
	fIndex.clear();
	fIndexed = 0;
	if (fields.size() > kChainLookupLimit)
		_IndexFields();
	fTailsKnown = false;
}


int32
BMessagePrivateData::_ChainLookup(const char* name, uint32 hash,
	size_t length) const
{
	int32 index = hashTable[hash % kMessageHashTableSize];
	while (index >= 0) {
		const Field& field = fields[(size_t)index];
		if (field.name.size() == length
			&& memcmp(field.name.data(), name, length) == 0)
			return index;
		index = field.next;
	}
	return -1;
}


// Open addressing at most half full; grows by doubling, so filling it
// field by field stays linear.
void
BMessagePrivateData::_IndexFields()
{
	if (fIndexed == fields.size())
		return;
	if (fIndex.size() < 2 * fields.size()) {
		size_t size = 64;
		while (size < 2 * fields.size())
			size *= 2;
		fIndex.assign(size, -1);
		fIndexed = 0;
	}
	size_t mask = fIndex.size() - 1;
	for (; fIndexed < fields.size(); fIndexed++) {
		size_t slot = index_slot(hash_name(fields[fIndexed].name.c_str()),
			mask);
		while (fIndex[slot] >= 0)
			slot = (slot + 1) & mask;
		fIndex[slot] = (int32)fIndexed;
	}
}


// The chains of a message that was read may lie in any order; find where
// each ends once, instead of walking it for every appended field.
void
BMessagePrivateData::_FindTails()
{
	for (int32 bucket = 0; bucket < kMessageHashTableSize; bucket++) {
		int32 tail = -1;
		for (int32 index = hashTable[bucket]; index >= 0;
				index = fields[(size_t)index].next)
			tail = index;
		fTails[bucket] = tail;
	}
	fTailsKnown = true;
}

