// rc: compiles resource definition scripts (.rdef) into a resource file,
// and with -d turns resource files and executables back into a script.

#include "Compiler.h"
#include "Decompiler.h"

#include "storage/ResourcesPrivate.h"
#include "support/AtomicFile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>


// What one script may be; includes and imports have their own caps.
static const uint64 kMaxScriptSize = RdefCompiler::kMaxScriptSize;
// A resource file piped to rc -d is held in memory whole.
static const uint64 kMaxPipedResourceFile = 1024 * 1024 * 1024;


static void
usage(FILE* out)
{
	fprintf(out,
		"usage: rc [options] [-o <file>] <input.rdef>...\n"
		"       rc [options] [-o <file>] -d <input>...\n"
		"  -o, --output <file>    write the output here, with .rsrc (.rdef "
			"with -d)\n"
		"                         added unless it ends so; without -o, "
			"beside\n"
		"                         the first input, named after it\n"
		"  -I, --include <dir>    search <dir> for #include and import\n"
		"  -D <name>[=<value>]    define a macro for #if and #ifdef\n"
		"  -d, --decompile        write the resources of resource files "
			"and\n"
		"                         executables as a script\n"
		"  -m, --merge            add to the output file; a resource of the "
			"same\n"
		"                         type and ID replaces the older one\n"
		"      --auto-names       resource(R_SYM) is named \"R_SYM\"; with "
			"-d,\n"
		"                         also write the enum of IDs to "
			"<output>.h\n"
		"  -q, --quiet            print no errors\n"
		"  -h, --help             print this text\n"
		"  -V, --version          print the version\n"
		"  -                      read one input from standard input; "
			"later\n"
		"                         arguments are all inputs\n");
}


static std::string
base_name(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}


struct Options {
	std::vector<std::string> includeDirs;
	std::vector<std::string> defines;
	std::vector<std::string> inputs;
	std::string	output;
	bool		decompile = false;
	bool		merge = false;
	bool		autoNames = false;
	bool		quiet = false;
};


static bool
ends_with(const std::string& text, const char* end)
{
	size_t length = strlen(end);
	return text.size() >= length
		&& text.compare(text.size() - length, length, end) == 0;
}


// As the platform's rc names it: after the first input and beside it, that
// input's extension (from) replaced, and the output's own (to) forced onto
// any other name, so that -o out.bin writes out.bin.rsrc.
static std::string
output_name(const Options& options, const char* from, const char* to)
{
	std::string output = options.output;
	if (output.empty()) {
		if (options.inputs[0] == "-")
			return std::string("out") + to;
		output = options.inputs[0];
		if (ends_with(output, from))
			output.resize(output.size() - strlen(from));
	}
	if (!ends_with(output, to))
		output += to;
	return output;
}


static std::string
input_name(const std::string& input)
{
	return input == "-" ? "standard input" : input;
}


// A script is a regular file or standard input (the platform's build pipes
// scripts in); a device or a folder would read without end or not at all.
// Empty when it could be read, else the error.
static std::string
read_input(const std::string& input, std::string& contents,
	uint64 limit = kMaxScriptSize)
{
	std::string tooLarge = "cannot read " + input_name(input)
		+ ": larger than " + std::to_string(limit >> 20) + " MB";
	int fd = 0;
	if (input != "-") {
		fd = open(input.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
		if (fd < 0)
			return "cannot open " + input + ": " + strerror(errno);
		struct stat st;
		if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
			close(fd);
			return "cannot open " + input + ": "
				+ (S_ISDIR(st.st_mode) ? "it is a folder"
					: "not a regular file");
		}
		if ((uint64)st.st_size > limit) {
			close(fd);
			return tooLarge;
		}
	}
	contents.clear();
	std::string error;
	char buffer[65536];
	for (;;) {
		ssize_t got = read(fd, buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0) {
			error = "cannot read " + input_name(input) + ": "
				+ strerror(errno);
			break;
		}
		if (got == 0)
			break;
		if (contents.size() + got > limit) {
			error = tooLarge;
			break;
		}
		contents.append(buffer, got);
	}
	if (fd != 0)
		close(fd);
	return error;
}




static std::string
describe_resource(type_code type, int32 id, const char* name)
{
	char code[5] = {(char)(type >> 24), (char)(type >> 16), (char)(type >> 8),
		(char)type, '\0'};
	for (int i = 0; i < 4; i++) {
		if ((uint8)code[i] < 0x20 || (uint8)code[i] >= 0x7F)
			code[i] = '.';
	}
	std::string text = std::string("'") + code + "' "
		+ std::to_string(id);
	return name[0] != '\0' ? text + " \"" + name + "\"" : text;
}


