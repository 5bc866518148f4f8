// xres: builds resource files and attaches resources to executables, or
// lists the resources of files.
//
//	xres -l <file>...
//	xres [-o <output>] [-x|-d TYPE[:ID]] [-a TYPE:ID[:NAME] (<file>|-s <string>)]
//		[-r TYPE[:ID]] [<input>]... [--] ...
//
// Commands run left to right. An output that is an ELF executable keeps its
// executable part and gets the new set in place of its old resources; any
// other output becomes a resource file. Nothing is written unless every
// command succeeds.

#include "ResourceListing.h"

#include "storage/ResourcesPrivate.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>


using BPrivate::ResourcesAccess;


// Arguments are handled in one pass: input files and -a commands fill in-memory resource sets, one
// per output path, while -o, -x and -d change the state that later commands see. Each resource
// taken in has to pass the include and exclude filters in force at that moment. Disk output comes
// last, after the whole command line has been worked through, so a bad argument or unreadable
// input ends the run with no output touched. Listing is a separate path that only reads.
static const off_t kMaxAddedFileSize = 100 * 1024 * 1024;


// Does not return, so callers need no error path after it and can rely on parsed values once they
// are past the call. Asking for help also ends with exit status 1.
static void
usage()
{
	fprintf(stderr,
		"usage: xres -l <file> ...\n"
		"       xres <command> ...\n"
		"commands:\n"
		"  <input file>                 add every resource of the file\n"
		"  -a <type>:<id>[:<name>] <file>\n"
		"  -a <type>:<id>[:<name>] -s <string>\n"
		"                               add one resource\n"
		"  -o <file>                    write to this file "
			"(first: xres.output.rsrc)\n"
		"  -x <type>[:<id>]             only take resources that match\n"
		"  -d <type>[:<id>]             leave out resources that match\n"
		"  -r <type>[:<id>]             remove what matches from the output\n"
		"                               so far\n"
		"  --                           every later argument is a file\n");
	exit(1);
}


// One TYPE[:ID] pattern. Only accepted() looks at set, to tell an unused filter from one for type
// 0; remove_matching() ignores it, so -r leaves it false. While anyID is true, id is ignored and
// may hold a value from an earlier option.
struct Filter {
	bool		set = false;
	type_code	type = 0;
	bool		anyID = true;
	int32		id = 0;

	bool Matches(type_code t, int32 i) const
	{
		return type == t && (anyID || id == i);
	}
};


// Packs exactly four characters with the first in the highest byte, so "ABCD" becomes 0x41424344.
// The casts to uint8 keep characters above 0x7F from being sign-extended over the other bytes.
static bool
parse_type(const std::string& text, type_code* type)
{
	if (text.size() != 4)
		return false;
	*type = (uint8)text[0] << 24 | (uint8)text[1] << 16 | (uint8)text[2] << 8
		| (uint8)text[3];
	return true;
}


static bool
parse_id(const std::string& text, int32* id)
{
	if (text.empty())
		return false;
	// strtoll sets errno on overflow but does not clear it on success, so an old value would make
	// a good number look bad.
	errno = 0;
	char* end;
	long long value = strtoll(text.c_str(), &end, 10);
	// The number must use up the whole text and fit in 32 bits: "12a" stops at the a, and
	// 2147483648 parses but is above INT32_MAX. Negative IDs are accepted.
	if (*end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX)
		return false;
	*id = (int32)value;
	return true;
}


