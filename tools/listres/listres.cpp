// listres: prints the resources of resource files and executables.

#include "ResourceListing.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>


// The platform's listres says why a file cannot be read in this form.
static std::string
failure(const char* path, status_t status)
{
	const char* step = "reading resources failed";
	const char* cause;
	switch (status) {
		case B_ENTRY_NOT_FOUND:
			step = "opening file failed";
			cause = "No such file or directory";
			break;
		case B_PERMISSION_DENIED:
			step = "opening file failed";
			cause = "Permission denied";
			break;
		case B_BAD_TYPE:
			cause = "Not a resource file or executable";
			break;
		case B_BAD_DATA:
			cause = "Damaged resource data";
			break;
		default:
			cause = "Input/output error";
			break;
	}
	return std::string("listres: ") + step + " for \"" + path + "\": "
		+ cause;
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
		// the platform's listres opens the file first: a folder fails there
		struct stat st;
		if (stat(argv[i], &st) == 0 && S_ISDIR(st.st_mode)) {
			fprintf(stderr, "listres: opening file failed for \"%s\": Is a "
				"directory\n", argv[i]);
			return 1;
		}
		BResources resources;
		status_t status = resources.SetTo(argv[i]);
		if (status != B_OK) {
			fprintf(stderr, "%s\n", failure(argv[i], status).c_str());
			return 1;
		}

		total += print_listres_table(stdout, argv[i], resources);
	}
	printf("\n%llu bytes total in resources.\n", total);
	return 0;
}
