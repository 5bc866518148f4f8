#include "Compiler.h"

#include <Message.h>
#include <TypeConstants.h>

#include <stdlib.h>
#include <string.h>

#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>


namespace {

struct CompileError {
	int			line;
	int			column;
	std::string	message;
};


[[noreturn]] void
fail(int line, int column, const std::string& message)
{
	throw CompileError{line, column, message};
}


// #pragma mark - tokens


enum TokenKind {
	T_END,
	T_IDENTIFIER,
	T_INTEGER,
	T_FLOAT,
	T_STRING,
	T_RAW,
	T_TYPE_CODE,
	T_PUNCT
};


struct Token {
	TokenKind	kind = T_END;
	std::string	text;		// identifier, string or raw bytes
	uint64		integer = 0;
	double		real = 0;
	char		punct = 0;
	int			line = 1;
	int			column = 1;

	bool Is(char c) const { return kind == T_PUNCT && punct == c; }
	bool IsWord(const char* word) const
	{
		return kind == T_IDENTIFIER && text == word;
	}
};


std::string
describe(const Token& token)
{
	switch (token.kind) {
		case T_END:
			return "end of file";
		case T_IDENTIFIER:
			return "'" + token.text + "'";
		case T_INTEGER:
			return "integer";
		case T_FLOAT:
			return "float";
		case T_STRING:
			return "string";
		case T_RAW:
			return "raw data";
		case T_TYPE_CODE:
			return "type code";
		case T_PUNCT:
			return std::string("'") + token.punct + "'";
	}
	return "token";
}


bool
is_hex(char c)
{
	return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')
		|| (c >= 'A' && c <= 'F');
}


int
hex_value(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	return c - 'A' + 10;
}


bool
is_octal(char c)
{
	return c >= '0' && c <= '7';
}


bool
is_ident_start(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}


bool
is_ident_char(char c)
{
	return is_ident_start(c) || (c >= '0' && c <= '9');
}


class Lexer {
public:
	Lexer(const std::string& text)
		:
		fText(text),
		fPos(0),
		fLine(1),
		fColumn(1)
	{
	}

	Token Next()
	{
		_SkipSpaceAndComments();
		Token token;
		token.line = fLine;
		token.column = fColumn;
		if (fPos >= fText.size())
			return token;

		char c = fText[fPos];
		if (c == '"') {
			token.kind = T_STRING;
			do {
				_String(token.text);
				_SkipSpace();
			} while (_Peek(0) == '"');
		} else if (c == '$' && _Peek(1) == '"') {
			token.kind = T_RAW;
			do {
				_Advance();
				_Raw(token.text);
				_SkipSpace();
			} while (_Peek(0) == '$' && _Peek(1) == '"');
		} else if (c == '\'') {
			token.kind = T_INTEGER;
			token.integer = _FourCharCode();
		} else if (c == '#') {
			_TypeCode(token);
		} else if ((c >= '0' && c <= '9') || (c == '.' && _Peek(1) >= '0'
				&& _Peek(1) <= '9')) {
			_Number(token);
		} else if (is_ident_start(c)) {
			token.kind = T_IDENTIFIER;
			while (fPos < fText.size() && is_ident_char(fText[fPos]))
				token.text += _Advance();
		} else if (strchr("{}()[],;=+-*/%|^&~", c) != NULL && c != '\0') {
			token.kind = T_PUNCT;
			token.punct = _Advance();
		} else {
			if ((uint8)c < 0x20 || (uint8)c >= 0x7F)
				fail(fLine, fColumn, "stray character in the script");
			fail(fLine, fColumn, std::string("stray '") + c
				+ "' in the script");
		}
		return token;
	}

private:
	char _Peek(size_t ahead) const
	{
		return fPos + ahead < fText.size() ? fText[fPos + ahead] : '\0';
	}

	char _Advance()
	{
		char c = fText[fPos++];
		if (c == '\n') {
			fLine++;
			fColumn = 1;
		} else
			fColumn++;
		return c;
	}

	static bool _IsSpace(char c)
	{
		return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
	}

	void _SkipSpace()
	{
		while (fPos < fText.size() && _IsSpace(fText[fPos]))
			_Advance();
	}

	void _SkipSpaceAndComments()
	{
		for (;;) {
			_SkipSpace();
			if (_Peek(0) == '/' && _Peek(1) == '/') {
				while (fPos < fText.size() && fText[fPos] != '\n')
					_Advance();
			} else if (_Peek(0) == '/' && _Peek(1) == '*') {
				int line = fLine;
				int column = fColumn;
				_Advance();
				_Advance();
				while (!(_Peek(0) == '*' && _Peek(1) == '/')) {
					if (fPos >= fText.size())
						fail(line, column, "unterminated comment");
					_Advance();
				}
				_Advance();
				_Advance();
			} else
				return;
		}
	}

