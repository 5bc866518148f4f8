/*
 * Gives a type code a readable text: a table of known codes is searched first, and a code it lacks
 * is spelled out from its four bytes.
 */
#include "TypeCodes.h"

#include <stdio.h>


static const struct {
	type_code	type;
	const char*	word;
} kTypeWords[] = {
	{'MIMS', "MIME String"},
	{'RAWT', "Raw Data"},
	{'CSTR', "Text"},
	{'LLNG', "Int-64"},
	{'ULLG', "Uint-64"},
	{'LONG', "Int-32"},
	{'ULNG', "Uint-32"},
	{'SHRT', "Int-16"},
	{'USHT', "Uint-16"},
	{'BYTE', "Int-8"},
	{'UBYT', "Uint-8"},
	{'BOOL', "Boolean"},
	{'FLOT', "Float"},
	{'DBLE', "Double"},
	{'MICN', "Mini Icon"},
	{'ICON', "Icon"},
};


std::string
type_code_text(type_code type)
{
	for (const auto& entry : kTypeWords) {
		if (entry.type == type)
			return entry.word;
	}
	char code[5];
	int unprintable = 0;
	for (int i = 0; i < 4; i++) {
		char c = (char)(type >> (24 - 8 * i));
		// A byte from 0x80 up counts as unprintable either way: a signed char makes it negative,
		// an unsigned one puts it above 0x7E.
		if (c < 0x20 || c > 0x7E) {
			c = '.';
			unprintable++;
		}
		code[i] = c;
	}
	code[4] = '\0';
	char buffer[16];
	if (unprintable >= 2)
		snprintf(buffer, sizeof(buffer), "0x%08x", (unsigned)type);
	else
		snprintf(buffer, sizeof(buffer), "'%s'", code);
	return buffer;
}
