/*
 * Declares the message container that the controls send. Typed calls such as AddInt32 and
 * FindInt32 stand beside the general AddData and FindData, which take a type code and a byte
 * count. Queries are const and return a status apart from the value, so a stored zero can be told
 * from a failed lookup. The fields sit behind one private pointer, while the command code is a
 * plain public member.
 */
#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <SupportDefs.h>
#include <TypeConstants.h>

// Declarations are enough for BString and the private data, since this header uses them only
// through pointers and references.
class BString;
struct BMessagePrivateData;

// A message: a command code and named fields of typed values. It flattens to
// and unflattens from the platform's native byte format and reads the older
// R5 (and Dano) formats.
class BMessage {
public:
								BMessage();
								// Not explicit, so a bare uint32 converts to a message wherever a
								// BMessage is expected.
								BMessage(uint32 what);
								// Copying is written out here and in operator= because the
								// compiler's own version would copy only the fData pointer and
								// leave two messages holding the same data. BControl::Invoke()
								// relies on this constructor to get a message it can add to.
								BMessage(const BMessage& other);
	virtual						~BMessage();

			BMessage&			operator=(const BMessage& other);

			// fields
			status_t			GetInfo(type_code typeRequested, int32 index,
									char** nameFound, type_code* typeFound,
									int32* countFound = NULL) const;
			// The type of the third argument picks between this overload and the bool one. A call
			// with two arguments comes here, as only this one has a default; a bare NULL as the
			// third argument fits both and does not compile.
			status_t			GetInfo(const char* name, type_code* typeFound,
									int32* countFound = NULL) const;
			status_t			GetInfo(const char* name, type_code* typeFound,
									bool* fixedSize) const;
			status_t			GetInfo(const char* name, type_code* typeFound,
									int32* countFound, bool* fixedSize) const;
			int32				CountNames(type_code type) const;
			bool				IsEmpty() const;
			status_t			MakeEmpty();
			// Same fields with the same values; in the same order unless
			// ignoreFieldOrder, and nested messages compared by their
			// fields when deep, by their flattened bytes otherwise.
			bool				HasSameData(const BMessage& other,
									bool ignoreFieldOrder = true,
									bool deep = false) const;

			// flattening
			ssize_t				FlattenedSize() const;
			// The buffer belongs to the caller and size is its length, so ask FlattenedSize()
			// first and allocate that much.
			status_t			Flatten(char* buffer, ssize_t size) const;
			// Takes no length, so how far to read can only come from the bytes themselves. Use the
			// overload with a size when the length is known.
			status_t			Unflatten(const char* flatBuffer);
			// Bounded form: never reads past size bytes. Not on the
			// platform, which reads bounded input through BDataIO.
			status_t			Unflatten(const char* flatBuffer,
									ssize_t size);

			// adding
			status_t			AddData(const char* name, type_code type,
									const void* data, ssize_t numBytes,
									bool isFixedSize = true,
									int32 count = 1);
			status_t			AddBool(const char* name, bool value);
			status_t			AddInt8(const char* name, int8 value);
			status_t			AddUInt8(const char* name, uint8 value);
			status_t			AddInt16(const char* name, int16 value);
			status_t			AddUInt16(const char* name, uint16 value);
			status_t			AddInt32(const char* name, int32 value);
			status_t			AddUInt32(const char* name, uint32 value);
			status_t			AddInt64(const char* name, int64 value);
			status_t			AddUInt64(const char* name, uint64 value);
			status_t			AddFloat(const char* name, float value);
			status_t			AddDouble(const char* name, double value);
			status_t			AddString(const char* name,
									const char* string);
			// A string literal matches the const char* overload directly, so no BString is built
			// for it.
			status_t			AddString(const char* name,
									const BString& string);
			status_t			AddMessage(const char* name,
									const BMessage* message);

			// removing
			status_t			RemoveData(const char* name, int32 index = 0);
			status_t			RemoveName(const char* name);

			// finding
			status_t			FindData(const char* name, type_code type,
									int32 index, const void** data,
									ssize_t* numBytes) const;
			// Without an index here, as in the typed Find calls below; the overloads with an index
			// reach the other values stored under the same name.
			status_t			FindData(const char* name, type_code type,
									const void** data,
									ssize_t* numBytes) const;
			status_t			FindBool(const char* name, bool* value) const;
			status_t			FindBool(const char* name, int32 index,
									bool* value) const;
			status_t			FindInt8(const char* name, int8* value) const;
			status_t			FindInt8(const char* name, int32 index,
									int8* value) const;
			status_t			FindUInt8(const char* name,
									uint8* value) const;
			status_t			FindUInt8(const char* name, int32 index,
									uint8* value) const;
			status_t			FindInt16(const char* name,
									int16* value) const;
			status_t			FindInt16(const char* name, int32 index,
									int16* value) const;
			status_t			FindUInt16(const char* name,
									uint16* value) const;
			status_t			FindUInt16(const char* name, int32 index,
									uint16* value) const;
			status_t			FindInt32(const char* name,
									int32* value) const;
			status_t			FindInt32(const char* name, int32 index,
									int32* value) const;
			status_t			FindUInt32(const char* name,
									uint32* value) const;
			status_t			FindUInt32(const char* name, int32 index,
									uint32* value) const;
			status_t			FindInt64(const char* name,
									int64* value) const;
			status_t			FindInt64(const char* name, int32 index,
									int64* value) const;
			status_t			FindUInt64(const char* name,
									uint64* value) const;
			status_t			FindUInt64(const char* name, int32 index,
									uint64* value) const;
			status_t			FindFloat(const char* name,
									float* value) const;
			status_t			FindFloat(const char* name, int32 index,
									float* value) const;
			status_t			FindDouble(const char* name,
									double* value) const;
			status_t			FindDouble(const char* name, int32 index,
									double* value) const;
			// Hands back a pointer instead of filling a buffer, whereas the overloads taking a
			// BString* write into an object of the caller's. The type of the last argument alone
			// decides which one is called.
			status_t			FindString(const char* name,
									const char** string) const;
			status_t			FindString(const char* name, int32 index,
									const char** string) const;
			status_t			FindString(const char* name,
									BString* string) const;
			status_t			FindString(const char* name, int32 index,
									BString* string) const;
			status_t			FindMessage(const char* name,
									BMessage* message) const;
			status_t			FindMessage(const char* name, int32 index,
									BMessage* message) const;

			// replacing
			status_t			ReplaceData(const char* name, type_code type,
									int32 index, const void* data,
									ssize_t numBytes);
			// The typed forms take no index and exist only for bool, int32, float, double, strings
			// and messages. To name an item by index, or to replace another type, call
			// ReplaceData().
			status_t			ReplaceBool(const char* name, bool value);
			status_t			ReplaceInt32(const char* name, int32 value);
			status_t			ReplaceFloat(const char* name, float value);
			status_t			ReplaceDouble(const char* name, double value);
			status_t			ReplaceString(const char* name,
									const char* string);
			status_t			ReplaceMessage(const char* name,
									const BMessage* message);

			bool				HasData(const char* name, type_code type,
									int32 index = 0) const;

public:
			// Read and written directly, so no method of the class notices when it changes.
			uint32				what;

private:
			status_t			_Unflatten(const char* flatBuffer,
									ssize_t size, bool nestedChecked);

			// The structure is only declared in this header, so its layout can change without
			// touching code that includes it.
			BMessagePrivateData* fData;
};

#endif // _MESSAGE_H