static int
decompile(const Options& options)
{
	std::string output = output_name(options, ".rsrc", ".rdef");
	RdefDecompiler decompiler;
	decompiler.SetAutoNames(options.autoNames);
	std::string sources;
	// A script cannot hold two resources of one type and ID (compiling it
	// would fail): such a set is refused, not written with one of them
	// under the other's name.
	std::map<std::pair<type_code, int32>, std::string> seen;
	for (const std::string& input : options.inputs) {
		BResources resources;
		status_t status;
		if (input == "-") {
			std::string contents;
			std::string error = read_input(input, contents,
				kMaxPipedResourceFile);
			if (!error.empty()) {
				if (!options.quiet)
					fprintf(stderr, "rc: error: %s\n", error.c_str());
				return 1;
			}
			status = resources.SetToBuffer(contents.data(), contents.size());
		} else
			status = resources.SetTo(input.c_str());
		if (status != B_OK) {
			if (!options.quiet) {
				fprintf(stderr, "rc: error: %s: %s\n", input.c_str(),
					status == B_BAD_TYPE ? "not a resource file"
					: status == B_BAD_DATA ? "damaged resources"
					: status == B_ENTRY_NOT_FOUND
						? "No such file or directory"
					: "cannot read the file");
			}
			return 1;
		}
		type_code type;
		int32 id;
		const char* name;
		size_t size;
		for (int32 i = 0; resources.GetResourceInfo(i, &type, &id, &name,
				&size); i++) {
			std::string where = input_name(input) + ": "
				+ describe_resource(type, id, name);
			auto taken = seen.emplace(std::make_pair(type, id), where);
			if (!taken.second) {
				if (!options.quiet)
					fprintf(stderr, "rc: error: %s has the type and ID of "
						"%s; a script cannot hold both, nothing written\n",
						where.c_str(), taken.first->second.c_str());
				return 1;
			}
		}
		decompiler.Add(resources);
		if (!sources.empty())
			sources += ", ";
		sources += input == "-" ? "standard input" : base_name(input);
	}

	// Both files are written in full before either replaces its target.
	std::string header;
	BPrivate::AtomicFile headerFile, scriptFile;
	std::string failed;
	int error = 0;
	if (options.autoNames) {
		header = output + ".h";
		std::string text = decompiler.Header(sources);
		failed = header;
		error = headerFile.Open(header.c_str());
		if (error == 0)
			error = headerFile.Write(text.data(), text.size());
	}
	if (error == 0) {
		std::string text = decompiler.Script(sources, base_name(header));
		failed = output;
		error = scriptFile.Open(output.c_str());
		if (error == 0)
			error = scriptFile.Write(text.data(), text.size());
	}
	if (error == 0 && options.autoNames) {
		failed = header;
		error = headerFile.Commit();
	}
	if (error == 0) {
		failed = output;
		error = scriptFile.Commit();
	}
	if (error != 0) {
		if (!options.quiet)
			fprintf(stderr, "rc: error: cannot write %s: %s\n",
				failed.c_str(), strerror(error));
		return 1;
	}
	return 0;
}


static int
compile(const Options& options)
{
	std::string output = output_name(options, ".rdef", ".rsrc");

	BResources resources;
	if (options.merge && access(output.c_str(), F_OK) == 0) {
		// rc writes resource files: merging into an executable would
		// replace its code (xres attaches resources to executables)
		char magic[4] = {};
		std::ifstream file(output, std::ios::binary);
		file.read(magic, 4);
		status_t status = memcmp(magic, "RS\0\0", 4) == 0
			? resources.SetTo(output.c_str()) : (status_t)B_BAD_TYPE;
		if (status != B_OK) {
			if (!options.quiet)
				fprintf(stderr, "rc: error: %s: %s\n", output.c_str(),
					status == B_BAD_TYPE ? "not a resource file to merge into"
					: "cannot read its resources");
			return 1;
		}
	}
	RdefCompiler compiler(resources, options.includeDirs);
	compiler.SetDefines(options.defines);
	compiler.SetAutoNames(options.autoNames);
	compiler.SetReplace(options.merge);

	// Unlike the platform's compiler, a failed run leaves an existing
	// output as it was: it never wrote that file.
	for (const std::string& input : options.inputs) {
		std::string text;
		std::string error = read_input(input, text);
		if (!error.empty()) {
			if (!options.quiet)
				fprintf(stderr, "rc: error: %s\n", error.c_str());
			return 1;
		}
		bool fromStdin = input == "-";
		if (!compiler.Compile(fromStdin ? "<stdin>" : input, text,
				fromStdin ? "" : directory_of(input))) {
			if (!options.quiet)
				fprintf(stderr, "%s\n", compiler.Error().c_str());
			return 1;
		}
	}

	if (resources.WriteTo(output.c_str()) == B_OK)
		return 0;
	if (!options.quiet)
		fprintf(stderr, "rc: error: cannot write %s: %s\n", output.c_str(),
			strerror(errno));
	return 1;
}


int
main(int argc, char** argv)
{
	Options options;
	for (int i = 1; i < argc; i++) {
		std::string arg = argv[i];
		if (arg == "-") {
			// option scanning stops at standard input
			for (; i < argc; i++)
				options.inputs.push_back(argv[i]);
			break;
		}
		if (arg == "-o" || arg == "--output" || arg == "-I"
			|| arg == "--include" || arg == "-D") {
			if (i + 1 >= argc) {
				fprintf(stderr, "rc: error: %s needs an argument\n",
					arg.c_str());
				return 1;
			}
			std::string value = argv[++i];
			if (arg == "-o" || arg == "--output")
				options.output = value;
			else if (arg == "-D")
				options.defines.push_back(value);
			else
				options.includeDirs.push_back(value);
		} else if (arg.compare(0, 2, "-D") == 0 && arg.size() > 2) {
			options.defines.push_back(arg.substr(2));
		} else if (arg == "-d" || arg == "--decompile") {
			options.decompile = true;
		} else if (arg == "-m" || arg == "--merge") {
			options.merge = true;
		} else if (arg == "--auto-names") {
			options.autoNames = true;
		} else if (arg == "-q" || arg == "--quiet") {
			options.quiet = true;
		} else if (arg == "-h" || arg == "--help") {
			usage(stdout);
			return 0;
		} else if (arg == "-V" || arg == "--version") {
			printf("rc (Tolm) 1.1\n");
			return 0;
		} else if (arg[0] == '-') {
			fprintf(stderr, "rc: error: unknown option %s\n", arg.c_str());
			return 1;
		} else
			options.inputs.push_back(arg);
	}

	if (options.inputs.empty()) {
		fprintf(stderr, "rc: error: no input file\n");
		usage(stderr);
		return 1;
	}
	return options.decompile ? decompile(options) : compile(options);
}