	void _String(std::string& out)
	{
		int line = fLine;
		int column = fColumn;
		_Advance();
		for (;;) {
			if (fPos >= fText.size() || fText[fPos] == '\n')
				fail(line, column, "unterminated string");
			char c = _Advance();
			if (c == '"')
				return;
			if (c != '\\') {
				out += c;
				continue;
			}
			if (fPos >= fText.size() || fText[fPos] == '\n')
				fail(line, column, "unterminated string");
			char e = _Peek(0);
			if (is_octal(e) && is_octal(_Peek(1)) && is_octal(_Peek(2))) {
				int value = (e - '0') * 64 + (_Peek(1) - '0') * 8
					+ (_Peek(2) - '0');
				_Advance();
				_Advance();
				_Advance();
				out += (char)value;
			} else if (e == '0' && (_Peek(1) == 'x' || _Peek(1) == 'X')
				&& is_hex(_Peek(2)) && is_hex(_Peek(3))) {
				_Advance();
				_Advance();
				out += (char)(hex_value(_Advance()) * 16
					+ hex_value(_Peek(0)));
				_Advance();
			} else if ((e == 'x' || e == 'X') && is_hex(_Peek(1))
				&& is_hex(_Peek(2))) {
				_Advance();
				out += (char)(hex_value(_Advance()) * 16
					+ hex_value(_Peek(0)));
				_Advance();
			} else {
				_Advance();
				switch (e) {
					case 'b': out += '\b'; break;
					case 'f': out += '\f'; break;
					case 'n': out += '\n'; break;
					case 'r': out += '\r'; break;
					case 't': out += '\t'; break;
					case 'v': out += '\v'; break;
					case '0': out += '\0'; break;
					default: out += e; break;
				}
			}
		}
	}

	void _Raw(std::string& out)
	{
		int line = fLine;
		int column = fColumn - 1;
		_Advance();
		int digits = 0;
		int high = 0;
		for (;;) {
			if (fPos >= fText.size() || fText[fPos] == '\n')
				fail(line, column, "unterminated raw data");
			char c = _Peek(0);
			if (c == '"')
				break;
			if (!is_hex(c))
				fail(fLine, fColumn, "raw data holds a character that is "
					"not a hex digit");
			_Advance();
			if (digits++ % 2 == 0)
				high = hex_value(c);
			else
				out += (char)(high * 16 + hex_value(c));
		}
		if (digits % 2 != 0)
			fail(line, column, "raw data has an odd number of hex digits");
		_Advance();
	}

	uint32 _FourCharCode()
	{
		int line = fLine;
		int column = fColumn;
		_Advance();
		uint32 code = 0;
		for (int i = 0; i < 4; i++) {
			if (fPos >= fText.size() || _Peek(0) == '\'' || _Peek(0) == '\n')
				fail(line, column, "a four-character code needs exactly "
					"four characters");
			code = code << 8 | (uint8)_Advance();
		}
		if (_Peek(0) != '\'')
			fail(line, column, "a four-character code needs exactly four "
				"characters");
		_Advance();
		return code;
	}

	void _TypeCode(Token& token)
	{
		_Advance();
		token.kind = T_TYPE_CODE;
		char c = _Peek(0);
		if (c == '\'') {
			token.integer = _FourCharCode();
		} else if (c >= '0' && c <= '9') {
			Token number;
			number.line = fLine;
			number.column = fColumn;
			_Number(number);
			if (number.kind != T_INTEGER || number.integer > 0xFFFFFFFF)
				fail(token.line, token.column, "bad type code");
			token.integer = number.integer;
		} else if (fText.compare(fPos, 7, "include") == 0)
			fail(token.line, token.column, "#include is not supported");
		else
			fail(token.line, token.column, "'#' must start a type code");
	}

