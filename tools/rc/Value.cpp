/*
 * Makes, converts and stores the values a script's data passes through. An integer is kept as a
 * 64-bit pattern beside its type code, and its width is applied only when it is read or stored, so
 * changing the type changes how the same pattern is understood. The make functions create values,
 * cast_scalar() converts them, and bytes_of() or literal_bytes() produces the bytes. Widths and
 * signs come from one table, which the integer functions share.
 */
#include "Value.h"

#include <string.h>


namespace {

const IntegerType kIntegerTypes[] = {
	{"int8", B_INT8_TYPE, 1, true},
	{"uint8", B_UINT8_TYPE, 1, false},
	{"int16", B_INT16_TYPE, 2, true},
	{"uint16", B_UINT16_TYPE, 2, false},
	{"int32", B_INT32_TYPE, 4, true},
	{"uint32", B_UINT32_TYPE, 4, false},
	{"int64", B_INT64_TYPE, 8, true},
	{"uint64", B_UINT64_TYPE, 8, false},
	// always 4 bytes, as on the platform's 32-bit hosts
	{"size_t", B_SIZE_T_TYPE, 4, false},
	{"ssize_t", B_SSIZE_T_TYPE, 4, true},
	{"time_t", B_TIME_TYPE, 4, true},
	{"off_t", B_OFF_T_TYPE, 8, true},
};

} // namespace


const IntegerType*
integer_type(type_code code)
{
	for (const IntegerType& type : kIntegerTypes) {
		if (type.code == code)
			return &type;
	}
	return NULL;
}


const IntegerType*
integer_type(const std::string& name)
{
	for (const IntegerType& type : kIntegerTypes) {
		if (name == type.name)
			return &type;
	}
	return NULL;
}


// Integer names give BASIC_NONE too; cast_scalar() looks them up through integer_type() instead.
BasicType
basic_type(const std::string& name)
{
	if (name == "bool")
		return BASIC_BOOL;
	if (name == "float")
		return BASIC_FLOAT;
	if (name == "double")
		return BASIC_DOUBLE;
	if (name == "string")
		return BASIC_STRING;
	if (name == "raw" || name == "buffer" || name == "array")
		return BASIC_RAW;
	if (name == "message")
		return BASIC_MESSAGE;
	return BASIC_NONE;
}


Value
make_integer(uint64 integer)
{
	Value value;
	value.kind = V_INTEGER;
	value.type = B_INT32_TYPE;
	value.integer = integer;
	value.literal = true;
	return value;
}


Value
make_int32(int64 value)
{
	Value result;
	result.kind = V_INTEGER;
	result.type = B_INT32_TYPE;
	// Keeps the low 32 bits, then extends their sign: 4294967295 is held as the 64-bit pattern of
	// -1.
	result.integer = (uint64)(int64)(int32)(uint32)(uint64)value;
	return result;
}


Value
make_float(double real)
{
	Value value;
	value.kind = V_FLOAT;
	value.type = B_FLOAT_TYPE;
	value.real = real;
	value.literal = true;
	return value;
}


Value
make_bool(bool flag)
{
	Value value;
	value.kind = V_BOOL;
	value.type = B_BOOL_TYPE;
	value.bytes.push_back(flag ? 1 : 0);
	return value;
}


Value
make_string(const std::string& text)
{
	Value value;
	value.kind = V_STRING;
	value.type = B_STRING_TYPE;
	value.bytes.assign(text.begin(), text.end());
	value.bytes.push_back(0);
	return value;
}


// A value of a type narrower than 64 bits widens without its sign, as in
// the platform's compiler, which copies its bytes into the wider type.
int64
integer_value(const Value& value)
{
	if (value.literal)
		return (int64)value.integer;
	const IntegerType* type = integer_type(value.type);
	// A type code missing from the table counts as 32 bits wide, matching the 4 bytes bytes_of()
	// writes for it.
	int bits = type != NULL ? type->size * 8 : 32;
	// Must come before the mask below, since shifting a 64-bit number by 64 is undefined.
	if (bits == 64)
		return (int64)value.integer;
	// An int8 holding -1 gives 255 here.
	return (int64)(value.integer & (((uint64)1 << bits) - 1));
}


// The value as its own type reads it, sign included.
static int64
signed_value(const Value& value)
{
	const IntegerType* type = integer_type(value.type);
	if (value.literal || type == NULL || type->size == 8 || !type->isSigned)
		return integer_value(value);
	// Moves the type's sign bit up to bit 63 and back, so that the right shift copies it down: for
	// an int8 the shift is 56, and 0xFF becomes -1.
	int shift = 64 - type->size * 8;
	return (int64)(value.integer << shift) >> shift;
}


// Narrow types arrive already widened without sign: an int8 of -1 gives 255, while a literal -1
// stays -1.
int32
as_int32(const Value& value)
{
	return (int32)(uint32)(uint64)integer_value(value);
}