// TYPE[:ID] for the filters, TYPE:ID[:NAME] for -a.
static bool
parse_spec(const char* arg, bool forAdd, type_code* type, bool* hasID,
	int32* id, std::string* name, bool* hasName)
{
	std::string text(arg);
	size_t first = text.find(':');
	// Without a colon, first is npos and substr() yields the whole text, so a bare type needs no
	// case of its own.
	if (!parse_type(text.substr(0, first), type))
		return false;
	*hasID = first != std::string::npos;
	*hasName = false;
	// A type alone is enough for a filter, but a resource to be added needs an ID. The id argument
	// is left unwritten here, so callers must check hasID.
	if (!*hasID)
		return !forAdd;
	size_t second = text.find(':', first + 1);
	if (!parse_id(text.substr(first + 1, second == std::string::npos
			? std::string::npos : second - first - 1), id))
		return false;
	// Everything after the second colon is the name, further colons included: "TEXT:5:a:b" gives
	// ID 5 and name "a:b". "TEXT:5:" counts as having a name, an empty one.
	if (second != std::string::npos) {
		if (!forAdd)
			return false;
		*name = text.substr(second + 1);
		*hasName = true;
	}
	return true;
}


struct Output {
	std::string					path;
	std::unique_ptr<BResources>	resources;
};


// Both filters can be set at once, and exclude wins: with -x ABCD and -d ABCD:3, every ABCD
// resource passes except ID 3.
static bool
accepted(const Filter& include, const Filter& exclude, type_code type,
	int32 id)
{
	if (include.set && !include.Matches(type, id))
		return false;
	if (exclude.set && exclude.Matches(type, id))
		return false;
	return true;
}


// A file that cannot be opened or is shorter than four bytes counts as not ELF, so an output that
// does not exist yet is written as a resource file.
static bool
is_elf(const char* path)
{
	FILE* file = fopen(path, "rb");
	if (file == NULL)
		return false;
	char magic[4];
	// The literal is split because a hex escape takes in every hex digit that follows, and the E
	// of ELF is one.
	bool elf = fread(magic, 1, 4, file) == 4
		&& memcmp(magic, "\x7F" "ELF", 4) == 0;
	fclose(file);
	return elf;
}


static const char*
status_text(status_t status)
{
	switch (status) {
		case B_ENTRY_NOT_FOUND:
			return "no such file";
		case B_BAD_DATA:
			return "damaged resource data or ELF headers";
		case B_BAD_TYPE:
			return "not a little-endian ELF file";
		case B_PERMISSION_DENIED:
			return "permission denied";
		case B_NO_MEMORY:
			return "out of memory";
		default:
			return "cannot write the file";
	}
}


// -r: drops what the output gathered so far, so a later command can add
// it again.
static void
remove_matching(BResources& output, const Filter& match)
{
	type_code type;
	int32 id;
	// Going from the last index down keeps a removal from shifting entries that are still to be
	// visited.
	for (int32 index = output.CountResources() - 1; index >= 0; index--) {
		if (output.GetResourceInfo(index, &type, &id, NULL, NULL)
			&& match.Matches(type, id))
			ResourcesAccess::RemoveAt(output, index);
	}
}


// Copies a file's resources as they are, two of one type and ID too; they
// replace what earlier commands gave the output under their types and IDs.
// Data goes by index: by type and ID only the first of two is reached.
static bool
copy_resources(BResources& input, BResources& output, const Filter& include,
	const Filter& exclude)
{
	// Indexes and keys are collected first so that the old entries are all gone before anything is
	// appended. Replacing one resource at a time would let the second of two with the same type
	// and ID push out the first.
	std::vector<int32> taken;
	std::set<std::pair<type_code, int32>> keys;
	type_code type;
	int32 id;
	for (int32 index = 0;
			input.GetResourceInfo(index, &type, &id, NULL, NULL); index++) {
		if (accepted(include, exclude, type, id)) {
			taken.push_back(index);
			keys.insert(std::make_pair(type, id));
		}
	}
	for (int32 index = output.CountResources() - 1; index >= 0; index--) {
		if (output.GetResourceInfo(index, &type, &id, NULL, NULL)
			&& keys.count(std::make_pair(type, id)) != 0)
			ResourcesAccess::RemoveAt(output, index);
	}
	for (int32 index : taken) {
		const char* name;
		size_t size;
		input.GetResourceInfo(index, &type, &id, &name, &size);
		const void* data = ResourcesAccess::DataAt(input, index, &size);
		// A failure here can leave the output set partly changed in memory; the caller then has to
		// give up without writing it.
		if (data == NULL
			|| ResourcesAccess::Append(output, type, id, data, size,
				name[0] != '\0' ? name : NULL) != B_OK)
			return false;
	}
	return true;
}


