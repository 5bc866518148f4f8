// Decompiles arbitrary resources and compiles the script again: the same
// resources must come back, byte for byte, in the same order. An input
// that is no resource container is taken as one resource: type (4 bytes),
// ID (4), name length (1), name, then the data.

#include "Compiler.h"
#include "Decompiler.h"

#include <stdlib.h>
#include <string.h>


static bool
same_resources(BResources& a, BResources& b)
{
	if (a.CountResources() != b.CountResources())
		return false;
	for (int32 i = 0; i < a.CountResources(); i++) {
		type_code typeA, typeB;
		int32 idA, idB;
		const char* nameA;
		const char* nameB;
		size_t sizeA, sizeB;
		if (!a.GetResourceInfo(i, &typeA, &idA, &nameA, &sizeA)
			|| !b.GetResourceInfo(i, &typeB, &idB, &nameB, &sizeB)
			|| typeA != typeB || idA != idB || sizeA != sizeB
			|| strcmp(nameA != NULL ? nameA : "", nameB != NULL ? nameB : "")
				!= 0)
			return false;
		const void* dataA = a.LoadResource(typeA, idA, &sizeA);
		const void* dataB = b.LoadResource(typeB, idB, &sizeB);
		if (sizeA != sizeB || (sizeA > 0 && memcmp(dataA, dataB, sizeA) != 0))
			return false;
	}
	return true;
}


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BResources original;
	if (original.SetToBuffer(data, size) != B_OK
		|| original.CountResources() == 0) {
		original.Unset();
		if (size < 9 || size < 9 + (size_t)data[8])
			return 0;
		type_code type;
		int32 id;
		memcpy(&type, data, 4);
		memcpy(&id, data + 4, 4);
		std::string name((const char*)data + 9, data[8]);
		size_t offset = 9 + data[8];
		if (original.AddResource(type, id, data + offset, size - offset,
				name.c_str()) != B_OK)
			return 0;
	}

	for (bool autoNames : {false, true}) {
		RdefDecompiler decompiler;
		decompiler.SetAutoNames(autoNames);
		decompiler.Add(original);
		std::string script = decompiler.Script("fuzz.rsrc", "");
		if (autoNames) {
			// the enum goes before the script, as #include would put it
			script = decompiler.Header("fuzz.rsrc") + script;
		}
		BResources back;
		RdefCompiler compiler(back, {});
		compiler.SetAutoNames(autoNames);
		if (!compiler.Compile("fuzz.rdef", script, "")
			|| !same_resources(original, back))
			abort();
	}
	return 0;
}
