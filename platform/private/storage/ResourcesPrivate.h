#ifndef _RESOURCES_PRIVATE_H
#define _RESOURCES_PRIVATE_H

#include <Resources.h>


namespace BPrivate {

// What the resource tools need beyond the platform's API. A container may
// hold two resources of one type and ID; the API's lookups by type and ID
// reach only the first, so copying a set as it is goes by index.
class ResourcesAccess {
public:
	// The bytes of the resource at the index, or NULL; valid until the
	// set changes.
	static	const void*			DataAt(const BResources& resources,
									int32 index, size_t* _size);
	// Appends, keeping any resource of the same type and ID.
	static	status_t			Append(BResources& resources, type_code type,
									int32 id, const void* data, size_t length,
									const char* name);
	static	status_t			RemoveAt(BResources& resources, int32 index);
};

} // namespace BPrivate

#endif // _RESOURCES_PRIVATE_H
