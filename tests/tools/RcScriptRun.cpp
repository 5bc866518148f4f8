/*
 * Compiles one generated script and flattens the resources it gives, for callers that feed in
 * arbitrary bytes. The files the script may include or import go to a temporary folder, made on
 * first use and shared by later calls in the same process. Each call therefore first brings that
 * folder in line with its own input.
 */
#include "RcScriptRun.h"

#include "Compiler.h"
#include "RdefScriptGenerator.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>


namespace {

std::string sFolder;


void
remove_folder()
{
	std::string command = "rm -rf '" + sFolder + "'";
	if (system(command.c_str()) != 0)
		fprintf(stderr, "cannot remove %s\n", sFolder.c_str());
}


const std::string&
folder()
{
	if (sFolder.empty()) {
		char name[] = "/tmp/rc_script_fuzz.XXXXXX";
		if (mkdtemp(name) == NULL)
			abort();
		sFolder = name;
		atexit(remove_folder);
	}
	return sFolder;
}

const char* const kFiles[] = {"a.rdef", "b.rdef", "c.rdef", "one.bin",
	"two.bin"};

} // namespace


void
run_generated_script(const uint8_t* data, size_t size)
{
	GeneratedScript script = generate_rdef_script(data, size);
	const std::string& dir = folder();
	for (const char* name : kFiles) {
		std::string path = dir + "/" + name;
		auto file = script.files.find(name);
		if (file == script.files.end()) {
			// A file left by an earlier input would otherwise be found by this script, and the
			// result would depend on the order of inputs.
			unlink(path.c_str());
			continue;
		}
		FILE* out = fopen(path.c_str(), "wb");
		if (out == NULL)
			abort();
		fwrite(file->second.data(), 1, file->second.size(), out);
		fclose(out);
	}

	BResources resources;
	RdefCompiler compiler(resources, {});
	compiler.SetDefines({"FUZZ"});
	// This path is not written to the folder: Compile gets the text as an argument.
	std::string main = dir + "/main.rdef";
	if (compiler.Compile(main, script.main, dir)) {
		void* flat;
		size_t flatSize;
		if (resources.Flatten(&flat, &flatSize) == B_OK)
			free(flat);
	} else if (compiler.Error().compare(0, dir.size() + 1, dir + "/") != 0
		&& compiler.Error().compare(0, 15, "<command line>:") != 0) {
		fprintf(stderr, "error without its place: %s\n",
			compiler.Error().c_str());
		abort();
	}
}
