/*
 * Keeps a set of typed, numbered byte blocks in memory and converts it to and from a binary
 * container, which stands behind a short magic or at the end of an ELF file. Loading goes from a
 * byte source through _Parse, which finds the container, to _ParseContainer, which checks its
 * tables and fills the item list. Saving goes from Flatten, which writes little-endian, to
 * write_file, which replaces the target whole. Queries and edits work on that same list in
 * between, and nothing reaches the disk until WriteTo or AttachTo is called.
 */
#include <Resources.h>

#include "storage/ResourcesPrivate.h"
#include "support/AtomicFile.h"

#include <TypeConstants.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "support/Checksum.h"

// Random access to a file's bytes, in memory or through a descriptor, so
// that only the ELF headers and the container of an executable are read.
class BPrivate::ResourceSource {
public:
	virtual ~ResourceSource() {}
	virtual uint64 Size() const = 0;
	// True means that all length bytes are in the buffer; a range that reaches past Size() fails
	// as a whole.
	virtual bool Read(uint64 offset, void* buffer, size_t length) const = 0;
};


// Container layout, all offsets from the container's first byte.
namespace {

const uint32 kResourcesHeaderMagic = 0x444F1000;
const uint32 kResourcesHeaderSize = 68;
// The index section follows the 68-byte header directly, so the first index entry is at 68 + 132 =
// 200.
const uint32 kIndexSectionOffset = 0x44;
const uint32 kIndexHeaderSize = 132;
const uint32 kIndexEntrySize = 12;
const uint32 kIndexGranularity = 0x600;
const uint32 kUnknownSectionSize = 0x168;
// Loading refuses a header that claims more, which bounds the index size computed from it. Adding
// a new resource stops at the same number.
const uint32 kMaxResourceCount = 10000;
// Filler for unused words of the admin area. The reader recognises the end of the index by it, so
// both sides must agree on it.
const uint32 kPattern[3] = {0xFFFFFFFF, 0x000003E9, 0x00000000};

const size_t kPPCHeaderSize = 40;
const uint64 kMaxELF32Alignment = 10 * 1024 * 1024;
const uint64 kELF64Alignment = 8;
const uint64 kMinELF32Alignment = 32;


// The item does not free loaded itself: whoever erases an item frees the block first. This also
// lets the list move items about without the block's address changing.
struct ResourceItem {
	type_code			type;
	int32				id;
	std::string			name;
	std::vector<uint8>	data;
	void*				loaded;
};


// Rounds header and entries up to whole granules of 0x600 = 1536 bytes: 117 entries need 132 +
// 1404 = 1536 and fit one granule, 118 need 1548 and take 3072.
uint32
index_section_size(uint32 count)
{
	uint32 size = kIndexHeaderSize + kIndexEntrySize * count;
	return (size + kIndexGranularity - 1) / kIndexGranularity
		* kIndexGranularity;
}


// The filler depends on the position, counted from the container's start: offset 200 is word 50,
// and 50 % 3 = 2 picks the third word.
uint32
pattern_at(uint64 offset)
{
	return kPattern[(offset / 4) % 3];
}


// Bounds-checked reads in a chosen byte order.
class Reader {
public:
	Reader(const uint8* data, size_t size, bool bigEndian)
		:
		fData(data),
		fSize(size),
		fBigEndian(bigEndian)
	{
	}

	// Subtracts instead of adding, as offset + length could wrap round and pass. The U16, U32 and
	// U64 readers check nothing, so their callers settle the range first.
	bool Has(uint64 offset, uint64 length) const
	{
		return offset <= fSize && length <= fSize - offset;
	}

	uint16 U16(size_t offset) const
	{
		const uint8* p = fData + offset;
		return fBigEndian ? (uint16)(p[0] << 8 | p[1])
			: (uint16)(p[1] << 8 | p[0]);
	}

	uint32 U32(size_t offset) const
	{
		const uint8* p = fData + offset;
		if (fBigEndian)
			return (uint32)p[0] << 24 | (uint32)p[1] << 16 | (uint32)p[2] << 8
				| p[3];
		return (uint32)p[3] << 24 | (uint32)p[2] << 16 | (uint32)p[1] << 8
			| p[0];
	}

	uint64 U64(size_t offset) const
	{
		uint64 a = U32(offset);
		uint64 b = U32(offset + 4);
		// Each half is already in the chosen order; what remains is which half is the high one.
		return fBigEndian ? (a << 32 | b) : (b << 32 | a);
	}

