// Reading the Dano layout.

#include "app/MessageFormats.h"

#include <string.h>

#include <memory>
#include <string>
#include <vector>


namespace BPrivate {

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


} // namespace BPrivate