	void _Number(Token& token)
	{
		size_t start = fPos;
		int line = fLine;
		int column = fColumn;
		token.kind = T_INTEGER;
		uint64 value = 0;
		if (_Peek(0) == '0' && (_Peek(1) == 'x' || _Peek(1) == 'X')) {
			_Advance();
			_Advance();
			int digits = 0;
			while (is_hex(_Peek(0))) {
				value = value << 4 | hex_value(_Advance());
				digits++;
			}
			if (digits < 1 || digits > 16)
				fail(line, column, "bad hexadecimal number");
		} else if (_Peek(0) == '0' && (_Peek(1) == 'b' || _Peek(1) == 'B')) {
			_Advance();
			_Advance();
			int digits = 0;
			while (_Peek(0) == '0' || _Peek(0) == '1') {
				value = value << 1 | (_Advance() - '0');
				digits++;
			}
			if (digits < 1 || digits > 64)
				fail(line, column, "bad binary number");
		} else {
			while (_Peek(0) >= '0' && _Peek(0) <= '9')
				_Advance();
			bool isFloat = false;
			if (_Peek(0) == '.') {
				isFloat = true;
				_Advance();
				while (_Peek(0) >= '0' && _Peek(0) <= '9')
					_Advance();
			}
			if (_Peek(0) == 'e' || _Peek(0) == 'E') {
				size_t exponent = 1;
				if (_Peek(1) == '+' || _Peek(1) == '-')
					exponent = 2;
				if (_Peek(exponent) >= '0' && _Peek(exponent) <= '9') {
					isFloat = true;
					for (size_t i = 0; i < exponent; i++)
						_Advance();
					while (_Peek(0) >= '0' && _Peek(0) <= '9')
						_Advance();
				}
			}
			std::string digits = fText.substr(start, fPos - start);
			if (isFloat) {
				token.kind = T_FLOAT;
				token.real = strtod(digits.c_str(), NULL);
			} else {
				bool octal = digits.size() > 1 && digits[0] == '0';
				for (char d : digits)
					octal = octal && is_octal(d);
				uint64 base = octal ? 8 : 10;
				for (char d : digits) {
					uint64 next = value * base + (d - '0');
					if (value > (UINT64_MAX - (d - '0')) / base)
						fail(line, column, "number too large");
					value = next;
				}
			}
		}
		if (is_ident_char(_Peek(0)) || _Peek(0) == '.')
			fail(line, column, "bad number");
		token.integer = value;
	}

	const std::string&	fText;
	size_t				fPos;
	int					fLine;
	int					fColumn;
};


// #pragma mark - values


enum ValueKind {
	V_INTEGER,
	V_FLOAT,
	V_BOOL,
	V_STRING,
	V_RAW,
	V_MESSAGE,
	V_APP
};


struct AppType;


struct Value {
	ValueKind			kind = V_RAW;
	type_code			type = B_RAW_TYPE;
	std::vector<uint8>	bytes;		// all but integers and floats
	uint64				integer = 0;
	bool				literal = false;	// not yet cut to its type
	double				real = 0;
	const AppType*		app = NULL;
};


struct IntegerType {
	const char*	name;
	type_code	code;
	int			size;
	bool		isSigned;
};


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


// An integer's value as its type holds it (literals keep all 64 bits).
int64
integer_value(const Value& value)
{
	if (value.literal)
		return (int64)value.integer;
	const IntegerType* type = integer_type(value.type);
	int bits = type != NULL ? type->size * 8 : 32;
	if (bits == 64)
		return (int64)value.integer;
	uint64 mask = ((uint64)1 << bits) - 1;
	uint64 v = value.integer & mask;
	if (type == NULL || type->isSigned) {
		if (v & ((uint64)1 << (bits - 1)))
			v |= ~mask;
	}
	return (int64)v;
}


int32
as_int32(const Value& value)
{
	return (int32)(uint32)(uint64)integer_value(value);
}


Value
make_int32(int64 value)
{
	Value result;
	result.kind = V_INTEGER;
	result.type = B_INT32_TYPE;
	result.integer = (uint64)(int64)(int32)(uint32)(uint64)value;
	return result;
}


std::vector<uint8>
bytes_of(const Value& value)
{
	std::vector<uint8> out;
	if (value.kind == V_INTEGER) {
		const IntegerType* type = integer_type(value.type);
		int size = type != NULL ? type->size : 4;
		uint64 v = value.integer;
		for (int i = 0; i < size; i++)
			out.push_back((uint8)(v >> (8 * i)));
	} else if (value.kind == V_FLOAT) {
		uint8 buffer[8];
		if (value.type == B_DOUBLE_TYPE) {
			double d = value.real;
			memcpy(buffer, &d, 8);
			out.assign(buffer, buffer + 8);
		} else {
			float f = (float)value.real;
			memcpy(buffer, &f, 4);
			out.assign(buffer, buffer + 4);
		}
	} else
		out = value.bytes;
	return out;
}


// #pragma mark - messages


// The native flattened form; like the platform's compiler, every field is
// stored with variable-size items.
std::vector<uint8>
flatten_message(const BMessage& message)
{
	ssize_t size = message.FlattenedSize();
	std::vector<uint8> out(size > 0 ? size : 0);
	if (size <= 0 || message.Flatten((char*)out.data(), size) != B_OK)
		return std::vector<uint8>();
	return out;
}


// #pragma mark - application types


enum FieldKind {
	F_UINT32,
	F_STRING,
	F_MESSAGE,
	F_RAW
};


struct AppField {
	const char*	name;
	FieldKind	kind;
	size_t		fixedSize;	// 0: as long as the value
};


struct AppType {
	const char*	name;
	type_code	code;
	int32		id;
	const char*	resourceName;
	AppField	fields[7];
	int			fieldCount;
	size_t		trailingZeros;
};


const AppType kAppTypes[] = {
	{"app_signature", 'MIMS', 1, "BEOS:APP_SIG",
		{{"signature", F_STRING, 0}}, 1, 0},
	{"app_flags", 'APPF', 1, "BEOS:APP_FLAGS",
		{{"flags", F_UINT32, 0}}, 1, 0},
	// The application record, then the zeroed system record, as the
	// platform stores a version it sets.
	{"app_version", 'APPV', 1, "BEOS:APP_VERSION",
		{{"major", F_UINT32, 0}, {"middle", F_UINT32, 0},
			{"minor", F_UINT32, 0}, {"variety", F_UINT32, 0},
			{"internal", F_UINT32, 0}, {"short_info", F_STRING, 64},
			{"long_info", F_STRING, 256}}, 7, 340},
	{"file_types", 'MSGG', 1, "BEOS:FILE_TYPES",
		{{"types", F_MESSAGE, 0}}, 1, 0},
	{"vector_icon", 'VICN', 101, "BEOS:ICON",
		{{"icon", F_RAW, 0}}, 1, 0},
};


const AppType*
app_type(const std::string& name)
{
	for (const AppType& type : kAppTypes) {
		if (name == type.name)
			return &type;
	}
	return NULL;
}


// Type names the platform's compiler knows that this one does not.
const char* const kUnsupportedTypes[] = {
	"point", "rect", "rgb_color", "png_icon", "large_icon", "mini_icon",
	"app_name_catalog_entry", "archive",
};


const struct {
	const char*	name;
	int32		value;
} kConstants[] = {
	{"B_SINGLE_LAUNCH", 0x0},
	{"B_MULTIPLE_LAUNCH", 0x1},
	{"B_EXCLUSIVE_LAUNCH", 0x2},
	{"B_BACKGROUND_APP", 0x4},
	{"B_ARGV_ONLY", 0x8},
	{"B_APPV_DEVELOPMENT", 0},
	{"B_APPV_ALPHA", 1},
	{"B_APPV_BETA", 2},
	{"B_APPV_GAMMA", 3},
	{"B_APPV_GOLDEN_MASTER", 4},
	{"B_APPV_FINAL", 5},
};


// Names a cast or a bare type name can use, other than integers.
enum BasicType {
	BASIC_NONE,
	BASIC_BOOL,
	BASIC_FLOAT,
	BASIC_DOUBLE,
	BASIC_STRING,
	BASIC_RAW,
	BASIC_MESSAGE
};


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


bool
is_type_name(const std::string& name)
{
	return integer_type(name) != NULL || basic_type(name) != BASIC_NONE
		|| app_type(name) != NULL;
}


bool
is_keyword(const std::string& name)
{
	static const char* const kKeywords[] = {"resource", "enum", "type",
		"array", "message", "archive", "import", "true", "false"};
	for (const char* keyword : kKeywords) {
		if (name == keyword)
			return true;
	}
	return false;
}


// #pragma mark - parser


class Parser {
public:
	Parser(const std::string& text, const std::string& baseDir,
		const std::vector<std::string>& includeDirs, BResources& output)
		:
		fLexer(text),
		fBaseDir(baseDir),
		fIncludeDirs(includeDirs),
		fOutput(output)
	{
	}