	const uint8*	fData;
	size_t			fSize;
	bool			fBigEndian;
};


// Stores little-endian whatever the host's order. The four bytes must exist already; append32
// makes room for them.
void
put32(std::vector<uint8>& out, size_t offset, uint32 value)
{
	out[offset] = value & 0xFF;
	out[offset + 1] = (value >> 8) & 0xFF;
	out[offset + 2] = (value >> 16) & 0xFF;
	out[offset + 3] = value >> 24;
}


void
append32(std::vector<uint8>& out, uint32 value)
{
	out.resize(out.size() + 4);
	put32(out, out.size() - 4, value);
}


// Reads eight bytes, so the caller makes sure they are there. All are 0xFF, which makes the test
// independent of byte order.
bool
is_separator(const uint8* p)
{
	for (int i = 0; i < 8; i++) {
		if (p[i] != 0xFF)
			return false;
	}
	return true;
}


// Data of the platform's numeric types is stored in the writer's order;
// a big-endian container has it swapped.
void
swap_data(type_code type, std::vector<uint8>& data)
{
	size_t width = 0;
	size_t limit = data.size();
	switch (type) {
		case B_INT16_TYPE:
		case B_UINT16_TYPE:
			width = 2;
			break;
		case B_INT32_TYPE:
		case B_UINT32_TYPE:
		case B_FLOAT_TYPE:
		case B_SIZE_T_TYPE:
		case B_SSIZE_T_TYPE:
		case B_TIME_TYPE:
		case B_POINT_TYPE:
		case B_RECT_TYPE:
			width = 4;
			break;
		case B_INT64_TYPE:
		case B_UINT64_TYPE:
		case B_DOUBLE_TYPE:
		case B_OFF_T_TYPE:
			width = 8;
			break;
		case 'APPV':
			// only the five numbers of the version record
			width = 4;
			limit = min_c(limit, (size_t)20);
			break;
		// Bytes of other types have no known structure and stay as stored.
		default:
			return;
	}
	// Reverses each whole value; a short rest stays as it is. Ten bytes of B_INT32_TYPE have the
	// first eight swapped as two values and the last two left alone.
	for (size_t i = 0; i + width <= limit; i += width) {
		for (size_t j = 0; j < width / 2; j++) {
			uint8 t = data[i + j];
			data[i + j] = data[i + width - 1 - j];
			data[i + width - 1 - j] = t;
		}
	}
}


typedef BPrivate::ResourceSource Source;


// Borrows the bytes, which must outlive the source.
class MemorySource : public Source {
public:
	MemorySource(const uint8* data, size_t size)
		:
		fData(data),
		fSize(size)
	{
	}

	uint64 Size() const override { return fSize; }

	bool Read(uint64 offset, void* buffer, size_t length) const override
	{
		if (offset > fSize || length > fSize - offset)
			return false;
		// An empty buffer may come with a null pointer, which memcpy must not be given even for
		// zero bytes.
		if (length > 0)
			memcpy(buffer, fData + offset, length);
		return true;
	}

private:
	const uint8*	fData;
	size_t			fSize;
};


// Borrows the descriptor; whoever opened it closes it. pread leaves the file position alone, so
// reads can come in any order.
class FileSource : public Source {
public:
	FileSource(int fd, uint64 size)
		:
		fFD(fd),
		fSize(size)
	{
	}

	uint64 Size() const override { return fSize; }

