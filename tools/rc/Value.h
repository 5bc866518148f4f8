#ifndef RC_VALUE_H
#define RC_VALUE_H

#include "FlatMessage.h"

#include <TypeConstants.h>

#include <string>


struct TypeDef;


enum ValueKind {
	V_INTEGER,
	V_FLOAT,
	V_BOOL,
	V_STRING,
	V_RAW,
	V_MESSAGE,
	V_RECORD	// a shortcut, point, rect, rgb_color or user type, unless
				// its type code makes it a number
};


// One piece of data while it is compiled. Numbers keep their value until
// they are stored; everything else holds its bytes.
struct Value {
	ValueKind			kind = V_RAW;
	type_code			type = B_RAW_TYPE;
	Bytes				bytes;
	uint64				integer = 0;
	bool				literal = false;	// not yet cut to its type
	double				real = 0;
	// The type a value of a script's type came from; such a value with a
	// number's type code is that number (kind V_INTEGER or V_FLOAT).
	const TypeDef*		record = NULL;
};


struct IntegerType {
	const char*	name;
	type_code	code;
	int			size;
	bool		isSigned;
};


const IntegerType* integer_type(type_code code);
const IntegerType* integer_type(const std::string& name);


// The scalar types a cast can name, besides the integers and the records.
enum BasicType {
	BASIC_NONE,
	BASIC_BOOL,
	BASIC_FLOAT,
	BASIC_DOUBLE,
	BASIC_STRING,
	BASIC_RAW,
	BASIC_MESSAGE
};

BasicType basic_type(const std::string& name);


Value make_integer(uint64 integer);			// a literal, int32 unless cast
Value make_int32(int64 value);
Value make_float(double real);
Value make_bool(bool value);
Value make_string(const std::string& text);	// adds the NUL

// An integer as its type holds it, widened without sign (a literal keeps
// all 64 bits).
int64 integer_value(const Value& value);
int32 as_int32(const Value& value);

// The stored form, in the byte order of the platform's targets.
Bytes bytes_of(const Value& value);

// The bytes an explicit (raw) cast keeps: a literal's own, 64 bits or a
// double; the stored form of anything else.
Bytes literal_bytes(const Value& value);

// The default value of a scalar type, or of message.
Value default_value(BasicType type);

// A cast to an integer or scalar type by the language's rules; false when
// the cast is not allowed. A negative integer cannot become a floating
// point number (the platform's compiler would read it as unsigned).
enum CastResult {
	CAST_OK,
	CAST_NOT_ALLOWED,
	CAST_NEGATIVE_TO_FLOAT
};

CastResult cast_scalar(const Value& value, const std::string& typeName,
	Value& result);

#endif // RC_VALUE_H