// Why the output cannot be written, or NULL: the write itself only
// reports that it failed.
static const char*
output_problem(const std::string& path)
{
	struct stat st;
	if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
		return "is a folder";
	size_t slash = path.rfind('/');
	// The folder is what precedes the last slash: "a/b.rsrc" gives "a", "/b.rsrc" gives "/", and a
	// bare "b.rsrc" gives the current folder.
	std::string folder = slash == std::string::npos ? "."
		: slash == 0 ? "/" : path.substr(0, slash);
	if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
		return "no such folder";
	if (access(folder.c_str(), W_OK) != 0)
		return "the folder is not writable";
	return NULL;
}


static int
list(int argc, char** argv)
{
	if (argc < 3)
		usage();
	for (int i = 2; i < argc; i++) {
		BResources resources;
		status_t status = resources.SetTo(argv[i]);
		if (status != B_OK) {
			// B_BAD_TYPE is handled here because the wording in status_text() for it is about ELF
			// outputs, not about files being read.
			if (status == B_BAD_TYPE)
				fprintf(stderr, "xres: %s is not a resource file.\n",
					argv[i]);
			else
				fprintf(stderr, "xres: %s: %s\n", argv[i],
					status_text(status));
			return 1;
		}
		print_xres_table(stdout, argv[i], resources);
	}
	return 0;
}


