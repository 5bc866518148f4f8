#ifndef RDEF_SCRIPT_GENERATOR_H
#define RDEF_SCRIPT_GENERATOR_H

// Turns fuzz bytes into an rdef script with the files it includes and
// imports: macros that build on each other (doubling ones too), user types
// of many fields and of each other, records, arrays, messages, imports,
// includes (of each other as well), conditions, odd line ends, a
// byte-order mark and NUL bytes in names. Every choice takes the next
// byte, so a mutation of the bytes is a mutation of the structure.

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>


struct GeneratedScript {
	std::string							main;
	// file name (in the script's folder) to contents
	std::map<std::string, std::string>	files;
};


// At most maxSize bytes of text in all.
GeneratedScript generate_rdef_script(const uint8_t* data, size_t size,
	size_t maxSize = 64 * 1024);

#endif // RDEF_SCRIPT_GENERATOR_H
