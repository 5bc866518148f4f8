#ifndef TOOLS_TYPE_CODES_H
#define TOOLS_TYPE_CODES_H

#include <string>

#include <SupportDefs.h>

// A type code as listres shows it: the word for a known type ("MIME
// String", "Int-32", ...), else the four characters quoted with '.' for
// an unprintable one, or hexadecimal when two or more are unprintable.
std::string type_code_text(type_code type);

#endif // TOOLS_TYPE_CODES_H
