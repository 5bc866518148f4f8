/*
 * Keeps an entry as device, directory inode and leaf name, together with a private copy of the
 * full path. get_ref_for_path fills all four from a normalised path, and each ref owns its two
 * strings. Renaming drops the path, after which a ref can still be compared but no longer turned
 * into a BPath.
 */
#include <Entry.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "storage/PathPrivate.h"


entry_ref::entry_ref()
	:
	device((dev_t)-1),
	directory((ino_t)-1),
	name(NULL),
	fPath(NULL)
{
}


entry_ref::entry_ref(dev_t device, ino_t directory, const char* name)
	:
	device(device),
	directory(directory),
	name(NULL),
	fPath(NULL)
{
	set_name(name);
}


entry_ref::entry_ref(const entry_ref& other)
	:
	device(other.device),
	directory(other.directory),
	name(other.name != NULL ? strdup(other.name) : NULL),
	fPath(other.fPath != NULL ? strdup(other.fPath) : NULL)
{
}


entry_ref::~entry_ref()
{
	free(name);
	free(fPath);
}


status_t
entry_ref::set_name(const char* newName)
{
	free(name);
	name = newName != NULL ? strdup(newName) : NULL;
	// The kept path no longer names this entry.
	free(fPath);
	fPath = NULL;
	return B_OK;
}


// The kept path takes no part; two refs without a name are equal when device and directory match.
bool
entry_ref::operator==(const entry_ref& other) const
{
	return device == other.device && directory == other.directory
		&& (name == other.name
			|| (name != NULL && other.name != NULL
				&& strcmp(name, other.name) == 0));
}


bool
entry_ref::operator!=(const entry_ref& other) const
{
	return !(*this == other);
}


entry_ref&
entry_ref::operator=(const entry_ref& other)
{
	if (this == &other)
		return *this;
	device = other.device;
	directory = other.directory;
	free(name);
	name = other.name != NULL ? strdup(other.name) : NULL;
	free(fPath);
	fPath = other.fPath != NULL ? strdup(other.fPath) : NULL;
	return *this;
}


status_t
get_ref_for_path(const char* path, entry_ref* ref)
{
	if (path == NULL || path[0] == '\0' || ref == NULL)
		return B_BAD_VALUE;
	char* normalized = BPrivate::normalize_path(path);
	if (normalized == NULL)
		return B_ENTRY_NOT_FOUND;

	// A normalised path has at least one slash. "/a/b" splits into "/a" and "b", "/a" into "/" and
	// "a", and the root into "/" and ".".
	const char* slash = strrchr(normalized, '/');
	std::string parent(normalized, slash == normalized ? 1 : slash - normalized);
	const char* leaf = slash[1] != '\0' ? slash + 1 : ".";

	struct stat st;
	if (stat(parent.c_str(), &st) != 0) {
		free(normalized);
		return errno == ENOMEM ? (status_t)B_NO_MEMORY
			: (status_t)B_ENTRY_NOT_FOUND;
	}
	ref->device = st.st_dev;
	ref->directory = st.st_ino;
	// Must come before fPath is assigned, since set_name frees and clears it. The ref then owns
	// normalized.
	ref->set_name(leaf);
	ref->fPath = normalized;
	return B_OK;
}
