/*
 * Turns resources back into a script that compiles to the same bytes. Add copies the resources in
 * and counts their names, so it has to run before Script and Header, which write the text. For
 * each resource, _Statement goes through the forms readable_forms offers and keeps the first one
 * that compiles_to confirms by really compiling it; hex data is the last resort. A form may
 * therefore be offered on a mere likelihood, since one that loses something is passed over. Script
 * and Header both ask _IsSymbol, so they agree on which names are enum symbols.
 */
#include "Decompiler.h"

#include "storage/ResourcesPrivate.h"

#include "Compiler.h"
#include "Shortcuts.h"

#include <TypeConstants.h>

#include <ctype.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <map>


namespace {

// Bounds the recursion between message_literal and field_item. The outermost message has depth 0,
// so 32 levels of nesting are written as messages and anything deeper as hex data.
const int kMaxMessageDepth = 32;


// Lowest byte first, whatever the machine's own order: 01 02 00 00 gives 0x201, or 513.
uint32
get32(const uint8* p)
{
	return (uint32)p[0] | (uint32)p[1] << 8 | (uint32)p[2] << 16
		| (uint32)p[3] << 24;
}


// Goes from the last byte to the first, because the data is stored lowest byte first: 34 12 gives
// 0x12, then 0x1234. More than 8 bytes would push the top ones out, so scalar_literal checks the
// size before calling.
uint64
get_integer(const Bytes& data)
{
	uint64 value = 0;
	for (size_t i = data.size(); i-- > 0;)
		value = value << 8 | data[i];
	return value;
}


std::string
format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));


std::string
format(const char* pattern, ...)
{
	// Longer results are cut off at 63 characters. Use it for numbers and codes; text of any
	// length, such as names, is joined with + instead.
	char buffer[64];
	va_list args;
	va_start(args, pattern);
	vsnprintf(buffer, sizeof(buffer), pattern, args);
	va_end(args);
	return buffer;
}


