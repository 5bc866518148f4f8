// Reading the BeOS R5 layout.

#include "app/MessageFormats.h"

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "support/Checksum.h"


namespace BPrivate {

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

	// From here on parsing is bounded by the message's own size, so bytes after it in a larger
	// buffer are never taken for fields. The first 12 bytes, read above, are skipped.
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
	// The checksum covers the header from the size word on, with the optional blocks but not the
	// fields: 17 - 8 = 9 bytes when neither block follows, 29 when both do.
	if (big_endian_checksum(buffer + 8, reader.Position() - 8) != checksum)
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
		// Both lengths are held against what is left of the message, so the Reserve calls below
		// cannot ask for more bytes than were really sent.
		if (!reader.Read8(nameLength) || !reader.ReadBytes(nameLength, name)
			|| !reader.ReadBytes(fieldSize, bytes))
			return B_BAD_DATA;
		if (count == 0 || (int32)count < 0 || (int32)fieldSize < 0)
			return B_BAD_DATA;

		Field field(std::string((const char*)name, nameLength), type,
			(fieldFlags & kR5FieldFixedSize) != 0, -1);
		if (field.fixedSize) {
			// Twelve bytes in 3 items give 4 each; 12 bytes in 5 items, or items of no size, are
			// refused.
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
			// Each item needs a 4-byte length word, which bounds the count before room is reserved
			// for it.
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
				// An item of 5 bytes takes 9 with its length word, so 7 more are skipped; one of 4
				// bytes needs none. The last item's padding may be cut short by the end of the
				// field. The pointer read into item is not used.
				items.ReadBytes(min_c(padding, items.Remaining()), item);
			}
			if (items.Remaining() != 0)
				return B_BAD_DATA;
		}

		// A check-only pass stores the field too, with its name but no items, because link_fields
		// compares the names.
		data.fields.push_back(std::move(field));
	}

	// The zero byte ends the message exactly where its size says.
	if (reader.Remaining() != 0)
		return B_BAD_DATA;

	what = messageWhat;
	// Refuses duplicate names and names holding a NUL, then builds the chains; until then each
	// next is -1.
	return link_fields(data);
}

} // namespace BPrivate
