// rc: compiles resource definition scripts (.rdef) into a resource file.
//
//	rc [-I <dir>]... [-o <file>] <input.rdef>... | -

#include "Compiler.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>


static void
usage(FILE* out)
{
	fprintf(out,
		"usage: rc [options] [-o <file>] <input.rdef>...\n"
		"  -o, --output <file>    write the resource file here\n"
		"  -I, --include <dir>    search <dir> for imported files\n"
		"  -q, --quiet            print no errors\n"
		"  -h, --help             print this text\n"
		"  -V, --version          print the version\n"
		"  -                      read one script from stdin\n");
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
default_output(const std::string& input)
{
	std::string base = input;
	size_t slash = base.rfind('/');
	if (slash != std::string::npos)
		base = base.substr(slash + 1);
	if (base.size() > 5 && base.compare(base.size() - 5, 5, ".rdef") == 0)
		base.resize(base.size() - 5);
	return base + ".rsrc";
}


int
main(int argc, char** argv)
{
	std::vector<std::string> includeDirs;
	std::vector<std::string> inputs;
	std::string output;
	bool quiet = false;

	for (int i = 1; i < argc; i++) {
		std::string arg = argv[i];
		if (arg == "-") {
			// option scanning stops at stdin
			for (; i < argc; i++)
				inputs.push_back(argv[i]);
			break;
		}
		if (arg == "-o" || arg == "--output" || arg == "-I"
			|| arg == "--include") {
			if (i + 1 >= argc) {
				fprintf(stderr, "rc: error: %s needs an argument\n",
					arg.c_str());
				return 1;
			}
			if (arg == "-o" || arg == "--output")
				output = argv[++i];
			else
				includeDirs.push_back(argv[++i]);
		} else if (arg == "-q" || arg == "--quiet") {
			quiet = true;
		} else if (arg == "-h" || arg == "--help") {
			usage(stdout);
			return 0;
		} else if (arg == "-V" || arg == "--version") {
			printf("rc (Tolm) 1.0\n");
			return 0;
		} else if (arg[0] == '-') {
			if (arg == "-d" || arg == "--decompile" || arg == "-m"
				|| arg == "--merge" || arg == "--auto-names")
				fprintf(stderr, "rc: error: %s is not supported\n",
					arg.c_str());
			else
				fprintf(stderr, "rc: error: unknown option %s\n",
					arg.c_str());
			return 1;
		} else
			inputs.push_back(arg);
	}

	if (inputs.empty()) {
		fprintf(stderr, "rc: error: no input file\n");
		usage(stderr);
		return 1;
	}
	if (output.empty())
		output = inputs[0] == "-" ? "out.rsrc" : default_output(inputs[0]);

	BResources resources;
	resources.SetTo(output.c_str(), true);
	RdefCompiler compiler(resources, includeDirs);

	bool ok = true;
	for (const std::string& input : inputs) {
		std::string text;
		std::string baseDir;
		if (input == "-") {
			text.assign(std::istreambuf_iterator<char>(std::cin),
				std::istreambuf_iterator<char>());
		} else {
			std::ifstream file(input, std::ios::binary);
			if (!file) {
				if (!quiet)
					fprintf(stderr, "rc: error: cannot open %s\n",
						input.c_str());
				ok = false;
				break;
			}
			text.assign(std::istreambuf_iterator<char>(file),
				std::istreambuf_iterator<char>());
			baseDir = directory_of(input);
		}
		if (!compiler.Compile(input == "-" ? "<stdin>" : input, text,
				baseDir)) {
			if (!quiet)
				fprintf(stderr, "%s\n", compiler.Error().c_str());
			ok = false;
			break;
		}
	}

	if (ok) {
		status_t status = resources.WriteTo(output.c_str());
		if (status == B_OK)
			return 0;
		if (!quiet)
			fprintf(stderr, "rc: error: cannot write %s\n", output.c_str());
	}
	// Like the platform's compiler: no output survives an error.
	unlink(output.c_str());
	return 1;
}
