/*
 * Packs name, type and item bytes into a flattened message and takes such bytes apart again into
 * fields that own copies of their items. BMessage does the packing both ways, and failure shows in
 * the return value: a status, empty bytes or false.
 */
#include "FlatMessage.h"

#include <Errors.h>

#include <string.h>


FlatMessageWriter::FlatMessageWriter(uint32 what)
	:
	fMessage(what)
{
}


status_t
FlatMessageWriter::AddItem(const std::string& name, type_code type,
	const Bytes& item)
{
	// the name's length, with its NUL, is stored in 16 bits
	if (name.size() + 1 > 0xFFFF)
		return B_BAD_VALUE;
	// The last argument marks the items as variable-sized, so those of one name may differ in
	// length.
	return fMessage.AddData(name.c_str(), type, item.data(),
		(ssize_t)item.size(), false);
}


Bytes
FlatMessageWriter::Flatten() const
{
	ssize_t size = fMessage.FlattenedSize();
	if (size < 0)
		return Bytes();
	Bytes out((size_t)size);
	if (fMessage.Flatten((char*)out.data(), size) != B_OK)
		return Bytes();
	return out;
}


bool
FlatMessage::Read(const uint8* data, size_t size)
{
	fields.clear();
	BMessage message;
	if (size < 4 || memcmp(data, "HMF1", 4) != 0
		|| message.Unflatten((const char*)data, (ssize_t)size) != B_OK)
		return false;
	what = message.what;

	char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count)
			== B_OK; i++) {
		Field field;
		field.name = name;
		field.type = type;
		for (int32 j = 0; j < count; j++) {
			const void* item;
			ssize_t itemSize;
			if (message.FindData(name, type, j, &item, &itemSize) != B_OK)
				return false;
			// The pointer leads into the local message, so the bytes are copied before it goes
			// away.
			const uint8* bytes = (const uint8*)item;
			field.items.push_back(Bytes(bytes, bytes + itemSize));
		}
		fields.push_back(std::move(field));
	}
	return true;
}