bool
valid_utf8(const uint8* text, size_t length)
{
	for (size_t i = 0; i < length;) {
		uint8 c = text[i];
		// The lead byte tells how many bytes follow, and 4 marks a byte that cannot start a
		// character. For E2 82 AC, E2 gives 2, both followers have the form 10xxxxxx, and i moves
		// on by 3.
		size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1
			: (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
		// 0xC0 and 0xC1 could only start a two-byte spelling of an ASCII character, which UTF-8
		// forbids.
		if (extra == 4 || (extra > 0 && c < 0xC2))
			return false;
		for (size_t j = 1; j <= extra; j++) {
			if (i + j >= length || (text[i + j] & 0xC0) != 0x80)
				return false;
		}
		i += 1 + extra;
	}
	return true;
}


// A string literal that gives back exactly these bytes (without a NUL).
std::string
quote(const uint8* text, size_t length)
{
	// Decided once for the whole text: a single invalid byte makes every byte from 0x80 up an
	// escape, while valid UTF-8 stays readable.
	bool utf8 = valid_utf8(text, length);
	std::string out = "\"";
	for (size_t i = 0; i < length; i++) {
		uint8 c = text[i];
		switch (c) {
			// The continue statements go on with the for loop, past the general case below the
			// switch.
			case '"': out += "\\\""; continue;
			case '\\': out += "\\\\"; continue;
			case '\n': out += "\\n"; continue;
			case '\t': out += "\\t"; continue;
			case '\r': out += "\\r"; continue;
		}
		if (c < 0x20 || c == 0x7F || (c >= 0x80 && !utf8))
			out += format("\\0x%02X", c);
		else
			out += (char)c;
	}
	return out + "\"";
}


std::string
quote(const std::string& text)
{
	return quote((const uint8*)text.data(), text.size());
}


// Text worth showing as a string: one final NUL and no other. Data of a
// string type may hold any other byte (written as an escape); other data
// only UTF-8 without control characters but tabs and line ends.
bool
is_text(const Bytes& data, bool stringType = false)
{
	if (data.empty() || data.back() != 0)
		return false;
	for (size_t i = 0; i + 1 < data.size(); i++) {
		uint8 c = data[i];
		if (c == 0 || (!stringType && ((c < 0x20 && c != '\t' && c != '\n'
				&& c != '\r') || c == 0x7F)))
			return false;
	}
	return stringType || valid_utf8(data.data(), data.size() - 1);
}


// Call it only after is_text has accepted the data. The final NUL is left out of the literal, and
// with empty data the size minus one would wrap around.
std::string
string_literal(const Bytes& data)
{
	return quote(data.data(), data.size() - 1);
}


std::string
code_literal(type_code code)
{
	char chars[4] = {(char)(code >> 24), (char)(code >> 16),
		(char)(code >> 8), (char)code};
	bool printable = true;
	for (char c : chars) {
		// A quote character would end the literal early, so a code holding one is written in hex
		// like an unprintable one.
		if (c < 0x20 || c > 0x7E || c == '\'')
			printable = false;
	}
	if (printable)
		return std::string("'") + std::string(chars, 4) + "'";
	return format("0x%08X", (unsigned)code);
}


std::string
what_literal(uint32 what)
{
	// A what of 0 is left out, so such a message is written as plain "message". Other values
	// appear as a quoted code if printable, else in decimal: 1 becomes "(1)".
	if (what == 0)
		return "";
	std::string code = code_literal(what);
	return "(" + (code[0] == '\'' ? code : format("%u", (unsigned)what))
		+ ")";
}


// A float literal that reads back as the same value, or empty.
std::string
real_literal(double value, bool isFloat)
{
	// Infinity and NaN get no literal. Callers take the empty string as a failure and move on to
	// another form.
	if (!isfinite(value))
		return "";
	// 9 significant digits are enough to tell any two floats apart, and 17 any two doubles. The
	// float nearest to 0.1 becomes 0.100000001.
	std::string text = isFloat ? format("%.9g", value) : format("%.17g",
		value);
	// %g writes a whole number without a point; 3 becomes "3.0" so that it does not look like an
	// integer.
	if (text.find_first_of(".e") == std::string::npos)
		text += ".0";
	// 1e10, not 1e+10: the forms the language's manual gives
	size_t plus = text.find("e+");
	if (plus != std::string::npos)
		text.erase(plus + 1, 1);
	return text;
}


// Data of up to perLine bytes goes on one line, longer data into an array: 70 bytes at 32 a line
// give lines of 32, 32 and 6. The indent is that of the line the block starts on, so that the
// closing brace lines up with it.
std::string
raw_block(const Bytes& data, const std::string& indent, size_t perLine = 32)
{
	if (data.empty())
		return "array { }";
	std::string hex;
	static const char kDigits[] = "0123456789ABCDEF";
	if (data.size() <= perLine) {
		hex = "$\"";
		for (uint8 byte : data) {
			hex += kDigits[byte >> 4];
			hex += kDigits[byte & 15];
		}
		return hex + "\"";
	}
	std::string out = "array {\n";
	for (size_t i = 0; i < data.size(); i += perLine) {
		out += indent + "\t$\"";
		for (size_t j = i; j < data.size() && j < i + perLine; j++) {
			out += kDigits[data[j] >> 4];
			out += kDigits[data[j] & 15];
		}
		out += "\"\n";
	}
	return out + indent + "}";
}


// A number or a scalar record of its type, as data; cast is the cast the
// value needs in front, empty for int32, float, bool and the records.
bool
scalar_literal(type_code type, const Bytes& data, std::string& value,
	std::string& cast)
{
	cast.clear();
	if (const IntegerType* integer = integer_type(type)) {
		// Data whose size does not fit its type has no number to show; the caller falls back to
		// another form.
		if (data.size() != (size_t)integer->size)
			return false;
		uint64 raw = get_integer(data);
		if (integer->isSigned) {
			int bits = integer->size * 8;
			// Extends the sign by moving the value's top bit to bit 63 and shifting back. For one
			// byte 0xFF the shift is 56 both ways, and the result is -1 rather than 255.
			int64 signedValue = bits == 64 ? (int64)raw
				: (int64)(raw << (64 - bits)) >> (64 - bits);
			value = format("%lld", (long long)signedValue);
		} else
			value = format("%llu", (unsigned long long)raw);
		if (type != B_INT32_TYPE)
			cast = integer->name;
		return true;
	}
	// Only 0 and 1 are written as a bool, since "true" could not bring back a byte such as 2.
	if (type == B_BOOL_TYPE && data.size() == 1 && data[0] <= 1) {
		value = data[0] != 0 ? "true" : "false";
		return true;
	}
	if (type == B_FLOAT_TYPE && data.size() == 4) {
		float f;
		memcpy(&f, data.data(), 4);
		value = real_literal(f, true);
		return !value.empty();
	}
	if (type == B_DOUBLE_TYPE && data.size() == 8) {
		double d;
		memcpy(&d, data.data(), 8);
		value = real_literal(d, false);
		cast = "double";
		return !value.empty();
	}
	const char* record = type == 'BPNT' ? "point" : type == 'RECT' ? "rect"
		: type == 'RGBC' ? "rgb_color" : NULL;
	// A point is two floats, a rect four, and a colour four single bytes, which is also why the
	// loop below steps by 1 for a colour and by 4 otherwise.
	size_t size = type == 'BPNT' ? 8 : type == 'RECT' ? 16 : 4;
	if (record == NULL || data.size() != size)
		return false;
	value = std::string(record) + " { ";
	for (size_t i = 0; i < size; i += type == 'RGBC' ? 1 : 4) {
		if (i > 0)
			value += ", ";
		if (type == 'RGBC')
			value += format("%u", data[i]);
		else {
			float f;
			memcpy(&f, data.data() + i, 4);
			std::string real = real_literal(f, true);
			// One infinite or NaN member rules out the whole record.
			if (real.empty())
				return false;
			value += real;
		}
	}
	value += " }";
	return true;
}


bool message_literal(const Bytes& data, const std::string& indent,
	int depth, std::string& out);


// One field item of a message: [#'code'] [cast] "name" = value.
std::string
field_item(const FlatMessage::Field& field, const Bytes& item,
	const std::string& indent, int depth)
{
	std::string name = quote(field.name);
	std::string value;
	std::string cast;
	// Tried from the most readable form to the least: string, number or record, nested message.
	// Whatever none of them can express ends as hex data with its type code in front, so an item
	// is never dropped.
	if (field.type == B_STRING_TYPE && is_text(item, true))
		return name + " = " + string_literal(item);
	if (scalar_literal(field.type, item, value, cast))
		return (cast.empty() ? "" : cast + " ") + name + " = " + value;
	if (field.type == B_MESSAGE_TYPE
		&& message_literal(item, indent, depth + 1, value))
		return name + " = " + value;
	std::string code = field.type == B_RAW_TYPE ? ""
		: "#" + code_literal(field.type) + " ";
	return code + name + " = " + raw_block(item, indent);
}


bool
message_literal(const Bytes& data, const std::string& indent, int depth,
	std::string& out)
{
	FlatMessage message;
	if (depth > kMaxMessageDepth || !message.Read(data.data(), data.size()))
		return false;
	out = "message" + what_literal(message.what);
	if (message.fields.empty())
		return true;
	out += " {\n";
	bool first = true;
	for (const FlatMessage::Field& field : message.fields) {
		// A field with several items is written as one line per item, each repeating the name.
		for (const Bytes& item : field.items) {
			if (!first)
				out += ",\n";
			first = false;
			out += indent + "\t" + field_item(field, item, indent + "\t",
				depth);
		}
	}
	out += "\n" + indent + "}";
	return true;
}


bool
is_identifier(const std::string& name)
{
	// The cast matters: isalpha and isalnum are undefined for negative values, which a byte from
	// 0x80 up would be where char is signed.
	if (name.empty() || !(isalpha((uint8)name[0]) || name[0] == '_'))
		return false;
	for (char c : name) {
		if (!isalnum((uint8)c) && c != '_')
			return false;
	}
	// These words have a meaning of their own in a script, so a resource named like one cannot
	// become an enum symbol.
	static const char* const kKeywords[] = {"resource", "enum", "type",
		"array", "message", "archive", "import", "true", "false"};
	for (const char* keyword : kKeywords) {
		if (name == keyword)
			return false;
	}
	return true;
}


// The fields of one 340-byte version record in braces.
std::string
version_record(const uint8* data, const std::string& indent)
{
	static const char* const kFields[] = {"major", "middle", "minor",
		"variety", "internal"};
	std::string body = "{\n";
	for (int i = 0; i < 5; i++) {
		// The record is five 32-bit numbers at offsets 0 to 16, then 64 bytes of short text at 20
		// and 256 of long text at 84: 20 + 64 + 256 = 340.
		uint32 value = get32(data + 4 * i);
		const char* variety = i == 3 ? variety_name(value) : NULL;
		body += indent + "\t" + kFields[i] + " = "
			+ (variety != NULL ? variety : format("%u", (unsigned)value))
			+ ",\n";
	}
	const char* shortInfo = (const char*)data + 20;
	const char* longInfo = (const char*)data + 84;
	// A text that fills its field has no NUL, hence strnlen. Bytes after the NUL are not written;
	// if dropping them changes the record, compiles_to rejects the form.
	body += indent + "\tshort_info = " + quote((const uint8*)shortInfo,
		strnlen(shortInfo, 64)) + ",\n";
	body += indent + "\tlong_info = " + quote((const uint8*)longInfo,
		strnlen(longInfo, 256)) + "\n" + indent + "}";
	return body;
}


struct Form {
	const TypeDef*	shortcut;	// NULL: plain data, its own defaults
	std::string		body;		// what follows the ID part
};


// The readable forms of a resource, most readable first.
std::vector<Form>
readable_forms(type_code type, const std::string& name, const Bytes& data)
{
	std::vector<Form> forms;
	auto add = [&forms](const char* shortcut, const std::string& body) {
		forms.push_back(Form{shortcut != NULL ? builtin_type(shortcut) : NULL,
			body});
	};
	std::string prefix = "#" + code_literal(type) + " ";

	if (type == 'MIMS' && name == "BEOS:APP_SIG" && is_text(data))
		add("app_signature", "app_signature " + string_literal(data));
	if (type == 'CSTR' && name == "SYS:NAME" && is_text(data))
		add("app_name_catalog_entry", "app_name_catalog_entry "
			+ string_literal(data));
	if (type == 'APPF' && data.size() == 4) {
		std::string flags = flags_expression(get32(data.data()));
		// The names come first, and the plain number after them serves when the names do not
		// compile back to the same value.
		if (!flags.empty())
			add("app_flags", "app_flags " + flags);
		add("app_flags", format("app_flags 0x%08X",
			(unsigned)get32(data.data())));
	}
	// One record is app_version; the platform's API stores two, which are
	// an array of both (a form the platform's rc takes as well).
	if (type == 'APPV' && data.size() == 340)
		add("app_version", "app_version " + version_record(data.data(), ""));
	if (type == 'APPV' && data.size() == 680) {
		add(NULL, prefix + "array {\n\tapp_version "
			+ version_record(data.data(), "\t") + ",\n\tapp_version "
			+ version_record(data.data() + 340, "\t") + "\n}");
	}
	std::string message;
	// Tried for every type, because data of any type may hold a flattened message; Read decides
	// whether it does.
	if (message_literal(data, "", 0, message)) {
		if (type == 'MSGG' && name == "BEOS:FILE_TYPES")
			add("file_types", "file_types " + message);
		add(NULL, (type == B_MESSAGE_TYPE ? "" : prefix) + message);
	}
	bool flat = data.size() >= 4 && memcmp(data.data(), "ncif", 4) == 0;
	if (type == 'VICN' && flat)
		add("vector_icon", "vector_icon " + raw_block(data, ""));
	if (type == 'PNG ' && data.size() >= 8
		&& memcmp(data.data(), "\x89PNG", 4) == 0)
		add("png_icon", "png_icon " + raw_block(data, ""));
	if (type == 'ICON' && data.size() == 1024)
		add("large_icon", "large_icon " + raw_block(data, ""));
	// With 16 bytes a line, the 256 bytes make 16 lines, one per row of the icon. The large icon
	// gets its 32 rows from the default of 32 bytes a line.
	if (type == 'MICN' && data.size() == 256)
		add("mini_icon", "mini_icon " + raw_block(data, "", 16));

	std::string value;
	std::string cast;
	if (is_text(data, type == B_STRING_TYPE || type == B_MIME_STRING_TYPE))
		add(NULL, (type == B_STRING_TYPE ? "" : prefix)
			+ string_literal(data));
	if (scalar_literal(type, data, value, cast))
		add(NULL, cast.empty() ? value : "(" + cast + ") " + value);
	return forms;
}


// Writes no more than differs from what the form implies. Plain data implies ID 1 and no name: ID
// 1 unnamed gives nothing, ID 5 unnamed gives (5), and ID 5 named "x" gives (5, "x"). An empty
// name is written out when the shortcut would supply one.
std::string
id_part(const Form& form, int32 id, const std::string& name)
{
	int32 defaultID = form.shortcut != NULL && form.shortcut->hasID
		? form.shortcut->id : 1;
	std::string defaultName = form.shortcut != NULL
		&& form.shortcut->hasName ? form.shortcut->resourceName : "";
	if (id == defaultID && name == defaultName)
		return "";
	if (name == defaultName && !name.empty())
		return format("(%d)", (int)id);
	if (name.empty() && defaultName.empty())
		return format("(%d)", (int)id);
	return format("(%d, ", (int)id) + quote(name) + ")";
}


// Compiles the statement alone into an empty set and demands exactly one resource with the same
// type, ID, name and bytes. No include folders are given, so the statement must not depend on
// other files.
bool
compiles_to(const std::string& statement, type_code type, int32 id,
	const std::string& name, const Bytes& data)
{
	BResources resources;
	RdefCompiler compiler(resources, {});
	if (!compiler.Compile("check.rdef", statement, ""))
		return false;
	type_code foundType;
	int32 foundID;
	const char* foundName;
	size_t size;
	if (resources.CountResources() != 1
		|| !resources.GetResourceInfo(0, &foundType, &foundID, &foundName,
			&size)
		|| foundType != type || foundID != id
		|| name != (foundName != NULL ? foundName : "")
		|| size != data.size())
		return false;
	const void* bytes = resources.LoadResource(type, id, &size);
	return size == data.size()
		&& (size == 0 || memcmp(bytes, data.data(), size) == 0);
}

} // namespace