int
main(int argc, char** argv)
{
	if (argc < 2)
		usage();
	if (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)
		usage();
	// Listing is recognised only as the first argument; the command loop below treats -l as an
	// unknown option.
	if (strcmp(argv[1], "-l") == 0)
		return list(argc, argv);

	std::vector<Output> outputs;
	std::string outputPath = "xres.output.rsrc";
	Filter include, exclude;
	bool noMoreOptions = false;

	// Looks up the set for the current -o path by its exact text, without creating one. Going back
	// to an earlier path therefore continues the set already gathered for it.
	auto existing = [&]() -> BResources* {
		for (Output& output : outputs) {
			if (output.path == outputPath)
				return output.resources.get();
		}
		return NULL;
	};
	// Creates the set on first use, so an -o path that nothing is sent to is never written. The
	// unique_ptr keeps each BResources in place when the vector grows.
	auto current = [&]() -> BResources& {
		if (BResources* output = existing())
			return *output;
		outputs.push_back({outputPath, std::make_unique<BResources>()});
		return *outputs.back().resources;
	};

	for (int i = 1; i < argc; i++) {
		const char* arg = argv[i];
		if (!noMoreOptions && arg[0] == '-') {
			if (strcmp(arg, "--") == 0) {
				noMoreOptions = true;
				continue;
			}
			// Every option but -- is one letter and takes a value, which is used as it stands even
			// if it begins with a dash.
			if (strlen(arg) != 2 || i + 1 >= argc)
				usage();
			char option = arg[1];
			const char* value = argv[++i];
			if (option == 'o') {
				outputPath = value;
			} else if (option == 'r') {
				Filter match;
				bool hasID, hasName;
				std::string name;
				if (!parse_spec(value, false, &match.type, &hasID, &match.id,
						&name, &hasName))
					usage();
				match.anyID = !hasID;
				// an output nothing has gone to yet stays untouched
				if (BResources* output = existing())
					remove_matching(*output, match);
			} else if (option == 'x' || option == 'd') {
				// Giving -x or -d again replaces the earlier pattern instead of adding to it, and
				// has no effect on what was already taken.
				Filter& filter = option == 'x' ? include : exclude;
				bool hasID, hasName;
				std::string name;
				if (!parse_spec(value, false, &filter.type, &hasID,
						&filter.id, &name, &hasName))
					usage();
				filter.set = true;
				filter.anyID = !hasID;
			} else if (option == 'a') {
				type_code type;
				bool hasID, hasName;
				int32 id;
				std::string name;
				if (!parse_spec(value, true, &type, &hasID, &id, &name,
						&hasName) || i + 1 >= argc)
					usage();
				std::string data;
				const char* source = argv[++i];
				if (strcmp(source, "-s") == 0) {
					if (i + 1 >= argc)
						usage();
					data.assign(argv[++i]);
					// The terminating null is stored too, so -s abc makes a resource of 4 bytes.
					data.push_back('\0');
				} else {
					struct stat st;
					FILE* file = fopen(source, "rb");
					if (file == NULL || fstat(fileno(file), &st) != 0) {
						fprintf(stderr, "xres: %s: %s\n", source,
							strerror(errno));
						if (file != NULL)
							fclose(file);
						return 1;
					}
					// This comes before the size is used, since st_size gives the content length
					// only for regular files, and the buffer is sized from it.
					if (!S_ISREG(st.st_mode)) {
						fprintf(stderr, "xres: %s: not a regular file\n",
							source);
						fclose(file);
						return 1;
					}
					if (st.st_size > kMaxAddedFileSize) {
						fprintf(stderr, "xres: %s is larger than 100 MB\n",
							source);
						fclose(file);
						return 1;
					}
					data.resize(st.st_size);
					size_t got = fread(&data[0], 1, data.size(), file);
					fclose(file);
					if (got != data.size()) {
						fprintf(stderr, "xres: %s: cannot read the file\n",
							source);
						return 1;
					}
				}
				// The filter is applied after the source has been read, so a missing file is an
				// error even for a resource that would be left out. Skipping before current() also
				// keeps a filtered -a from creating an output.
				if (!accepted(include, exclude, type, id))
					continue;
				if (current().AddResource(type, id, data.data(), data.size(),
						hasName ? name.c_str() : NULL) != B_OK) {
					fprintf(stderr, "xres: cannot add a resource from %s\n",
						source);
					return 1;
				}
			} else
				usage();
			continue;
		}

		BResources input;
		status_t status = input.SetTo(arg);
		if (status != B_OK) {
			if (status == B_BAD_TYPE)
				fprintf(stderr, "xres: %s is not a resource file.\n", arg);
			else
				fprintf(stderr, "xres: %s: %s\n", arg, status_text(status));
			return 1;
		}
		// Unlike a filtered -a, an input file creates the output even when none of its resources
		// pass the filters.
		if (!copy_resources(input, current(), include, exclude)) {
			fprintf(stderr, "xres: cannot copy the resources of %s\n", arg);
			return 1;
		}
	}

	// What can be told before writing is checked for every output first,
	// so such a failure writes none of them.
	for (Output& output : outputs) {
		const char* cause = output_problem(output.path);
		if (cause != NULL) {
			fprintf(stderr, "xres: %s: %s\n", output.path.c_str(), cause);
			return 1;
		}
	}
	// Outputs are written in the order they were first used. A failure stops the loop, and those
	// written before it keep their new contents.
	for (Output& output : outputs) {
		const char* path = output.path.c_str();
		status_t status = is_elf(path) ? output.resources->AttachTo(path)
			: output.resources->WriteTo(path);
		// These two codes describe the contents of the existing file, so they get their own text;
		// other failures are explained through errno.
		if (status == B_BAD_DATA || status == B_BAD_TYPE) {
			fprintf(stderr, "xres: %s: %s\n", path, status_text(status));
			return 1;
		}
		if (status != B_OK) {
			fprintf(stderr, "xres: cannot write %s: %s\n", path,
				strerror(errno));
			return 1;
		}
	}
	return 0;
}