	void Run()
	{
		for (;;) {
			const Token& token = _Peek();
			if (token.kind == T_END)
				return;
			if (token.IsWord("resource"))
				_Resource();
			else if (token.IsWord("enum"))
				_Enum();
			else if (token.IsWord("type"))
				fail(token.line, token.column,
					"type definitions are not supported");
			else
				_Unexpected(token, "'resource' or 'enum'");
		}
	}

private:
	const Token& _Peek(size_t ahead = 0)
	{
		while (fTokens.size() <= ahead) {
			if (!fTokens.empty() && fTokens.back().kind == T_END)
				return fTokens.back();
			fTokens.push_back(fLexer.Next());
		}
		return fTokens[ahead];
	}

	Token _Take()
	{
		_Peek();
		Token token = fTokens.front();
		if (token.kind != T_END)
			fTokens.pop_front();
		return token;
	}

	[[noreturn]] void _Unexpected(const Token& token, const char* expected)
	{
		fail(token.line, token.column, "syntax error, unexpected "
			+ describe(token) + ", expecting " + expected);
	}

	void _Expect(char punct)
	{
		const Token& token = _Peek();
		if (!token.Is(punct)) {
			char expected[4] = {'\'', punct, '\'', '\0'};
			_Unexpected(token, expected);
		}
		_Take();
	}

	// An integer literal, with one optional minus sign.
	uint64 _IntegerLiteral(const char* what)
	{
		bool negative = false;
		if (_Peek().Is('-')) {
			_Take();
			negative = true;
		}
		const Token& token = _Peek();
		if (token.kind != T_INTEGER)
			_Unexpected(token, what);
		uint64 value = _Take().integer;
		return negative ? (uint64)0 - value : value;
	}

