#ifndef _MESSAGE_PRIVATE_H
#define _MESSAGE_PRIVATE_H

// A message's fields as BMessage keeps them, shared by the API and the
// readers and writer of the flattened formats.

#include <SupportDefs.h>
#include <TypeConstants.h>

#include <string.h>

#include <string>
#include <vector>


namespace BPrivate {

// Buckets of the name hash table; the native format stores the table.
const int32 kMessageHashTableSize = 5;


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


// The platform's name hash; the bucket is the hash modulo the table size.
inline uint32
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

} // namespace BPrivate


// The fields in their order, chained per bucket of the name hash as the
// native format stores them. A name index beside the chains keeps lookups
// and appends constant-time however many fields there are; the chains
// stay the record of the layout.
struct BMessagePrivateData {
	typedef BPrivate::Field Field;

	std::vector<Field>		fields;
	int32					hashTable[BPrivate::kMessageHashTableSize];

							BMessagePrivateData();

			int32			IndexOf(const char* name) const;
			// Appends a field at the end of its bucket's chain, as the
			// platform does.
			Field&			AppendField(const std::string& name,
								type_code type, bool fixedSize);
			void			RemoveField(int32 index);
			// The readers fill the fields and chains directly, then call
			// this once.
			void			FinishReading();

private:
			int32			_ChainLookup(const char* name, uint32 hash,
								size_t length) const;
			void			_IndexFields();
			void			_FindTails();

	// Kept up to date by every change, so that lookups, which may run on
	// one message from several threads, only read. Slots hold field
	// indices, -1 when empty.
	std::vector<int32>		fIndex;
	size_t					fIndexed;		// fields in fIndex so far
	int32					fTails[BPrivate::kMessageHashTableSize];
	bool					fTailsKnown;
};


#endif // _MESSAGE_PRIVATE_H
