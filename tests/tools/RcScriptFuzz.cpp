// rc on generated scripts (see RdefScriptGenerator.h): it compiles them
// or reports one error with its place, within the fuzz run's time and
// memory limits.

#include "RcScriptRun.h"


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	run_generated_script(data, size);
	return 0;
}
