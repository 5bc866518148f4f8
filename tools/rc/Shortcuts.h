#ifndef RC_SHORTCUTS_H
#define RC_SHORTCUTS_H

#include "Value.h"

#include <map>
#include <vector>


// A field of a record type: its type is a name the compiler knows (an
// integer or scalar type, message, raw, or a record type defined before).
struct FieldDef {
	std::string			name;
	std::string			typeName;
	size_t				fixedSize = 0;	// 0: as long as the value
	bool				hasDefault = false;
	Bytes				defaultBytes;
};


// A type whose value is its fields' bytes one after the other: the
// application shortcuts, point, rect and rgb_color, and the types a script
// defines. A resource of the type gets its code, ID and name by default.
struct TypeDef {
	std::string			name;
	type_code			code = B_RAW_TYPE;
	bool				hasID = false;
	int32				id = 1;
	bool				hasName = false;
	std::string			resourceName;
	std::vector<FieldDef> fields;
	// by name, for the types a script defines
	std::map<std::string, size_t> fieldIndex;
};


const TypeDef* builtin_type(const std::string& name);
const std::vector<TypeDef>& builtin_types();

// The launch flags and version varieties a script may name.
bool find_constant(const std::string& name, int32* value);

// app_flags as constants joined by '|', or empty when the value has bits
// no constant names.
std::string flags_expression(uint32 flags);

// The name of a version variety, or NULL.
const char* variety_name(uint32 variety);

#endif // RC_SHORTCUTS_H
