/*
 * Supplies the record types a script can use without defining them, and the names of launch flags
 * and version varieties. The types are built on the first call of builtin_types() and then stay
 * unchanged, so the pointers builtin_type() returns into that vector remain valid. One constant
 * table is read both ways: find_constant() goes from name to number, flags_expression() and
 * variety_name() from number to name.
 */
#include "Shortcuts.h"

#include <Roster.h>


namespace {

FieldDef
field(const char* name, const char* typeName, size_t fixedSize = 0)
{
	FieldDef def;
	def.name = name;
	def.typeName = typeName;
	def.fixedSize = fixedSize;
	return def;
}


TypeDef
shortcut(const char* name, type_code code, int32 id,
	const char* resourceName, std::vector<FieldDef> fields)
{
	TypeDef type;
	type.name = name;
	type.code = code;
	type.hasID = true;
	type.id = id;
	type.hasName = true;
	type.resourceName = resourceName;
	type.fields = fields;
	return type;
}


std::vector<TypeDef>
make_builtin_types()
{
	std::vector<TypeDef> types;
	types.push_back(shortcut("app_signature", 'MIMS', 1, "BEOS:APP_SIG",
		{field("signature", "string")}));
	types.push_back(shortcut("app_flags", 'APPF', 1, "BEOS:APP_FLAGS",
		{field("flags", "uint32")}));
	// The application record alone, as the platform's rc writes it; the
	// platform's API keeps the system record after it (680 bytes), which a
	// script writes as a type of its own.
	TypeDef version = shortcut("app_version", 'APPV', 1, "BEOS:APP_VERSION",
		{field("major", "uint32"), field("middle", "uint32"),
			field("minor", "uint32"), field("variety", "uint32"),
			field("internal", "uint32"), field("short_info", "string", 64),
			field("long_info", "string", 256)});
	// Its fields take 5 * 4 + 64 + 256 = 340 bytes, half of the 680 that both records fill.
	types.push_back(version);
	types.push_back(shortcut("file_types", 'MSGG', 1, "BEOS:FILE_TYPES",
		{field("types", "message")}));
	types.push_back(shortcut("vector_icon", 'VICN', 101, "BEOS:ICON",
		{field("icon", "raw")}));
	// Shares ID and name with vector_icon; only the type code keeps the two resources apart.
	types.push_back(shortcut("png_icon", 'PNG ', 101, "BEOS:ICON",
		{field("icon", "raw")}));
	types.push_back(shortcut("large_icon", 'ICON', 101, "BEOS:L:STD_ICON",
		{field("icon", "raw", 1024)}));
	types.push_back(shortcut("mini_icon", 'MICN', 101, "BEOS:M:STD_ICON",
		{field("icon", "raw", 256)}));
	types.push_back(shortcut("app_name_catalog_entry", 'CSTR', 1, "SYS:NAME",
		{field("catalog_entry", "string")}));

	// The types from here on are plain values: hasID and hasName stay false, so they bring no ID
	// or name of their own.
	TypeDef point;
	point.name = "point";
	point.code = 'BPNT';
	point.fields = {field("x", "float"), field("y", "float")};
	types.push_back(point);
	TypeDef rect;
	rect.name = "rect";
	rect.code = 'RECT';
	rect.fields = {field("left", "float"), field("top", "float"),
		field("right", "float"), field("bottom", "float")};
	types.push_back(rect);
	TypeDef color;
	color.name = "rgb_color";
	color.code = 'RGBC';
	color.fields = {field("red", "uint8"), field("green", "uint8"),
		field("blue", "uint8"), field("alpha", "uint8")};
	// Index 3 is alpha, so this depends on the order of the list above. The default is one byte
	// because the field is a uint8.
	color.fields[3].hasDefault = true;
	color.fields[3].defaultBytes = {255};
	types.push_back(color);
	return types;
}


// The flag column separates two groups whose numbers overlap: 1 is both B_MULTIPLE_LAUNCH and
// B_APPV_ALPHA.
const struct {
	const char*	name;
	int32		value;
	bool		flag;
} kConstants[] = {
	{"B_SINGLE_LAUNCH", B_SINGLE_LAUNCH, true},
	{"B_MULTIPLE_LAUNCH", B_MULTIPLE_LAUNCH, true},
	{"B_EXCLUSIVE_LAUNCH", B_EXCLUSIVE_LAUNCH, true},
	{"B_BACKGROUND_APP", B_BACKGROUND_APP, true},
	{"B_ARGV_ONLY", B_ARGV_ONLY, true},
	{"B_APPV_DEVELOPMENT", 0, false},
	{"B_APPV_ALPHA", 1, false},
	{"B_APPV_BETA", 2, false},
	{"B_APPV_GAMMA", 3, false},
	{"B_APPV_GOLDEN_MASTER", 4, false},
	{"B_APPV_FINAL", 5, false},
};

} // namespace


const std::vector<TypeDef>&
builtin_types()
{
	static const std::vector<TypeDef> types = make_builtin_types();
	return types;
}


const TypeDef*
builtin_type(const std::string& name)
{
	for (const TypeDef& type : builtin_types()) {
		if (type.name == name)
			return &type;
	}
	return NULL;
}


// Searches both groups; *value is left untouched when the name is unknown.
bool
find_constant(const std::string& name, int32* value)
{
	for (const auto& constant : kConstants) {
		if (name == constant.name) {
			*value = constant.value;
			return true;
		}
	}
	return false;
}


std::string
flags_expression(uint32 flags)
{
	const char* launch = NULL;
	for (const auto& constant : kConstants) {
		// Without the flag test, flags of 0 would end up as B_APPV_DEVELOPMENT, which is also 0
		// and comes later in the table.
		if (constant.flag && (uint32)constant.value == (flags & B_LAUNCH_MASK)
			&& (constant.value & ~B_LAUNCH_MASK) == 0)
			launch = constant.name;
	}
	if (launch == NULL)
		return "";
	std::string expression = launch;
	uint32 rest = flags & ~(uint32)B_LAUNCH_MASK;
	// The launch mode is a number within the mask, the others are single bits to strip one by one:
	// 5 gives "B_MULTIPLE_LAUNCH | B_BACKGROUND_APP".
	for (const auto& constant : kConstants) {
		if (!constant.flag || (constant.value & B_LAUNCH_MASK) != 0
			|| (rest & (uint32)constant.value) == 0)
			continue;
		expression += std::string(" | ") + constant.name;
		rest &= ~(uint32)constant.value;
	}
	// A bit left over has no name, so the whole expression is dropped rather than losing that bit
	// silently.
	return rest == 0 ? expression : "";
}


const char*
variety_name(uint32 variety)
{
	for (const auto& constant : kConstants) {
		if (!constant.flag && (uint32)constant.value == variety)
			return constant.name;
	}
	return NULL;
}
