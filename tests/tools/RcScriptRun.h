#ifndef RC_SCRIPT_RUN_H
#define RC_SCRIPT_RUN_H

#include <stddef.h>
#include <stdint.h>

// Compiles the script the bytes generate, with its includes and imports
// written to a folder of its own; aborts if an error does not point into
// the generated files. For the fuzz target and its replay.
void run_generated_script(const uint8_t* data, size_t size);

#endif // RC_SCRIPT_RUN_H