	std::string _Name(const Token& token)
	{
		// an embedded NUL ends a name
		return std::string(token.text.c_str());
	}

	void _Enum()
	{
		_Take();
		_Expect('{');
		int64 value = 0;
		while (!_Peek().Is('}')) {
			const Token& token = _Peek();
			if (token.kind != T_IDENTIFIER || is_keyword(token.text))
				_Unexpected(token, "a symbol name");
			Token name = _Take();
			if (_Peek().Is('=')) {
				_Take();
				value = (int32)(uint32)_IntegerLiteral("an integer");
			}
			if (fSymbols.count(name.text) != 0)
				fail(name.line, name.column, "symbol " + name.text
					+ " is already defined");
			fSymbols[name.text] = (int32)value;
			value = (int32)(value + 1);
			if (!_Peek().Is(','))
				break;
			_Take();
		}
		_Expect('}');
		_Expect(';');
	}

	void _Resource()
	{
		Token start = _Take();
		bool hasID = false;
		int32 id = 0;
		bool hasName = false;
		std::string name;
		bool hasType = false;
		type_code type = 0;

		if (_Peek().Is('(') && _Peek(1).kind != T_TYPE_CODE) {
			_Take();
			const Token& token = _Peek();
			if (token.kind == T_STRING) {
				name = _Name(_Take());
				hasName = true;
			} else if (token.kind == T_INTEGER || token.Is('-')) {
				id = (int32)(uint32)_IntegerLiteral("an integer");
				hasID = true;
			} else if (token.kind == T_IDENTIFIER && !is_keyword(token.text)) {
				auto symbol = fSymbols.find(token.text);
				if (symbol == fSymbols.end())
					fail(token.line, token.column, "unknown symbol "
						+ token.text);
				id = symbol->second;
				hasID = true;
				_Take();
			} else if (!token.Is(')'))
				_Unexpected(token, "an id, a name or ')'");
			if (hasID && _Peek().Is(',')) {
				_Take();
				const Token& nameToken = _Peek();
				if (nameToken.kind != T_STRING)
					_Unexpected(nameToken, "a name");
				name = _Name(_Take());
				hasName = true;
			}
			_Expect(')');
		}

		if (_Peek().kind == T_TYPE_CODE) {
			type = _Take().integer;
			hasType = true;
		} else if (_Peek().Is('(') && _Peek(1).kind == T_TYPE_CODE
			&& _Peek(2).Is(')')) {
			_Take();
			type = _Take().integer;
			_Take();
			hasType = true;
		}

		Value value = _Expression();
		_Expect(';');

		if (!hasType)
			type = value.type;
		int32 defaultID = value.kind == V_APP ? value.app->id : 1;
		const char* defaultName = value.kind == V_APP
			? value.app->resourceName : "";
		if (!hasID)
			id = defaultID;
		if (!hasName)
			name = defaultName;

		if (fOutput.HasResource(type, id))
			fail(start.line, start.column, "duplicate resource");
		std::vector<uint8> bytes = bytes_of(value);
		if (fOutput.AddResource(type, id, bytes.data(), bytes.size(),
				name.empty() ? NULL : name.c_str()) != B_OK)
			fail(start.line, start.column, "cannot add the resource");
	}

	// data := or-expression; every operator works on int32.
	Value _Expression()
	{
		return _Binary(0);
	}

	Value _Binary(int level)
	{
		static const char* const kLevels[] = {"|", "^", "&", "+-", "*/%"};
		if (level == 5)
			return _Unary();
		Value left = _Binary(level + 1);
		for (;;) {
			const Token& token = _Peek();
			if (token.kind != T_PUNCT || token.punct == '\0'
				|| strchr(kLevels[level], token.punct) == NULL)
				return left;
			Token op = _Take();
			Value right = _Binary(level + 1);
			if (left.kind != V_INTEGER || right.kind != V_INTEGER)
				fail(op.line, op.column,
					"only integers can take part in arithmetic");
			int64 a = as_int32(left);
			int64 b = as_int32(right);
			int64 r = 0;
			switch (op.punct) {
				case '|': r = a | b; break;
				case '^': r = a ^ b; break;
				case '&': r = a & b; break;
				case '+': r = a + b; break;
				case '-': r = a - b; break;
				case '*': r = (int64)(uint64)((uint32)a * (uint32)b); break;
				case '/':
				case '%':
					if (b == 0)
						fail(op.line, op.column, "division by zero");
					r = op.punct == '/' ? a / b : a % b;
					break;
			}
			left = make_int32(r);
		}
	}

