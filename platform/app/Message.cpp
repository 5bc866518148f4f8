// The message API. The fields live in BMessagePrivateData; the flattened
// layouts are read and written in platform/private/app/Message*.cpp.

#include "Message.h"

#include <String.h>

#include <string.h>

#include <new>
#include <string>

#include "app/MessageFormats.h"


using namespace BPrivate;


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
		// The copy is made before the old data is deleted, so a failed allocation leaves the
		// message as it was.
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

	// Any type: the index is the field's own, so walking the fields by
	// index stays linear.
	Field* found = NULL;
	if (typeRequested == B_ANY_TYPE) {
		if (fData->fields.empty())
			return B_BAD_TYPE;
		if ((size_t)index >= fData->fields.size())
			return B_BAD_INDEX;
		found = &fData->fields[(size_t)index];
	} else {
		int32 matches = 0;
		for (Field& field : fData->fields) {
			// Only fields of the wanted type move the counter. With types int32, string, int32 and
			// index 1, the first field compares 0 and raises matches to 1, the string is skipped,
			// and the third compares 1 and is found.
			if (field.type == typeRequested && matches++ == index) {
				found = &field;
				break;
			}
		}
		if (found == NULL)
			return matches == 0 ? B_BAD_TYPE : B_BAD_INDEX;
	}

	// The name is the field's own string, not a copy: the caller must not change or free it, and
	// it lasts no longer than the field.
	if (nameFound != NULL)
		*nameFound = const_cast<char*>(found->name.c_str());
	if (typeFound != NULL)
		*typeFound = found->type;
	if (countFound != NULL)
		*countFound = (int32)found->Count();
	return B_OK;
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


// Counts fields, not items: a name holding five values counts once.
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
	// Allocated first, so a throw keeps the old fields. The what code is left alone; Unflatten
	// clears it itself after a failure.
	BMessagePrivateData* data = new BMessagePrivateData;
	delete fData;
	fData = data;
	return B_OK;
}


// Equal field counts, plus a match by name for each field, decide the result. The messages' own
// what codes are not compared, while deep does compare those of nested messages.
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
		// The field's position comes from its distance to the first one: the third field gives 2
		// and must be found at index 2 in the other message unless order is ignored.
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
			// Without deep, nested messages are compared as raw items like the other types; deep
			// reads both and compares their fields.
			if (field.type != B_MESSAGE_TYPE || !deep) {
				if (!(item == otherItem))
					return false;
				continue;
			}
			BMessage a, b;
			// Two items that can't be read count as different, even if their bytes agree.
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
	return (ssize_t)native_flattened_size(*fData);
}


status_t
BMessage::Flatten(char* buffer, ssize_t size) const
{
	if (buffer == NULL || size < FlattenedSize())
		return B_BAD_VALUE;
	flatten_native(*fData, what, (uint8*)buffer);
	return B_OK;
}


status_t
BMessage::Unflatten(const char* flatBuffer)
{
	// Unlike the overload with a size, a NULL buffer leaves the message untouched here.
	if (flatBuffer == NULL)
		return B_BAD_VALUE;

	// Without a bound, trust the size the header states, and read no
	// further than that.
	uint64 size;
	if (stated_flat_size((const uint8*)flatBuffer, &size) != B_OK) {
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


// Reads into a new data object and swaps it in only on success. nestedChecked, which FindMessage
// takes from the field, picks kKeepChecked over kKeepAndCheck.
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
	data->FinishReading();
	delete fData;
	fData = data;
	what = newWhat;
	return B_OK;
}


// Adds one item, creating the field on first use. The count is ignored, and isFixedSize matters
// only when the field is created; later items follow what the field already has. B_ANY_TYPE is
// refused because the lookups use it as a wildcard.
status_t
BMessage::AddData(const char* name, type_code type, const void* data,
	ssize_t numBytes, bool isFixedSize, int32 /*count*/)
{
	if (name == NULL || numBytes < 0 || (data == NULL && numBytes > 0)
		|| type == B_ANY_TYPE)
		return B_BAD_VALUE;
	// The name length is stored in 16 bits, item sizes in 32.
	size_t nameLength = strlen(name) + 1;
	// The length includes the terminating NUL, so the longest name has 65534 characters.
	if (nameLength > 0xffff || (uint64)numBytes > 0x7fffffff)
		return B_BAD_VALUE;

	try {
		int32 index = fData->IndexOf(name);
		Field* field;
		if (index >= 0) {
			field = &fData->fields[(size_t)index];
			if (field->type != type)
				return B_BAD_TYPE;
			// In a fixed-size field each item has the size of the first: after a 4-byte item, an
			// 8-byte one is refused.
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
		// Callers can pass arbitrary bytes as a message, so the whole field loses its checked mark
		// and FindMessage has its items checked when read.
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
	// One byte of 0 or 1 is stored, whatever size bool has; FindBool reads it back as a byte.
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
	// The bytes go in as they lie in memory, in the host's byte order, and find_value copies them
	// back the same way.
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
	// The terminating NUL is stored too: "abc" takes 4 bytes. FindString refuses an item without
	// it. Sizes differ between strings, so the field is not a fixed-size one.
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
		// The nested message is stored as flattened bytes, so later changes to the original don't
		// reach this one. The vector frees the buffer on each return.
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
	// A field that loses its last item goes away, so a later lookup gives B_NAME_NOT_FOUND and the
	// name may come back with another type.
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


// The errors come in order: unknown name, wrong type, then bad index. The result is a pointer into
// the message, not a copy, so it must not be freed, nor used after the field has changed.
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
	// memcpy copies sizeof(T) bytes, so a 2-byte item found as int32 would be read past its end.
	if (size != (ssize_t)sizeof(T))
		return B_BAD_DATA;
	// Copied rather than cast, since the item need not be aligned for T.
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
	// Read as a byte because other values than 0 and 1 may be stored; a 2 becomes true, whereas
	// copied straight into a bool it would not be a valid value.
	uint8 byte;
	status_t status = find_value(*this, name, B_BOOL_TYPE, index, &byte);
	if (status == B_OK)
		*value = byte != 0;
	return status;
}


// Writes both forms of a getter, the one without an index asking for item 0. The ctype must be as
// large as the items stored under the type code, or find_value returns B_BAD_DATA.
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


// Looks the field up itself instead of calling FindData because it needs the field's checked mark.
// Errors up to the index check leave message untouched; a nested message that can't be read leaves
// it empty with a what of 0.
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


// Replaces an existing item and never adds one: a missing name or index is an error. With
// B_ANY_TYPE the field's type is not checked and stays as it is.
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
	// The limit applies to the size after the swap: 100 bytes of data with a 10-byte item replaced
	// by 30 bytes give 120.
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
	// Only item 0 is replaced, as in the other typed Replace methods.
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
	// The new text may have another length than the old, unless the field was added as fixed-size.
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
	// A wrong type, a bad index or a NULL name all count as absent.
	return FindData(name, type, index, &data, NULL) == B_OK;
}

