/*
 * Holds one normalised absolute path in a string the object owns, together with a status. The
 * setters build the new string, release the old one and end in _Set, which records both; so B_OK
 * goes with a string, and any other status with none. Append and assignment from text reuse SetTo,
 * and comparisons look at the text alone.
 */
#include <Path.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include <Entry.h>

#include "storage/PathPrivate.h"


BPath::BPath()
	:
	fName(NULL),
	fCStatus(B_NO_INIT)
{
}


BPath::BPath(const BPath& path)
	:
	fName(NULL),
	fCStatus(B_NO_INIT)
{
	*this = path;
}


BPath::BPath(const entry_ref* ref)
	:
	fName(NULL),
	fCStatus(B_NO_INIT)
{
	SetTo(ref);
}


BPath::BPath(const char* dir, const char* leaf, bool normalize)
	:
	fName(NULL),
	fCStatus(B_NO_INIT)
{
	SetTo(dir, leaf, normalize);
}


BPath::~BPath()
{
	free(fName);
}


status_t
BPath::InitCheck() const
{
	return fCStatus;
}


status_t
BPath::SetTo(const entry_ref* ref)
{
	Unset();
	if (ref == NULL)
		return fCStatus = B_BAD_VALUE;
	if (ref->fPath == NULL)
		return fCStatus = B_ENTRY_NOT_FOUND;
	return _Set(strdup(ref->fPath));
}


// The last argument is ignored, as the path is normalised in any case.
status_t
BPath::SetTo(const char* path, const char* leaf, bool)
{
	if (path == NULL || path[0] == '\0') {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	// An absolute leaf is refused rather than joined, and the old path is lost with it.
	if (leaf != NULL && leaf[0] == '/') {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	std::string full(path);
	if (leaf != NULL && leaf[0] != '\0')
		full += "/" + std::string(leaf);
	// Normalise before letting go of the old path: path may point into it.
	char* normalized = BPrivate::normalize_path(full.c_str());
	Unset();
	if (normalized == NULL)
		return fCStatus = B_ENTRY_NOT_FOUND;
	return _Set(normalized);
}


void
BPath::Unset()
{
	free(fName);
	fName = NULL;
	fCStatus = B_NO_INIT;
}


status_t
BPath::Append(const char* path, bool normalize)
{
	if (fCStatus != B_OK)
		return fCStatus;
	// Unlike a failure in SetTo, this leaves the object's path and status as they were.
	if (path == NULL || path[0] == '/')
		return B_BAD_VALUE;
	// A copy, because SetTo frees fName while it works.
	std::string current(fName);
	return SetTo(current.c_str(), path, normalize);
}


const char*
BPath::Path() const
{
	return fName;
}


// Points into the object's string, so it lasts until the path changes; for the root it is "".
const char*
BPath::Leaf() const
{
	if (fName == NULL)
		return NULL;
	const char* slash = strrchr(fName, '/');
	return slash != NULL ? slash + 1 : fName;
}


status_t
BPath::GetParent(BPath* path) const
{
	if (path == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	if (strcmp(fName, "/") == 0) {
		path->Unset();
		return path->fCStatus = B_ENTRY_NOT_FOUND;
	}
	const char* slash = strrchr(fName, '/');
	// The root keeps its slash: "/a" gives length 1 and "/", while "/a/b" gives length 2 and "/a".
	size_t length = slash == fName ? 1 : slash - fName;
	// Built before the destination is touched, as it may be this object.
	char* parent = strndup(fName, length);
	if (parent == NULL)
		return B_NO_MEMORY;
	path->Unset();
	return path->_Set(parent);
}


bool
BPath::operator==(const BPath& item) const
{
	return *this == item.Path();
}


bool
BPath::operator==(const char* path) const
{
	// With a null on either side, the two are equal when both are null.
	if (fName == NULL || path == NULL)
		return fName == path;
	return strcmp(fName, path) == 0;
}


bool
BPath::operator!=(const BPath& item) const
{
	return !(*this == item);
}


bool
BPath::operator!=(const char* path) const
{
	return !(*this == path);
}


BPath&
BPath::operator=(const BPath& item)
{
	if (this == &item)
		return *this;
	Unset();
	if (item.fName != NULL)
		_Set(strdup(item.fName));
	else
		fCStatus = item.fCStatus;
	return *this;
}


BPath&
BPath::operator=(const char* path)
{
	if (path == NULL)
		Unset();
	else
		SetTo(path);
	return *this;
}


// Takes ownership of a malloc'd string without freeing the old one, so callers unset first. NULL
// stands for a failed copy.
status_t
BPath::_Set(char* path)
{
	fName = path;
	fCStatus = path != NULL ? B_OK : B_NO_MEMORY;
	return fCStatus;
}