	// Every nested construct passes through here; bound the depth, so that
	// no script can exhaust the stack.
	Value _Unary()
	{
		const int kMaxDepth = 200;
		struct DepthGuard {
			int& depth;
			DepthGuard(int& d) : depth(d) { depth++; }
			~DepthGuard() { depth--; }
		} guard(fDepth);
		if (fDepth > kMaxDepth) {
			const Token& token = _Peek();
			fail(token.line, token.column, "nested too deeply");
		}

		if (_Peek().Is('~')) {
			Token op = _Take();
			Value operand = _Unary();
			if (operand.kind != V_INTEGER)
				fail(op.line, op.column,
					"only integers can take part in arithmetic");
			return make_int32(~(int64)as_int32(operand));
		}
		return _Primary();
	}

	Value _Primary()
	{
		const Token& token = _Peek();
		Value value;
		if (token.Is('(')) {
			const Token& inner = _Peek(1);
			if (inner.kind == T_IDENTIFIER && _Peek(2).Is(')')
				&& (is_type_name(inner.text) || _IsUnsupported(inner.text))) {
				_Take();
				Token typeName = _Take();
				_Take();
				_CheckSupported(typeName);
				Value operand = _Unary();
				return _Cast(operand, typeName);
			}
			_Take();
			value = _Expression();
			_Expect(')');
			return value;
		}
		if (token.Is('-')) {
			_Take();
			const Token& number = _Peek();
			if (number.kind == T_INTEGER) {
				value = _Integer(_Take().integer);
				value.integer = (uint64)0 - value.integer;
			} else if (number.kind == T_FLOAT) {
				value = _Float(-_Take().real);
			} else
				_Unexpected(number, "a number after '-'");
			return value;
		}
		switch (token.kind) {
			case T_INTEGER:
				return _Integer(_Take().integer);
			case T_FLOAT:
				return _Float(_Take().real);
			case T_STRING:
				value.kind = V_STRING;
				value.type = B_STRING_TYPE;
				value.bytes.assign(token.text.begin(), token.text.end());
				value.bytes.push_back(0);
				_Take();
				return value;
			case T_RAW:
				value.bytes.assign(token.text.begin(), token.text.end());
				_Take();
				return value;
			case T_IDENTIFIER:
				return _Word();
			default:
				_Unexpected(token, "data");
		}
	}

	Value _Integer(uint64 integer)
	{
		Value value;
		value.kind = V_INTEGER;
		value.type = B_INT32_TYPE;
		value.integer = integer;
		value.literal = true;
		return value;
	}

	Value _Float(double real)
	{
		Value value;
		value.kind = V_FLOAT;
		value.type = B_FLOAT_TYPE;
		value.real = real;
		return value;
	}

	bool _IsUnsupported(const std::string& name)
	{
		for (const char* unsupported : kUnsupportedTypes) {
			if (name == unsupported)
				return true;
		}
		return false;
	}

	void _CheckSupported(const Token& token)
	{
		if (_IsUnsupported(token.text))
			fail(token.line, token.column, "'" + token.text
				+ "' is not supported by this compiler");
	}

	Value _Word()
	{
		const Token& token = _Peek();
		const std::string word = token.text;
		_CheckSupported(token);
		Value value;
		if (word == "true" || word == "false") {
			_Take();
			value.kind = V_BOOL;
			value.type = B_BOOL_TYPE;
			value.bytes.push_back(word == "true" ? 1 : 0);
			return value;
		}
		if (word == "array")
			return _Array();
		if (word == "message")
			return _Message();
		if (word == "import")
			return _Import();
		if (const AppType* app = app_type(word))
			return _AppValue(app);
		if (const IntegerType* integer = integer_type(word)) {
			_Take();
			value.kind = V_INTEGER;
			value.type = integer->code;
			return value;
		}
		switch (basic_type(word)) {
			case BASIC_BOOL:
				_Take();
				value.kind = V_BOOL;
				value.type = B_BOOL_TYPE;
				value.bytes.push_back(0);
				return value;
			case BASIC_FLOAT:
			case BASIC_DOUBLE:
				_Take();
				value.kind = V_FLOAT;
				value.type = word == "float" ? B_FLOAT_TYPE : B_DOUBLE_TYPE;
				return value;
			case BASIC_STRING:
				_Take();
				value.kind = V_STRING;
				value.type = B_STRING_TYPE;
				value.bytes.push_back(0);
				return value;
			case BASIC_RAW:
				_Take();
				return value;
			default:
				break;
		}
		for (const auto& constant : kConstants) {
			if (word == constant.name) {
				_Take();
				return make_int32(constant.value);
			}
		}
		if (is_keyword(word))
			_Unexpected(token, "data");
		fail(token.line, token.column, "unknown define " + word);
	}

