// rc: compiles resource definition scripts (.rdef) into a resource file,
// and with -d turns resource files and executables back into a script.

#include "Compiler.h"
#include "Decompiler.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>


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
directory_of(const std::string& path)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return ".";
	if (slash == 0)
		return "/";
	return path.substr(0, slash);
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


static bool
read_input(const std::string& input, std::string& contents)
{
	if (input == "-") {
		contents.assign(std::istreambuf_iterator<char>(std::cin),
			std::istreambuf_iterator<char>());
		return !std::cin.bad();
	}
	std::ifstream file(input, std::ios::binary);
	if (!file)
		return false;
	contents.assign(std::istreambuf_iterator<char>(file),
		std::istreambuf_iterator<char>());
	return !file.bad();
}


// Writes beside the target and renames, so that a failed write leaves no
// half-written file.
static bool
write_file(const std::string& path, const std::string& contents)
{
	std::string temp = path + ".XXXXXX";
	int fd = mkstemp(&temp[0]);
	if (fd < 0)
		return false;
	bool ok = true;
	size_t done = 0;
	while (ok && done < contents.size()) {
		ssize_t written = write(fd, contents.data() + done,
			contents.size() - done);
		ok = written > 0;
		if (ok)
			done += written;
	}
	ok = fchmod(fd, 0644) == 0 && ok;
	ok = close(fd) == 0 && ok;
	if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
		unlink(temp.c_str());
		return false;
	}
	return true;
}




static int
decompile(const Options& options)
{
	std::string output = output_name(options, ".rsrc", ".rdef");
	RdefDecompiler decompiler;
	decompiler.SetAutoNames(options.autoNames);
	std::string sources;
	for (const std::string& input : options.inputs) {
		BResources resources;
		status_t status;
		if (input == "-") {
			std::string contents;
			status = read_input(input, contents)
				? resources.SetToBuffer(contents.data(), contents.size())
				: (status_t)B_ERROR;
		} else
			status = resources.SetTo(input.c_str());
		if (status != B_OK) {
			if (!options.quiet) {
				fprintf(stderr, "rc: error: %s: %s\n", input.c_str(),
					status == B_BAD_TYPE ? "not a resource file"
					: status == B_BAD_DATA ? "damaged resources"
					: "cannot read the file");
			}
			return 1;
		}
		decompiler.Add(resources);
		if (!sources.empty())
			sources += ", ";
		sources += input == "-" ? "standard input" : base_name(input);
	}

	std::string header;
	if (options.autoNames) {
		header = output + ".h";
		if (!write_file(header, decompiler.Header(sources))) {
			if (!options.quiet)
				fprintf(stderr, "rc: error: cannot write %s\n",
					header.c_str());
			return 1;
		}
	}
	if (!write_file(output, decompiler.Script(sources, base_name(header)))) {
		if (!options.quiet)
			fprintf(stderr, "rc: error: cannot write %s\n", output.c_str());
		if (!header.empty())
			unlink(header.c_str());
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

	for (const std::string& input : options.inputs) {
		std::string text;
		if (!read_input(input, text)) {
			if (!options.quiet)
				fprintf(stderr, "rc: error: cannot open %s\n", input.c_str());
			return 1;
		}
		bool fromStdin = input == "-";
		if (!compiler.Compile(fromStdin ? "<stdin>" : input, text,
				fromStdin ? "" : directory_of(input))) {
			if (!options.quiet)
				fprintf(stderr, "%s\n", compiler.Error().c_str());
			// Like the platform's compiler, no output survives an error;
			// a merge leaves the file as it was.
			if (!options.merge)
				unlink(output.c_str());
			return 1;
		}
	}

	if (resources.WriteTo(output.c_str()) == B_OK)
		return 0;
	if (!options.quiet)
		fprintf(stderr, "rc: error: cannot write %s\n", output.c_str());
	if (!options.merge)
		unlink(output.c_str());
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
