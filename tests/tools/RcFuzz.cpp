// Feeds arbitrary scripts to the rdef compiler: it either compiles them or
// reports one error with its place, and never reads past the text.

#include "Compiler.h"

#include <stdlib.h>
#include <string.h>


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::string text((const char*)data, size);
	BResources resources;
	// no folders: #include and import find nothing outside the input
	RdefCompiler compiler(resources, {});
	compiler.SetDefines({"FUZZ", "LEVEL=2"});
	if (compiler.Compile("fuzz.rdef", text, "")) {
		if (!compiler.Error().empty())
			abort();
		void* flat;
		size_t flatSize;
		if (resources.Flatten(&flat, &flatSize) == B_OK)
			free(flat);
	} else if (compiler.Error().compare(0, 10, "fuzz.rdef:") != 0
		&& compiler.Error().compare(0, 15, "<command line>:") != 0)
		abort();
	return 0;
}