Bytes
bytes_of(const Value& value)
{
	Bytes out;
	if (value.kind == V_INTEGER) {
		const IntegerType* type = integer_type(value.type);
		int size = type != NULL ? type->size : 4;
		// Lowest byte first, whatever the host. A literal wider than its type loses its upper
		// bytes here: 0x100000001 as int32 is stored as 01 00 00 00.
		for (int i = 0; i < size; i++)
			out.push_back((uint8)(value.integer >> (8 * i)));
	} else if (value.kind == V_FLOAT) {
		uint8 buffer[8];
		if (value.type == B_DOUBLE_TYPE) {
			double d = value.real;
			memcpy(buffer, &d, 8);
			out.assign(buffer, buffer + 8);
		} else {
			// Precision is cut only at this point; until then a float value keeps its full double.
			float f = (float)value.real;
			memcpy(buffer, &f, 4);
			out.assign(buffer, buffer + 4);
		}
	} else
		out = value.bytes;
	return out;
}


Bytes
literal_bytes(const Value& value)
{
	// The literal 1 gives eight bytes here, though bytes_of() would write four for its int32 type.
	if (value.literal && value.kind == V_INTEGER) {
		Bytes out;
		for (int i = 0; i < 8; i++)
			out.push_back((uint8)(value.integer >> (8 * i)));
		return out;
	}
	if (value.literal && value.kind == V_FLOAT) {
		uint8 buffer[8];
		memcpy(buffer, &value.real, 8);
		return Bytes(buffer, buffer + 8);
	}
	return bytes_of(value);
}


Value
default_value(BasicType type)
{
	Value value;
	switch (type) {
		case BASIC_BOOL:
			return make_bool(false);
		case BASIC_FLOAT:
			return make_float(0);
		case BASIC_DOUBLE:
			value = make_float(0);
			value.type = B_DOUBLE_TYPE;
			return value;
		case BASIC_STRING:
			return make_string("");
		case BASIC_MESSAGE:
			value.kind = V_MESSAGE;
			value.type = B_MESSAGE_TYPE;
			value.bytes = FlatMessageWriter(0).Flatten();
			return value;
		// Both give the untouched Value: raw, with no bytes.
		case BASIC_RAW:
		case BASIC_NONE:
			break;
	}
	return value;
}


// The result is set only when CAST_OK is returned. The raw case clears result before reading
// value, so the two must be separate objects.
CastResult
cast_scalar(const Value& value, const std::string& typeName, Value& result)
{
	BasicType basic = basic_type(typeName);
	if (basic == BASIC_RAW) {
		result = Value();
		result.bytes = bytes_of(value);
		return CAST_OK;
	}
	if (const IntegerType* integer = integer_type(typeName)) {
		if (value.kind != V_INTEGER)
			return CAST_NOT_ALLOWED;
		result = value;
		// Reads the number by its old type, so this has to use value: an int8 of -1 cast to int32
		// becomes 255. The new width is not applied yet; a literal 300 cast to uint8 still holds
		// 300, but with literal cleared integer_value() reads it as 44.
		result.integer = (uint64)integer_value(value);
		result.literal = false;
		result.type = integer->code;
		result.record = NULL;
		return CAST_OK;
	}
	if (basic == BASIC_FLOAT || basic == BASIC_DOUBLE) {
		// Needs signed_value(), because integer_value() would turn a negative int8 into a positive
		// number and let it pass.
		if (value.kind == V_INTEGER && signed_value(value) < 0)
			return CAST_NEGATIVE_TO_FLOAT;
		if (value.kind != V_INTEGER && value.kind != V_FLOAT)
			return CAST_NOT_ALLOWED;
		double real = value.kind == V_FLOAT
			? value.real : (double)integer_value(value);
		result = make_float(real);
		result.literal = false;
		if (basic == BASIC_DOUBLE)
			result.type = B_DOUBLE_TYPE;
		return CAST_OK;
	}

	// Only to its own type; data relabelled with the type's code (such as
	// #'CSTR' array { ... }) counts as that type.
	static const struct {
		BasicType	basic;
		ValueKind	kind;
		type_code	code;
	} kSame[] = {
		{BASIC_BOOL, V_BOOL, B_BOOL_TYPE},
		{BASIC_STRING, V_STRING, B_STRING_TYPE},
		{BASIC_MESSAGE, V_MESSAGE, B_MESSAGE_TYPE},
	};
	for (const auto& same : kSame) {
		if (basic != same.basic)
			continue;
		// Raw data passes only if its type code matches; its bytes are taken over unchanged.
		if (value.kind != same.kind && (value.kind != V_RAW
				|| value.type != same.code))
			return CAST_NOT_ALLOWED;
		result = value;
		result.kind = same.kind;
		result.type = same.code;
		return CAST_OK;
	}
	// Reached by names that are no scalar type, such as those of records.
	return CAST_NOT_ALLOWED;
}
