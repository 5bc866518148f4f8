// Feeds arbitrary bytes to the container reader. Whatever it accepts must
// write out and read back to the same resources.

#include <Resources.h>

#include <stdlib.h>
#include <string.h>


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BResources resources;
	if (resources.SetToBuffer(data, size) != B_OK)
		return 0;

	void* flat;
	size_t flatSize;
	if (resources.Flatten(&flat, &flatSize) != B_OK)
		return 0;
	// as a resource file
	uint8_t* file = (uint8_t*)malloc(flatSize + 4);
	memcpy(file, "RS\0\0", 4);
	memcpy(file + 4, flat, flatSize);
	free(flat);

	BResources again;
	if (again.SetToBuffer(file, flatSize + 4) != B_OK)
		abort();
	if (again.CountResources() != resources.CountResources())
		abort();
	for (int32 i = 0; i < resources.CountResources(); i++) {
		type_code type, type2;
		int32 id, id2;
		const char *name, *name2;
		size_t length, length2;
		resources.GetResourceInfo(i, &type, &id, &name, &length);
		again.GetResourceInfo(i, &type2, &id2, &name2, &length2);
		if (type != type2 || id != id2 || strcmp(name, name2) != 0
			|| length != length2)
			abort();
		size_t size1, size2;
		const void* a = resources.LoadResource(type, id, &size1);
		const void* b = again.LoadResource(type, id, &size2);
		// a set may hold an id twice; the first one is what both find
		if (a == NULL || b == NULL || size1 != size2
			|| memcmp(a, b, size1) != 0)
			abort();
	}
	free(file);
	return 0;
}
