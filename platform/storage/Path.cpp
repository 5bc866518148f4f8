#include <Path.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <Entry.h>


// Turns path (absolute, or relative to the working directory) into the
// normalised absolute form; NULL when the working directory is unknown.
static char*
normalize_path(const char* path)
{
	std::string full;
	if (path[0] != '/') {
		char* cwd = getcwd(NULL, 0);
		if (cwd == NULL)
			return NULL;
		full = cwd;
		free(cwd);
		full += '/';
	}
	full += path;

	std::vector<std::string> parts;
	size_t start = 0;
	while (start <= full.size()) {
		size_t end = full.find('/', start);
		if (end == std::string::npos)
			end = full.size();
		std::string part = full.substr(start, end - start);
		if (part == "..") {
			if (!parts.empty())
				parts.pop_back();
		} else if (!part.empty() && part != ".")
			parts.push_back(part);
		start = end + 1;
	}

	std::string result;
	for (const std::string& part : parts)
		result += "/" + part;
	if (result.empty())
		result = "/";
	return strdup(result.c_str());
}


// #pragma mark - entry_ref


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
	char* normalized = normalize_path(path);
	if (normalized == NULL)
		return B_ENTRY_NOT_FOUND;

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
	ref->set_name(leaf);
	ref->fPath = normalized;
	return B_OK;
}


// #pragma mark - BPath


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


status_t
BPath::SetTo(const char* path, const char* leaf, bool)
{
	if (path == NULL || path[0] == '\0') {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	if (leaf != NULL && leaf[0] == '/') {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	std::string full(path);
	if (leaf != NULL && leaf[0] != '\0')
		full += "/" + std::string(leaf);
	// Normalise before letting go of the old path: path may point into it.
	char* normalized = normalize_path(full.c_str());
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
	if (path == NULL || path[0] == '/')
		return B_BAD_VALUE;
	std::string current(fName);
	return SetTo(current.c_str(), path, normalize);
}


const char*
BPath::Path() const
{
	return fName;
}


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


status_t
BPath::_Set(char* path)
{
	fName = path;
	fCStatus = path != NULL ? B_OK : B_NO_MEMORY;
	return fCStatus;
}