	Value _Cast(const Value& value, const Token& typeName)
	{
		const std::string& name = typeName.text;
		Value result;
		if (basic_type(name) == BASIC_RAW) {
			result.bytes = bytes_of(value);
			return result;
		}
		if (const IntegerType* integer = integer_type(name)) {
			if (value.kind != V_INTEGER)
				fail(typeName.line, typeName.column,
					"cannot cast to this type");
			result = value;
			result.integer = (uint64)integer_value(value);
			result.literal = false;
			result.type = integer->code;
			return result;
		}
		BasicType basic = basic_type(name);
		if (basic == BASIC_FLOAT || basic == BASIC_DOUBLE) {
			result.kind = V_FLOAT;
			result.type = basic == BASIC_FLOAT ? B_FLOAT_TYPE : B_DOUBLE_TYPE;
			if (value.kind == V_FLOAT)
				result.real = value.real;
			else if (value.kind == V_INTEGER && integer_value(value) >= 0)
				result.real = (double)integer_value(value);
			else if (value.kind == V_INTEGER)
				fail(typeName.line, typeName.column,
					"a negative integer cannot be cast to a floating-point "
					"type");
			else
				fail(typeName.line, typeName.column,
					"cannot cast to this type");
			return result;
		}
		bool same = (basic == BASIC_BOOL && value.kind == V_BOOL)
			|| (basic == BASIC_STRING && value.kind == V_STRING)
			|| (basic == BASIC_MESSAGE && value.kind == V_MESSAGE)
			|| (value.kind == V_APP && value.app == app_type(name));
		if (!same)
			fail(typeName.line, typeName.column, "cannot cast to this type");
		return value;
	}

	Value _Array()
	{
		_Take();
		Value value;
		if (_Peek().IsWord("import")) {
			value = _Import();
			return value;
		}
		if (!_Peek().Is('{'))
			return value;
		_Take();
		if (_Peek().Is('}')) {
			_Take();
			return value;
		}
		for (;;) {
			Value item = _Expression();
			std::vector<uint8> bytes = bytes_of(item);
			value.bytes.insert(value.bytes.end(), bytes.begin(), bytes.end());
			if (_Peek().Is(',')) {
				Token comma = _Take();
				if (_Peek().Is('}'))
					fail(comma.line, comma.column, "trailing comma");
				continue;
			}
			_Expect('}');
			return value;
		}
	}

	Value _Message()
	{
		Token keyword = _Take();
		uint32 what = 0;
		if (_Peek().Is('(')) {
			_Take();
			what = (uint32)_IntegerLiteral("a 'what' code");
			_Expect(')');
		}
		BMessage message(what);
		if (_Peek().Is('{')) {
			_Take();
			if (_Peek().Is('}'))
				_Take();
			else {
				for (;;) {
					_MessageField(message);
					if (_Peek().Is(',')) {
						Token comma = _Take();
						if (_Peek().Is('}'))
							fail(comma.line, comma.column, "trailing comma");
						continue;
					}
					_Expect('}');
					break;
				}
			}
		}
		Value value;
		value.kind = V_MESSAGE;
		value.type = B_MESSAGE_TYPE;
		value.bytes = flatten_message(message);
		if (value.bytes.empty())
			fail(keyword.line, keyword.column, "cannot flatten the message");
		return value;
	}

	void _MessageField(BMessage& message)
	{
		bool hasType = false;
		type_code type = 0;
		if (_Peek().kind == T_TYPE_CODE) {
			type = _Take().integer;
			hasType = true;
		}
		bool hasCast = false;
		Token typeName;
		if (_Peek().kind == T_IDENTIFIER) {
			typeName = _Take();
			_CheckSupported(typeName);
			if (!is_type_name(typeName.text))
				fail(typeName.line, typeName.column, "unknown type "
					+ typeName.text);
			hasCast = true;
		}
		const Token& nameToken = _Peek();
		if (nameToken.kind != T_STRING)
			_Unexpected(nameToken, "a field name");
		Token name = _Take();
		_Expect('=');
		Value value = _Expression();
		if (hasCast)
			value = _Cast(value, typeName);
		if (!hasType)
			type = value.type;
		std::vector<uint8> bytes = bytes_of(value);
		std::string fieldName = _Name(name);

		type_code existing;
		if (message.GetInfo(fieldName.c_str(), &existing) == B_OK
			&& existing != type)
			fail(name.line, name.column, "field \"" + fieldName
				+ "\" already holds another type");
		// the platform's messages take no empty item
		if (bytes.empty())
			return;
		if (message.AddData(fieldName.c_str(), type, bytes.data(),
				bytes.size(), false) != B_OK)
			fail(name.line, name.column, "cannot add field \"" + fieldName
				+ "\"");
	}

	Value _Import()
	{
		Token keyword = _Take();
		const Token& nameToken = _Peek();
		if (nameToken.kind != T_STRING)
			_Unexpected(nameToken, "a file name");
		std::string name = _Name(_Take());

		std::vector<std::string> dirs;
		if (!fBaseDir.empty())
			dirs.push_back(fBaseDir);
		dirs.insert(dirs.end(), fIncludeDirs.begin(), fIncludeDirs.end());
		for (const std::string& dir : dirs) {
			std::ifstream file(dir + "/" + name, std::ios::binary);
			if (!file)
				continue;
			Value value;
			value.bytes.assign(std::istreambuf_iterator<char>(file),
				std::istreambuf_iterator<char>());
			if (file.bad())
				break;
			return value;
		}
		fail(keyword.line, keyword.column, "cannot import " + name);
	}