	bool Read(uint64 offset, void* buffer, size_t length) const override
	{
		if (offset > fSize || length > fSize - offset)
			return false;
		size_t done = 0;
		while (done < length) {
			ssize_t n = pread(fFD, (uint8*)buffer + done, length - done,
				offset + done);
			if (n < 0 && errno == EINTR)
				continue;
			// Zero means that the file has become shorter than the size given at the start.
			if (n <= 0)
				return false;
			done += n;
		}
		return true;
	}

private:
	int		fFD;
	uint64	fSize;
};


// The same wrap-proof test as Reader::Has, for ranges within a file or container.
bool
fits(uint64 offset, uint64 length, uint64 size)
{
	return offset <= size && length <= size - offset;
}


// Finds where the container of an ELF file starts (and where the ELF data
// ends). B_BAD_DATA when the headers point outside the file.
status_t
elf_container_offset(const Source& source, uint64* _elfEnd, uint64* _start)
{
	uint64 size = source.Size();
	// Room for an ELF header of up to 96 bytes; the standard ones take 52 or 64.
	uint8 header[96];
	size_t headerSize = min_c(size, (uint64)sizeof(header));
	if (headerSize < 16 || !source.Read(0, header, headerSize)
		|| memcmp(header, "\x7F" "ELF", 4) != 0)
		return B_BAD_TYPE;
	uint8 elfClass = header[4];
	uint8 encoding = header[5];
	if (header[6] != 1 || (elfClass != 1 && elfClass != 2)
		|| (encoding != 1 && encoding != 2))
		return B_BAD_DATA;

	bool is64 = elfClass == 2;
	bool bigEndian = encoding == 2;
	Reader r(header, headerSize, bigEndian);
	uint64 minHeader = is64 ? 64 : 52;
	if (!r.Has(0, minHeader))
		return B_BAD_DATA;

	uint64 phOffset, shOffset;
	uint32 ehSize, phEntrySize, phCount, shEntrySize, shCount;
	// Addresses and offsets are eight bytes wide in the 64-bit format and four in the 32-bit one,
	// so the later fields lie elsewhere.
	if (is64) {
		phOffset = r.U64(32);
		shOffset = r.U64(40);
		ehSize = r.U16(52);
		phEntrySize = r.U16(54);
		phCount = r.U16(56);
		shEntrySize = r.U16(58);
		shCount = r.U16(60);
	} else {
		phOffset = r.U32(28);
		shOffset = r.U32(32);
		ehSize = r.U16(40);
		phEntrySize = r.U16(42);
		phCount = r.U16(44);
		shEntrySize = r.U16(46);
		shCount = r.U16(48);
	}
	if (ehSize < minHeader || ehSize > 96 || !r.Has(0, ehSize))
		return B_BAD_DATA;

	// Grows to the furthest file byte that the header, the two tables, the segments or the
	// sections claim. What lies beyond it is not part of the ELF data.
	uint64 end = ehSize;
	uint64 alignment = kMinELF32Alignment;
	uint8 entry[64];
	Reader e(entry, sizeof(entry), bigEndian);

	if (phOffset != 0) {
		uint64 minEntry = is64 ? 56 : 32;
		if (phCount > 0 && phEntrySize < minEntry)
			return B_BAD_DATA;
		// Both factors come from 16-bit fields, so the product cannot overflow.
		uint64 tableSize = (uint64)phEntrySize * phCount;
		if (!fits(phOffset, tableSize, size))
			return B_BAD_DATA;
		end = max_c(end, phOffset + tableSize);
		// Steps by the entry size the file states but reads just the standard part, which fits the
		// 64-byte entry buffer.
		for (uint32 i = 0; i < phCount; i++) {
			if (!source.Read(phOffset + (uint64)i * phEntrySize, entry,
					minEntry))
				return B_IO_ERROR;
			// A null segment's other fields carry no meaning.
			if (e.U32(0) == 0)
				continue;
			uint64 offset = is64 ? e.U64(8) : e.U32(4);
			uint64 fileSize = is64 ? e.U64(32) : e.U32(16);
			uint64 align = is64 ? e.U64(48) : e.U32(28);
			if (!fits(offset, fileSize, size))
				return B_BAD_DATA;
			end = max_c(end, offset + fileSize);
			alignment = max_c(alignment, align);
		}
	}

	if (shOffset != 0) {
		uint64 minEntry = is64 ? 64 : 40;
		if (shCount > 0 && shEntrySize < minEntry)
			return B_BAD_DATA;
		uint64 tableSize = (uint64)shEntrySize * shCount;
		if (!fits(shOffset, tableSize, size))
			return B_BAD_DATA;
		end = max_c(end, shOffset + tableSize);
		for (uint32 i = 0; i < shCount; i++) {
			if (!source.Read(shOffset + (uint64)i * shEntrySize, entry,
					minEntry))
				return B_IO_ERROR;
			uint32 type = e.U32(4);
			// Type 0 is an inactive entry. Type 8, SHT_NOBITS, has a size but takes no bytes in
			// the file, so counting it would push the end too far.
			if (type == 0 || type == 8)
				continue;
			uint64 offset = is64 ? e.U64(24) : e.U32(16);
			uint64 sectionSize = is64 ? e.U64(32) : e.U32(20);
			if (!fits(offset, sectionSize, size))
				return B_BAD_DATA;
			end = max_c(end, offset + sectionSize);
		}
	}

	// 64-bit files use a fixed alignment, 32-bit ones the largest among their segments, but at
	// least 32. A 32-bit end of 5000 with alignment 4096 starts the container at 8192; a 64-bit
	// end of 5001 starts it at 5008. The value is never zero, so the division below is defined.
	if (is64)
		alignment = kELF64Alignment;
	else if (alignment > kMaxELF32Alignment)
		return B_BAD_DATA;

	*_elfEnd = end;
	*_start = (end + alignment - 1) / alignment * alignment;
	return B_OK;
}


// On B_OK the caller owns the descriptor; on failure none is left open and the outputs are
// untouched.
status_t
open_file(const char* path, int* _fd, uint64* _size)
{
	int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		if (errno == ENOENT)
			return B_ENTRY_NOT_FOUND;
		return B_PERMISSION_DENIED;
	}
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
		close(fd);
		return B_BAD_TYPE;
	}
	*_fd = fd;
	*_size = st.st_size;
	return B_OK;
}


status_t
read_file(const char* path, std::vector<uint8>& out)
{
	int fd;
	uint64 size;
	status_t status = open_file(path, &fd, &size);
	if (status != B_OK)
		return status;
	try {
		// The size comes from the file and may be more than memory holds, so the failure becomes a
		// status here, after closing the descriptor.
		out.resize(size);
	} catch (const std::bad_alloc&) {
		close(fd);
		return B_NO_MEMORY;
	}
	FileSource source(fd, size);
	bool ok = source.Read(0, out.data(), out.size());
	close(fd);
	return ok ? B_OK : B_IO_ERROR;
}


