#ifndef _RESOURCES_H
#define _RESOURCES_H

#include <SupportDefs.h>

struct BResourcesPrivateData;
namespace BPrivate {
class ResourceSource;
class ResourcesAccess;
}

// The typed, numbered, optionally named blobs appended to an executable or
// kept in a stand-alone resource file. The stand-in reads the whole
// container once and serves from memory; changes reach a file only through
// WriteTo() or AttachTo().
class BResources {
public:
								BResources();
								BResources(const char* path,
									bool clobber = false);
	virtual						~BResources();

			// Reads the resources of an ELF file, a stand-alone resource
			// file ("RS") or a big-endian PPC resource file. B_OK also for an
			// ELF file without a container; B_BAD_TYPE for any other kind of
			// file, B_BAD_DATA for a damaged container or ELF header. With
			// clobber the file is not read and the set starts empty.
			status_t			SetTo(const char* path, bool clobber = false);
			// The same for a file's bytes already in memory.
			status_t			SetToBuffer(const void* data, size_t size);
			void				Unset();
			status_t			InitCheck() const;

			// The data belongs to this object; it stays valid until
			// RemoveResource(data) or the object goes away.
			const void*			LoadResource(type_code type, int32 id,
									size_t* _size);
			const void*			LoadResource(type_code type,
									const char* name, size_t* _size);

			// Releases a loaded copy only; the resource stays in the set and
			// loads again.
			status_t			RemoveResource(const void* resource);
			// Takes the resource out of the set.
			status_t			RemoveResource(type_code type, int32 id);

			bool				HasResource(type_code type, int32 id);
			bool				HasResource(type_code type, const char* name);

			bool				GetResourceInfo(int32 byIndex,
									type_code* typeFound, int32* idFound,
									const char** nameFound,
									size_t* lengthFound);
			bool				GetResourceInfo(type_code byType,
									int32 andIndex, int32* idFound,
									const char** nameFound,
									size_t* lengthFound);
			int32				CountResources() const;

			// Resources with the same type and id are replaced; the new one
			// goes to the end.
			status_t			AddResource(type_code type, int32 id,
									const void* data, size_t length,
									const char* name = NULL);

			// Writes a stand-alone resource file ("RS\0\0" + container).
			// The platform writes to a BFile, which the stand-in lacks.
			// Whole or not at all, through a symbolic link; on failure
			// errno holds the system's cause.
			status_t			WriteTo(const char* path);
			// Appends the container to an ELF file at the platform's
			// alignment, replacing one already attached. B_BAD_TYPE if the
			// file is not ELF. Written as WriteTo() writes.
			status_t			AttachTo(const char* elfPath);
			// The container alone, as it would be written.
			status_t			Flatten(void** _buffer, size_t* _size) const;

private:
	friend class BPrivate::ResourcesAccess;

								BResources(const BResources&);
			BResources&			operator=(const BResources&);

			status_t			_Parse(
									const BPrivate::ResourceSource& source);
			status_t			_ParseContainer(
									const BPrivate::ResourceSource& source,
									uint64 start, bool bigEndian);

private:
			BResourcesPrivateData* fData;
			status_t			fInitStatus;
};

#endif // _RESOURCES_H