	// A shortcut's value: the type name alone, one value for a one-field
	// type, or fields in braces by position and by name.
	Value _AppValue(const AppType* app)
	{
		_Take();
		std::vector<Value> values(app->fieldCount);
		std::vector<bool> filled(app->fieldCount, false);

		if (_Peek().Is('{')) {
			_Take();
			bool first = true;
			while (!_Peek().Is('}')) {
				if (!first) {
					Token comma = _Peek();
					_Expect(',');
					if (_Peek().Is('}'))
						fail(comma.line, comma.column, "trailing comma");
				}
				first = false;
				int index = -1;
				const Token& token = _Peek();
				if (token.kind == T_IDENTIFIER && _Peek(1).Is('=')) {
					for (int i = 0; i < app->fieldCount; i++) {
						if (token.text == app->fields[i].name)
							index = i;
					}
					if (index < 0)
						fail(token.line, token.column, "unknown field "
							+ token.text);
					_Take();
					_Take();
				} else {
					for (int i = 0; i < app->fieldCount && index < 0; i++) {
						if (!filled[i])
							index = i;
					}
					if (index < 0)
						fail(token.line, token.column, "too many fields");
				}
				const Token& at = _Peek();
				int line = at.line;
				int column = at.column;
				values[index] = _FieldValue(app->fields[index],
					_Expression(), line, column);
				filled[index] = true;
			}
			_Take();
		} else if (_StartsData(_Peek())) {
			const Token& at = _Peek();
			int line = at.line;
			int column = at.column;
			if (app->fieldCount != 1)
				_Unexpected(at, "'{'");
			values[0] = _FieldValue(app->fields[0], _Expression(), line,
				column);
			filled[0] = true;
		}

		Value result;
		result.kind = V_APP;
		result.type = app->code;
		result.app = app;
		for (int i = 0; i < app->fieldCount; i++) {
			const AppField& field = app->fields[i];
			std::vector<uint8> bytes;
			if (filled[i])
				bytes = bytes_of(values[i]);
			else if (field.kind == F_UINT32)
				bytes.assign(4, 0);
			else if (field.kind == F_STRING)
				bytes.assign(1, 0);
			else if (field.kind == F_MESSAGE)
				bytes = flatten_message(BMessage());
			if (field.fixedSize > 0) {
				if (field.kind == F_STRING && bytes.size() >= field.fixedSize)
					bytes[field.fixedSize - 1] = 0;
				bytes.resize(field.fixedSize, 0);
			}
			result.bytes.insert(result.bytes.end(), bytes.begin(),
				bytes.end());
		}
		result.bytes.resize(result.bytes.size() + app->trailingZeros, 0);
		return result;
	}

	bool _StartsData(const Token& token)
	{
		switch (token.kind) {
			case T_INTEGER:
			case T_FLOAT:
			case T_STRING:
			case T_RAW:
			case T_IDENTIFIER:
				return true;
			case T_PUNCT:
				return token.punct == '(' || token.punct == '-'
					|| token.punct == '~';
			default:
				return false;
		}
	}

	Value _FieldValue(const AppField& field, const Value& value, int line,
		int column)
	{
		Token typeName;
		typeName.line = line;
		typeName.column = column;
		switch (field.kind) {
			case F_UINT32:
				typeName.text = "uint32";
				break;
			case F_STRING:
				typeName.text = "string";
				break;
			case F_MESSAGE:
				typeName.text = "message";
				break;
			case F_RAW:
				typeName.text = "raw";
				break;
		}
		return _Cast(value, typeName);
	}

	Lexer							fLexer;
	std::deque<Token>				fTokens;
	std::string						fBaseDir;
	const std::vector<std::string>&	fIncludeDirs;
	BResources&						fOutput;
	std::map<std::string, int32>	fSymbols;
	int								fDepth = 0;
};

} // namespace


RdefCompiler::RdefCompiler(BResources& output,
	const std::vector<std::string>& includeDirs)
	:
	fOutput(output),
	fIncludeDirs(includeDirs)
{
}


bool
RdefCompiler::Compile(const std::string& fileName, const std::string& text,
	const std::string& baseDir)
{
	try {
		Parser parser(text, baseDir, fIncludeDirs, fOutput);
		parser.Run();
	} catch (const CompileError& error) {
		std::ostringstream out;
		out << fileName << ":" << error.line << ":" << error.column
			<< ": error: " << error.message;
		fError = out.str();
		return false;
	}
	return true;
}