// Whole or not at all (see AtomicFile); keeps the target's mode, so an
// executable stays executable. errno tells why it failed.
status_t
write_file(const char* path, const std::vector<uint8>& head,
	const void* tail, size_t tailSize)
{
	BPrivate::AtomicFile file;
	int error = file.Open(path);
	if (error == 0)
		error = file.Write(head.data(), head.size());
	if (error == 0)
		error = file.Write(tail, tailSize);
	if (error == 0)
		error = file.Commit();
	if (error == 0)
		return B_OK;
	// Comes before errno is set, as the clean-up may change it.
	file.Discard();
	errno = error;
	switch (error) {
		case EACCES:
		case EPERM:
		case EROFS:
			return B_PERMISSION_DENIED;
		case ENOENT:
			return B_ENTRY_NOT_FOUND;
		case ENOMEM:
			return B_NO_MEMORY;
		default:
			return B_IO_ERROR;
	}
}

} // namespace


struct BResourcesPrivateData {
	std::vector<ResourceItem> items;

	~BResourcesPrivateData()
	{
		Clear();
	}

	void Clear()
	{
		// Frees the blocks LoadResource handed out, so those pointers end here.
		for (ResourceItem& item : items)
			free(item.loaded);
		items.clear();
	}

	// Gives the first match in list order. The pointer is good until the list changes.
	ResourceItem* Find(type_code type, int32 id)
	{
		for (ResourceItem& item : items) {
			if (item.type == type && item.id == id)
				return &item;
		}
		return NULL;
	}

	// A null name looks for a resource without a name, which is stored as an empty string.
	ResourceItem* Find(type_code type, const char* name)
	{
		if (name == NULL)
			name = "";
		for (ResourceItem& item : items) {
			if (item.type == type && item.name == name)
				return &item;
		}
		return NULL;
	}
};


BResources::BResources()
	:
	fData(new BResourcesPrivateData),
	fInitStatus(B_NO_INIT)
{
}


BResources::BResources(const char* path, bool clobber)
	:
	fData(new BResourcesPrivateData),
	fInitStatus(B_NO_INIT)
{
	SetTo(path, clobber);
}


BResources::~BResources()
{
	delete fData;
}


status_t
BResources::SetTo(const char* path, bool clobber)
{
	Unset();
	if (path == NULL)
		return fInitStatus = B_BAD_VALUE;
	// Starts an empty set without opening the file; the path is not remembered, so saving names it
	// again.
	if (clobber)
		return fInitStatus = B_OK;

	int fd;
	uint64 size;
	status_t status = open_file(path, &fd, &size);
	if (status != B_OK)
		return fInitStatus = status;

	FileSource source(fd, size);
	status = _Parse(source);
	close(fd);
	// Parsing may fail after some items were added; a half-read set is not kept.
	if (status != B_OK)
		fData->Clear();
	return fInitStatus = status;
}


status_t
BResources::SetToBuffer(const void* data, size_t size)
{
	Unset();
	if (data == NULL && size > 0)
		return fInitStatus = B_BAD_VALUE;
	// Parsing copies what it keeps, so the caller's buffer is free to go once this returns.
	MemorySource source((const uint8*)data, size);
	status_t status = _Parse(source);
	if (status != B_OK)
		fData->Clear();
	return fInitStatus = status;
}


void
BResources::Unset()
{
	fData->Clear();
	fInitStatus = B_NO_INIT;
}


status_t
BResources::InitCheck() const
{
	return fInitStatus;
}


namespace {

// Copies the data on the first request and hands out the same block after that. The item keeps
// ownership, so callers do not free it. The size is left alone when nothing is found.
const void*
load(ResourceItem* item, size_t* _size)
{
	if (item == NULL)
		return NULL;
	if (item->loaded == NULL) {
		// Even an empty resource gets its own block, so that a non-null
		// pointer means "found".
		item->loaded = malloc(item->data.size() + 1);
		if (item->loaded == NULL)
			return NULL;
		if (!item->data.empty())
			memcpy(item->loaded, item->data.data(), item->data.size());
	}
	if (_size != NULL)
		*_size = item->data.size();
	return item->loaded;
}

} // namespace


const void*
BResources::LoadResource(type_code type, int32 id, size_t* _size)
{
	return load(fData->Find(type, id), _size);
}


// The resource of that name, even where another of its type has its ID
// and comes first.
const void*
BResources::LoadResource(type_code type, const char* name, size_t* _size)
{
	return load(fData->Find(type, name), _size);
}


status_t
BResources::RemoveResource(const void* resource)
{
	if (resource == NULL)
		return B_BAD_VALUE;
	for (ResourceItem& item : fData->items) {
		if (item.loaded == resource) {
			free(item.loaded);
			item.loaded = NULL;
			return B_OK;
		}
	}
	return B_BAD_VALUE;
}