RdefDecompiler::RdefDecompiler()
	:
	fAutoNames(false)
{
}


void
RdefDecompiler::Add(BResources& resources)
{
	// Adds to what is already there, so several sets can go into one script. The bytes are copied,
	// and the set is not needed afterwards.
	int32 count = resources.CountResources();
	for (int32 i = 0; i < count; i++) {
		Resource resource;
		const char* name;
		size_t size;
		if (!resources.GetResourceInfo(i, &resource.type, &resource.id,
				&name, &size))
			continue;
		resource.name = name != NULL ? name : "";
		// by index: another resource may have the same type and ID
		const uint8* data = (const uint8*)BPrivate::ResourcesAccess::DataAt(
			resources, i, &size);
		if (data != NULL)
			resource.data.assign(data, data + size);
		fNameCounts[resource.name]++;
		fResources.push_back(std::move(resource));
	}
}


std::string
RdefDecompiler::Script(const std::string& sources,
	const std::string& header) const
{
	std::string script = "/*\n * Resources of " + sources
		+ ", written by rc -d.\n * Compiling this with rc gives them back, "
		"byte for byte, in this order.\n */\n";
	// Comes before the statements because they use the symbols the header defines.
	if (!header.empty())
		script += "\n#include " + quote(header) + "\n";
	for (const Resource& resource : fResources)
		script += "\n" + _Statement(resource);
	return script;
}


