// listres: prints the resources of resource files and executables.

#include <Resources.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "TypeCodes.h"


static const char*
failure_text(status_t status)
{
	switch (status) {
		case B_ENTRY_NOT_FOUND:
			return "no such file";
		case B_BAD_TYPE:
			return "not a resource file or executable";
		case B_BAD_DATA:
			return "damaged resource data";
		case B_PERMISSION_DENIED:
			return "cannot open file";
		default:
			return "cannot read resources";
	}
}


int
main(int argc, char** argv)
{
	if (argc < 2 || strcmp(argv[1], "-h") == 0
		|| strcmp(argv[1], "--help") == 0) {
		fprintf(stderr, "usage: listres <filename> [<filename> ...]\n");
		return 1;
	}

	unsigned long long total = 0;
	for (int i = 1; i < argc; i++) {
		BResources resources;
		status_t status = resources.SetTo(argv[i]);
		if (status != B_OK) {
			fprintf(stderr, "listres: %s: %s\n", argv[i],
				failure_text(status));
			return 1;
		}

		printf("File: %s\n", argv[i]);
		printf("%11s%6s%9s  %s\n", "Type", "ID", "Size", "Name");
		printf("----------- ----- --------  "
			"--------------------------------\n");
		type_code type;
		int32 id;
		const char* name;
		size_t size;
		for (int32 index = 0;
				resources.GetResourceInfo(index, &type, &id, &name, &size);
				index++) {
			printf("%11s%6d%9zu  \"%s\"\n", type_code_text(type).c_str(),
				(int)id, size, name);
			total += size;
		}
	}
	printf("\n%llu bytes total in resources.\n", total);
	return 0;
}