// Takes out the first match alone; a second resource of the same type and ID stays. The items
// behind it move down by one index.
status_t
BResources::RemoveResource(type_code type, int32 id)
{
	std::vector<ResourceItem>& items = fData->items;
	for (size_t i = 0; i < items.size(); i++) {
		if (items[i].type == type && items[i].id == id) {
			free(items[i].loaded);
			items.erase(items.begin() + i);
			return B_OK;
		}
	}
	return B_BAD_VALUE;
}


bool
BResources::HasResource(type_code type, int32 id)
{
	return fData->Find(type, id) != NULL;
}


bool
BResources::HasResource(type_code type, const char* name)
{
	return fData->Find(type, name) != NULL;
}


// The name points into the item, so it is good until the set changes.
bool
BResources::GetResourceInfo(int32 byIndex, type_code* typeFound,
	int32* idFound, const char** nameFound, size_t* lengthFound)
{
	if (byIndex < 0 || (size_t)byIndex >= fData->items.size())
		return false;
	const ResourceItem& item = fData->items[byIndex];
	if (typeFound != NULL)
		*typeFound = item.type;
	if (idFound != NULL)
		*idFound = item.id;
	if (nameFound != NULL)
		*nameFound = item.name.c_str();
	if (lengthFound != NULL)
		*lengthFound = item.data.size();
	return true;
}


bool
BResources::GetResourceInfo(type_code byType, int32 andIndex, int32* idFound,
	const char** nameFound, size_t* lengthFound)
{
	if (andIndex < 0)
		return false;
	for (const ResourceItem& item : fData->items) {
		// The index counts down on items of the wanted type, as the type test comes first. With
		// andIndex 1, the first match lowers it to 0 and is passed over, and the second is
		// returned.
		if (item.type != byType || andIndex-- > 0)
			continue;
		if (idFound != NULL)
			*idFound = item.id;
		if (nameFound != NULL)
			*nameFound = item.name.c_str();
		if (lengthFound != NULL)
			*lengthFound = item.data.size();
		return true;
	}
	return false;
}


int32
BResources::CountResources() const
{
	return (int32)fData->items.size();
}