std::string
RdefDecompiler::Header(const std::string& sources) const
{
	std::string header = "/* Resource IDs of " + sources
		+ ", written by rc -d. */\n\nenum {\n";
	bool first = true;
	for (const Resource& resource : fResources) {
		if (!_IsSymbol(resource))
			continue;
		// The comma is written before each symbol but the first, so none trails after the last.
		if (!first)
			header += ",\n";
		first = false;
		header += "\t" + resource.name + format(" = %d", (int)resource.id);
	}
	return header + "\n};\n";
}


std::string
RdefDecompiler::_Statement(const Resource& resource) const
{
	for (const Form& form : readable_forms(resource.type, resource.name,
			resource.data)) {
		std::string idPart = id_part(form, resource.id, resource.name);
		std::string statement = "resource" + idPart + " " + form.body
			+ ";\n";
		if (!compiles_to(statement, resource.type, resource.id,
				resource.name, resource.data))
			continue;
		// The check ran with the ID and name written out, since the enum symbol is unknown to a
		// statement compiled alone. The symbol takes their place only now, and gets its value from
		// Header.
		if (_IsSymbol(resource))
			statement = "resource(" + resource.name + ") " + form.body
				+ ";\n";
		return statement;
	}

	// raw data always gives its bytes back
	std::string idPart = resource.name.empty()
		? format("(%d)", (int)resource.id)
		: format("(%d, ", (int)resource.id) + quote(resource.name) + ")";
	if (_IsSymbol(resource))
		idPart = "(" + resource.name + ")";
	std::string code = resource.type == B_RAW_TYPE ? ""
		: "#" + code_literal(resource.type) + " ";
	return "resource" + idPart + " " + code + raw_block(resource.data, "")
		+ ";\n";
}


// A resource takes its name from an enum symbol when the name can be one
// and no other resource has it.
bool
RdefDecompiler::_IsSymbol(const Resource& resource) const
{
	if (!fAutoNames || !is_identifier(resource.name))
		return false;
	// Names are counted over all added resources. Two resources sharing a name would define the
	// same symbol twice in the enum, so both keep their ID and name written out.
	auto count = fNameCounts.find(resource.name);
	return count != fNameCounts.end() && count->second == 1;
}