status_t
BResources::AddResource(type_code type, int32 id, const void* data,
	size_t length, const char* name)
{
	if (data == NULL && length > 0)
		return B_BAD_VALUE;
	// At the limit an existing resource can still be replaced, since that does not make the set
	// larger.
	if (fData->items.size() >= kMaxResourceCount && !HasResource(type, id))
		return B_NO_MEMORY;

	// The new item is complete before the old one goes: data may point into the resource being
	// replaced, and a copy that fails leaves the set as it was.
	ResourceItem item;
	item.type = type;
	item.id = id;
	item.loaded = NULL;
	try {
		if (name != NULL)
			item.name = name;
		if (length > 0) {
			const uint8* bytes = (const uint8*)data;
			item.data.assign(bytes, bytes + length);
		}
		// Repeated because a loaded set can hold several resources of this type and ID; the new
		// one takes the place of all and goes to the end.
		while (RemoveResource(type, id) == B_OK) {
		}
		fData->items.push_back(std::move(item));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	// Adding makes an unset object usable; the status of a failed load stays.
	if (fInitStatus == B_NO_INIT)
		fInitStatus = B_OK;
	return B_OK;
}


// Lays out header, index, a filler section, data and info table in that order. One resource of 5
// bytes has an index of 1536 bytes, data at 68 + 1536 + 360 = 1964 and its info table at 1969. The
// result is malloc'd for the caller to free.
status_t
BResources::Flatten(void** _buffer, size_t* _size) const
{
	if (_buffer == NULL || _size == NULL)
		return B_BAD_VALUE;

	const std::vector<ResourceItem>& items = fData->items;
	uint32 count = items.size();
	uint32 indexSize = index_section_size(count);
	uint32 dataOffset = kIndexSectionOffset + indexSize + kUnknownSectionSize;

	uint64 dataSize = 0;
	for (const ResourceItem& item : items)
		dataSize += item.data.size();
	// Offsets are stored in 32 bits, so the sum is formed in 64 bits and data beyond that reach is
	// refused.
	if (dataOffset + dataSize > 0xFFFFFFFF)
		return B_BAD_VALUE;

	std::vector<uint8> out;
	try {
		// admin area, pattern first
		out.resize(dataOffset);
		// Real fields overwrite the filler afterwards. Index slots left over keep it, and that is
		// how the reader knows where the entries stop.
		for (uint32 p = 0; p < dataOffset; p += 4)
			put32(out, p, pattern_at(p));
		put32(out, 0, kResourcesHeaderMagic);
		put32(out, 4, count);
		put32(out, 8, kIndexSectionOffset);
		put32(out, 12, kIndexSectionOffset + indexSize);
		for (uint32 p = 16; p < kResourcesHeaderSize; p += 4)
			put32(out, p, 0);

		// info table, built first for its size
		std::vector<uint8> info;
		for (size_t i = 0; i < items.size(); i++) {
			const ResourceItem& item = items[i];
			// Neighbours of one type share a block opened by the type. Types A, A, B give two
			// blocks; A, B, A give three, because the order of the items is kept.
			if (i == 0 || items[i - 1].type != item.type) {
				if (i > 0)
					info.insert(info.end(), 8, 0xFF);
				append32(info, item.type);
			}
			append32(info, item.id);
			// Counts from 1, and ties this record to the index entry at that place.
			append32(info, i + 1);
			// Counts the closing zero byte: "icon" is stored as 5, no name as 0. The cap keeps the
			// size within its 16 bits, at most 0xFFFF.
			uint16 nameSize = item.name.empty()
				? 0 : min_c(item.name.size(), (size_t)0xFFFE) + 1;
			info.push_back(nameSize & 0xFF);
			info.push_back(nameSize >> 8);
			if (nameSize > 0) {
				info.insert(info.end(), item.name.begin(),
					item.name.begin() + (nameSize - 1));
				info.push_back(0);
			}
		}
		// The end record: the checksum covers what comes before it, this last separator included,
		// and the zero word after it tells the reader that a checksum is there.
		info.insert(info.end(), 8, 0xFF);
		append32(info,
			BPrivate::big_endian_checksum(info.data(), info.size()));
		append32(info, 0);

		uint32 infoOffset = dataOffset + dataSize;
		// The index section's header, which _ParseContainer compares with its own figures. Words
		// not set here keep the filler.
		put32(out, 68, kIndexSectionOffset);
		put32(out, 72, indexSize);
		put32(out, 80, kIndexSectionOffset + indexSize);
		put32(out, 84, kUnknownSectionSize);
		put32(out, 188, infoOffset);
		put32(out, 192, info.size());

		// Entries hold offsets from the container's start. They follow the list order, which is
		// also the order in which the data is appended below.
		uint32 offset = dataOffset;
		for (size_t i = 0; i < items.size(); i++) {
			size_t entry = kIndexSectionOffset + kIndexHeaderSize
				+ kIndexEntrySize * i;
			put32(out, entry, offset);
			put32(out, entry + 4, items[i].data.size());
			put32(out, entry + 8, 0);
			offset += items[i].data.size();
		}

		out.reserve(infoOffset + info.size());
		for (const ResourceItem& item : items)
			out.insert(out.end(), item.data.begin(), item.data.end());
		out.insert(out.end(), info.begin(), info.end());
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}

	void* buffer = malloc(out.size());
	if (buffer == NULL)
		return B_NO_MEMORY;
	memcpy(buffer, out.data(), out.size());
	*_buffer = buffer;
	*_size = out.size();
	return B_OK;
}


status_t
BResources::WriteTo(const char* path)
{
	if (path == NULL)
		return B_BAD_VALUE;
	void* buffer;
	size_t size;
	status_t status = Flatten(&buffer, &size);
	if (status != B_OK)
		return status;
	// The four bytes in front of a container in a file of its own; _Parse accordingly starts at
	// offset 4.
	std::vector<uint8> head = {'R', 'S', 0, 0};
	status = write_file(path, head, buffer, size);
	// Saved across free so that the caller can still read the reason for a failure.
	int error = errno;
	free(buffer);
	errno = error;
	return status;
}


status_t
BResources::AttachTo(const char* elfPath)
{
	if (elfPath == NULL)
		return B_BAD_VALUE;
	std::vector<uint8> file;
	status_t status = read_file(elfPath, file);
	if (status != B_OK)
		return status;

	uint64 elfEnd, start;
	MemorySource source(file.data(), file.size());
	// The ELF end leaves out a container attached before, so attaching again replaces it instead
	// of adding a second one.
	status = elf_container_offset(source, &elfEnd, &start);
	if (status != B_OK)
		return status;
	// Byte 5 is the ELF encoding, 1 for little-endian. Bytes 0 to 15 are known to exist, as
	// elf_container_offset has succeeded.
	if (file[5] != 1)
		return B_BAD_TYPE;	// we write little-endian containers only

	void* buffer;
	size_t size;
	status = Flatten(&buffer, &size);
	if (status != B_OK)
		return status;
	// The gap up to the aligned start is zero, whatever it held before.
	file.resize(elfEnd);
	file.resize(start, 0);
	status = write_file(elfPath, file, buffer, size);
	int error = errno;
	free(buffer);
	errno = error;
	return status;
}


status_t
BResources::_Parse(const BPrivate::ResourceSource& source)
{
	uint64 size = source.Size();
	uint8 magic[8];
	// A file shorter than eight bytes gives a shorter magic, and each comparison below first
	// checks that it has enough bytes.
	size_t magicSize = min_c(size, (uint64)sizeof(magic));
	if (!source.Read(0, magic, magicSize))
		return B_IO_ERROR;

	uint64 start;
	bool bigEndian = false;
	if (magicSize >= 4 && memcmp(magic, "\x7F" "ELF", 4) == 0) {
		uint64 elfEnd;
		status_t status = elf_container_offset(source, &elfEnd, &start);
		if (status != B_OK)
			return status;
		// An executable without a container is a valid, empty set.
		if (start >= size)
			return B_OK;
		bigEndian = magic[5] == 2;
	} else if (magicSize >= 2 && magic[0] == 'R' && magic[1] == 'S') {
		start = 4;
	} else if (size >= kPPCHeaderSize && memcmp(magic, "Joy!resf", 8) == 0) {
		start = kPPCHeaderSize;
		bigEndian = true;
	} else
		return B_BAD_TYPE;

	// The tables are sized by numbers from the file, so running out of memory is an expected
	// outcome here.
	try {
		return _ParseContainer(source, start, bigEndian);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}


status_t
BResources::_ParseContainer(const BPrivate::ResourceSource& source,
	uint64 start, bool bigEndian)
{
	uint64 containerSize = source.Size() - start;
	uint8 header[kResourcesHeaderSize];
	if (containerSize < kResourcesHeaderSize
		|| !source.Read(start, header, sizeof(header)))
		return B_BAD_DATA;
	Reader h(header, sizeof(header), bigEndian);
	// The header's own magic has the last word on byte order: if it does not match as expected,
	// the other order is tried before giving up.
	if (h.U32(0) != kResourcesHeaderMagic) {
		h.fBigEndian = !h.fBigEndian;
		if (h.U32(0) != kResourcesHeaderMagic)
			return B_BAD_DATA;
	}
	bigEndian = h.fBigEndian;

	uint32 count = h.U32(4);
	if (count > kMaxResourceCount || h.U32(8) != kIndexSectionOffset)
		return B_BAD_DATA;
	// Section sizes follow from the count alone. The stored ones must match exactly, so the layout
	// has to stay in step with Flatten.
	uint32 indexSize = index_section_size(count);
	uint32 adminSize = kIndexSectionOffset + indexSize;
	if (h.U32(12) != adminSize
		|| !fits(0, (uint64)adminSize + kUnknownSectionSize, containerSize))
		return B_BAD_DATA;

	// The admin area: header and index section.
	std::vector<uint8> admin(adminSize);
	if (!source.Read(start, admin.data(), admin.size()))
		return B_IO_ERROR;
	Reader r(admin.data(), admin.size(), bigEndian);
	if (r.U32(68) != kIndexSectionOffset || r.U32(72) != indexSize
		|| r.U32(80) != adminSize || r.U32(84) != kUnknownSectionSize)
		return B_BAD_DATA;
	uint32 infoOffset = r.U32(188);
	uint32 infoSize = r.U32(192);
	// Checked before the table is allocated, so a false size cannot ask for more than the
	// container holds.
	if (!fits(infoOffset, infoSize, containerSize))
		return B_BAD_DATA;

	// Index entries, up to the pattern or the end of the index section.
	struct Entry {
		uint32 offset;
		uint32 size;
		bool hasInfo;
	};
	std::vector<Entry> entries;
	// Runs through the whole section rather than stopping at count.
	for (uint32 p = kIndexSectionOffset + kIndexHeaderSize;
			p + kIndexEntrySize <= adminSize; p += kIndexEntrySize) {
		uint32 offset = r.U32(p);
		uint32 length = r.U32(p + 4);
		uint32 zero = r.U32(p + 8);
		// A slot is three words, as long as the filler, so each unused one reads the same: 0,
		// 0xFFFFFFFF, 0x3E9.
		if (offset == pattern_at(p) && length == pattern_at(p + 4)
			&& zero == pattern_at(p + 8))
			break;
		// An entry outside the container is an error among the first count entries; after those it
		// just ends the list.
		if (!fits(offset, length, containerSize)) {
			if (entries.size() < count)
				return B_BAD_DATA;
			break;
		}
		entries.push_back({offset, length, false});
	}

	// Info table, with its checksum when the end record is there.
	std::vector<uint8> table(infoSize);
	if (!source.Read(start + infoOffset, table.data(), table.size()))
		return B_IO_ERROR;
	const uint8* info = table.data();
	Reader tr(info, infoSize, bigEndian);
	size_t infoEnd = infoSize;
	// A last word of zero announces the end record. The checksum is compared over the bytes before
	// it, and infoEnd then keeps those eight bytes out of the record loop.
	if (infoSize >= 8 && tr.U32(infoSize - 4) == 0) {
		infoEnd = infoSize - 8;
		if (tr.U32(infoEnd) != BPrivate::big_endian_checksum(info, infoEnd))
			return B_BAD_DATA;
	}

	struct Info {
		type_code type;
		int32 id;
		std::string name;
		uint32 index;
	};
	std::vector<Info> infos;
	Reader ir(info, infoEnd, bigEndian);
	size_t p = 0;
	while (p < infoEnd) {
		// Skips the separators between blocks and the one after the last block.
		if (ir.Has(p, 8) && is_separator(info + p)) {
			p += 8;
			continue;
		}
		if (!ir.Has(p, 4))
			return B_BAD_DATA;
		type_code type = ir.U32(p);
		p += 4;
		// A type is followed by at least one record; records go on until a separator or the end of
		// the table.
		do {
			// The fixed part of a record: 4 bytes of ID, 4 of index and 2 of name size.
			if (!ir.Has(p, 10))
				return B_BAD_DATA;
			int32 id = (int32)ir.U32(p);
			uint32 index = ir.U32(p + 4);
			uint16 nameSize = ir.U16(p + 8);
			p += 10;
			if (!ir.Has(p, nameSize))
				return B_BAD_DATA;
			const char* name = (const char*)info + p;
			// Stops at the zero byte or at the stated size, so a name without a terminator stays
			// within the table.
			size_t nameLength = strnlen(name, nameSize);
			p += nameSize;
			// A record for an entry that does not exist is ignored. p is already past it, and
			// continue goes to the loop's condition, so parsing moves on.
			if (index < 1 || index > entries.size())
				continue;
			// Two records for one entry would give the same data two identities.
			if (entries[index - 1].hasInfo)
				return B_BAD_DATA;
			entries[index - 1].hasInfo = true;
			infos.push_back({type, id, std::string(name, nameLength), index});
		} while (p < infoEnd && !(ir.Has(p, 8) && is_separator(info + p)));
	}

	// Resources in index order; entries without an info are dropped. The
	// writer lays data out back to back: entries that claim more than the
	// container holds overlap, and would make a huge set of a small file.
	std::vector<const Info*> byIndex(entries.size(), NULL);
	uint64 total = 0;
	// The pointers lead into infos, which must not grow from here on.
	for (const Info& i : infos) {
		byIndex[i.index - 1] = &i;
		total += entries[i.index - 1].size;
	}
	if (total > containerSize)
		return B_BAD_DATA;
	std::vector<ResourceItem>& items = fData->items;
	for (size_t i = 0; i < entries.size(); i++) {
		if (byIndex[i] == NULL)
			continue;
		ResourceItem item;
		item.type = byIndex[i]->type;
		item.id = byIndex[i]->id;
		item.name = byIndex[i]->name;
		item.loaded = NULL;
		item.data.resize(entries[i].size);
		if (!source.Read(start + entries[i].offset, item.data.data(),
				item.data.size()))
			return B_IO_ERROR;
		// From here on items hold little-endian data, the order in which Flatten writes them.
		if (bigEndian)
			swap_data(item.type, item.data);
		items.push_back(std::move(item));
	}
	return B_OK;
}


// #pragma mark - the tools' access


const void*
BPrivate::ResourcesAccess::DataAt(const BResources& resources, int32 index,
	size_t* _size)
{
	const std::vector<ResourceItem>& items = resources.fData->items;
	if (index < 0 || (size_t)index >= items.size())
		return NULL;
	const ResourceItem& item = items[(size_t)index];
	if (_size != NULL)
		*_size = item.data.size();
	// an empty resource is found too
	static const uint8 kNothing = 0;
	// An empty vector may give a null pointer, which callers would take for a missing resource, so
	// a static byte stands in. Other data is the item's own storage, separate from the block
	// LoadResource makes.
	return item.data.empty() ? &kNothing : item.data.data();
}


status_t
BPrivate::ResourcesAccess::Append(BResources& resources, type_code type,
	int32 id, const void* data, size_t length, const char* name)
{
	if (data == NULL && length > 0)
		return B_BAD_VALUE;
	std::vector<ResourceItem>& items = resources.fData->items;
	// Nothing is replaced here, so the limit holds without the exception AddResource makes.
	if (items.size() >= kMaxResourceCount)
		return B_NO_MEMORY;
	try {
		ResourceItem item;
		item.type = type;
		item.id = id;
		item.loaded = NULL;
		if (name != NULL)
			item.name = name;
		if (length > 0)
			item.data.assign((const uint8*)data, (const uint8*)data + length);
		items.push_back(std::move(item));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	// As in AddResource, a first item turns an unset object into a valid one.
	if (resources.fInitStatus == B_NO_INIT)
		resources.fInitStatus = B_OK;
	return B_OK;
}


// Later items move down by one, so a caller removing several works from the highest index to the
// lowest.
status_t
BPrivate::ResourcesAccess::RemoveAt(BResources& resources, int32 index)
{
	std::vector<ResourceItem>& items = resources.fData->items;
	if (index < 0 || (size_t)index >= items.size())
		return B_BAD_INDEX;
	// The loaded block goes first, as erasing the item would lose its only pointer.
	free(items[(size_t)index].loaded);
	items.erase(items.begin() + index);
	return B_OK;
}
