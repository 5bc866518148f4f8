/*
 * Compiles a script straight into resources as it parses; there is no syntax tree. Run() picks a
 * statement by its first word, and tokens come from the preprocessor through the look-ahead queue
 * behind _Peek() and _Take(). A resource statement evaluates an expression to a Value, turns that
 * into bytes and adds them to the output. Enum symbols and types go into the parser's tables, so a
 * script has to define them before it uses them. An error ends the run through fail(), and
 * resources added before it are not taken out again.
 */
#include "Parser.h"

#include <string.h>


namespace {

// Resource names carry a 16-bit size with their NUL in the container.
const size_t kMaxResourceName = 0xFFFE;
// Bounds what a script can make a value grow to (types of types); as much
// as xres takes from one file.
const size_t kMaxValueSize = 100 * 1024 * 1024;
const uint64 kMaxFieldSize = 1024 * 1024;
// Shared by nested expressions and by the default values of types within types, which count on the
// same fDepth.
const int kMaxDepth = 200;


// These words cannot name a symbol, type, field or class. Built-in type names are not among them;
// a type definition refuses those through _IsTypeName().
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


// Counts one level for as long as the guard lives, so each way out of the scope gives the level
// back.
struct DepthGuard {
	int& depth;
	DepthGuard(int& d) : depth(d) { depth++; }
	~DepthGuard() { depth--; }
};

} // namespace


Parser::Parser(Preprocessor& input, BResources& output,
	const ParserOptions& options)
	:
	fInput(input),
	fOutput(output),
	fOptions(options),
	fDepth(0)
{
}


void
Parser::Run()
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
			_TypeDefinition();
		else
			_Unexpected(token, "'resource', 'enum' or 'type'");
	}
}


// #pragma mark - tokens


const Token&
Parser::_Peek(size_t ahead)
{
	// Reads only as far ahead as asked. The reference stays good while more tokens are queued, but
	// _Take() drops the front one, so a caller that needs its text or position afterwards has to
	// copy it first.
	while (fTokens.size() <= ahead) {
		// Nothing is read past the end of the input: a look further ahead gives the end token
		// itself.
		if (!fTokens.empty() && fTokens.back().kind == T_END)
			return fTokens.back();
		fTokens.push_back(fInput.Next());
	}
	return fTokens[ahead];
}


Token
Parser::_Take()
{
	_Peek();
	Token token = fTokens.front();
	// The end token stays in the queue, so later calls find it again instead of asking the
	// preprocessor for more.
	if (token.kind != T_END)
		fTokens.pop_front();
	return token;
}


void
Parser::_Unexpected(const Token& token, const char* expected)
{
	fail(token.where, "syntax error, unexpected " + describe(token)
		+ ", expecting " + expected);
}


void
Parser::_Expect(char punct)
{
	const Token& token = _Peek();
	if (!token.Is(punct)) {
		char expected[4] = {'\'', punct, '\'', '\0'};
		_Unexpected(token, expected);
	}
	_Take();
}


// A comma between items; none may come right before the closing brace.
void
Parser::_ExpectComma(const char* closing)
{
	const Token& token = _Peek();
	if (!token.Is(','))
		_Unexpected(token, closing);
	Token comma = _Take();
	if (_Peek().Is('}'))
		fail(comma.where, "trailing comma");
}


// An integer literal, with one optional minus sign.
uint64
Parser::_IntegerLiteral(const char* what)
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
	// Unsigned negation wraps: -1 becomes 0xFFFFFFFFFFFFFFFF, whose low 32 bits the callers read
	// as -1 for an id and as 0xFFFFFFFF for a 'what' code.
	return negative ? (uint64)0 - value : value;
}


std::string
Parser::_Name(const Token& token)
{
	// an embedded NUL ends a name
	return std::string(token.text.c_str());
}


// #pragma mark - statements


void
Parser::_Enum()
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
			// Keeps the low 32 bits, so 0xFFFFFFFF is accepted and means -1.
			value = (int32)(uint32)_IntegerLiteral("an integer");
		}
		// One table serves all enums, so a symbol counts as taken even if another enum gave it the
		// same value.
		if (fSymbols.count(name.text) != 0)
			fail(name.where, "symbol " + name.text + " is already defined");
		fSymbols[name.text] = (int32)value;
		// A symbol without a value gets its predecessor's plus one: { A, B = 5, C } gives 0, 5 and
		// 6. The sum is made in 64 bits and then cut, so it cannot overflow at 2147483647.
		value = (int32)(value + 1);
		if (!_Peek().Is(','))
			break;
		// The loop tests for '}' right after this comma, so an enum may end with one, unlike the
		// lists that use _ExpectComma().
		_Take();
	}
	_Expect('}');
	_Expect(';');
}


// ( [id | symbol] [, "name"] ) or ( "name" ), after resource and type.
void
Parser::_IDPart(bool& hasID, int32& id, bool& hasName, std::string& name,
	std::string& symbol)
{
	// The callers have seen the '('. Only what the script gives is written to the arguments, so
	// for () the caller's own defaults stand.
	_Take();
	const Token& token = _Peek();
	if (token.kind == T_STRING) {
		Token nameToken = _Take();
		name = _Name(nameToken);
		hasName = true;
		if (name.size() > kMaxResourceName)
			fail(nameToken.where, "resource name too long (at most 65534 "
				"bytes)");
	} else if (token.kind == T_INTEGER || token.Is('-')) {
		id = (int32)(uint32)_IntegerLiteral("an integer");
		hasID = true;
	} else if (token.kind == T_IDENTIFIER && !is_keyword(token.text)) {
		auto found = fSymbols.find(token.text);
		if (found == fSymbols.end())
			fail(token.where, "unknown symbol " + token.text);
		id = found->second;
		// The spelling is kept beside the number because with autoNames it can become the
		// resource's name.
		symbol = token.text;
		hasID = true;
		_Take();
	} else if (!token.Is(')'))
		_Unexpected(token, "an id, a name or ')'");
	// A name may follow an id, but not the other way round: after a name only ')' fits.
	if (hasID && _Peek().Is(',')) {
		_Take();
		const Token& nameToken = _Peek();
		if (nameToken.kind != T_STRING)
			_Unexpected(nameToken, "a name");
		Token taken = _Take();
		name = _Name(taken);
		hasName = true;
		if (name.size() > kMaxResourceName)
			fail(taken.where, "resource name too long (at most 65534 "
				"bytes)");
	}
	_Expect(')');
}


void
Parser::_Resource()
{
	Token start = _Take();
	bool hasID = false;
	int32 id = 0;
	bool hasName = false;
	std::string name;
	std::string symbol;
	bool hasType = false;
	type_code type = 0;

	// In resource(#'CSTR') the parentheses hold the type, and _IDPart() would reject the code,
	// hence the look at the second token.
	if (_Peek().Is('(') && _Peek(1).kind != T_TYPE_CODE)
		_IDPart(hasID, id, hasName, name, symbol);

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

	// A code in front of the data relabels it without converting: #'ABCD' 5 stores the bytes of
	// the integer 5 under ABCD.
	if (!hasType)
		type = value.type;
	// defaults come from the data's type, not from the type code
	const TypeDef* record = value.record;
	// An id in the statement wins, then the one in the type's definition, then 1.
	if (!hasID)
		id = record != NULL && record->hasID ? record->id : 1;
	// The statement's own name comes first, then the symbol, then the name from the type's
	// definition.
	if (!hasName) {
		if (fOptions.autoNames && !symbol.empty())
			name = symbol;
		else if (record != NULL && record->hasName)
			name = record->resourceName;
	}

	// Looks at all that the output holds, including what was there before this script.
	if (!fOptions.replace && fOutput.HasResource(type, id))
		fail(start.where, "duplicate resource");
	Bytes bytes = bytes_of(value);
	_CheckGrowth(bytes.size(), start.where);
	// Bytes count towards the total once they are about to go into a resource; the checks made
	// while a value is built only test its size.
	fInput.Budget().made += bytes.size();
	if (fOutput.AddResource(type, id, bytes.data(), bytes.size(),
			name.empty() ? NULL : name.c_str()) != B_OK)
		fail(start.where, "cannot add the resource");
}


// type [(id-part)] [#'code'] name { fieldtype fieldname [[size]] [= data],
// ... };
void
Parser::_TypeDefinition()
{
	_Take();
	std::unique_ptr<TypeDef> type(new TypeDef);
	if (_Peek().Is('(')) {
		std::string symbol;
		_IDPart(type->hasID, type->id, type->hasName, type->resourceName,
			symbol);
		// The symbol is known only here, so it is stored as the resource name for the resources
		// that will use the type.
		if (fOptions.autoNames && !type->hasName && !symbol.empty()) {
			type->hasName = true;
			type->resourceName = symbol;
		}
	}
	if (_Peek().kind == T_TYPE_CODE)
		type->code = _Take().integer;
	const Token& nameToken = _Peek();
	if (nameToken.kind != T_IDENTIFIER || is_keyword(nameToken.text))
		_Unexpected(nameToken, "a type name");
	Token name = _Take();
	// This also refuses built-in names. Since no type is replaced, the TypeDef pointers in values
	// and in fDefaults stay valid.
	if (_IsTypeName(name.text))
		fail(name.where, "type " + name.text + " is already defined");
	type->name = name.text;

	_Expect('{');
	// At least one field is needed: a '}' right after the '{' fails as a missing field type.
	for (;;) {
		const Token& typeToken = _Peek();
		if (typeToken.kind != T_IDENTIFIER)
			_Unexpected(typeToken, "a field type");
		FieldDef field;
		if (typeToken.IsWord("archive")) {
			// archive ClassName: a message field
			_Take();
			const Token& classToken = _Peek();
			if (classToken.kind != T_IDENTIFIER
				|| is_keyword(classToken.text))
				_Unexpected(classToken, "a class name");
			_Take();
			field.typeName = "message";
		} else {
			if (!_IsTypeName(typeToken.text))
				fail(typeToken.where, "unknown type " + typeToken.text);
			field.typeName = _Take().text;
		}
		const Token& fieldToken = _Peek();
		if (fieldToken.kind != T_IDENTIFIER || is_keyword(fieldToken.text))
			_Unexpected(fieldToken, "a field name");
		Token fieldName = _Take();
		// emplace() leaves an existing entry alone and reports false, so one step both records the
		// position and finds a duplicate.
		if (!type->fieldIndex.emplace(fieldName.text,
				type->fields.size()).second)
			fail(fieldName.where, "field " + fieldName.text
				+ " is already defined");
		field.name = fieldName.text;
		if (_Peek().Is('[')) {
			Token open = _Take();
			const Token& size = _Peek();
			if (size.kind != T_INTEGER)
				_Unexpected(size, "a field size");
			uint64 fixedSize = _Take().integer;
			// Tested in 64 bits, before the cast to size_t could cut the number.
			if (fixedSize == 0 || fixedSize > kMaxFieldSize)
				fail(open.where, "bad field size");
			field.fixedSize = (size_t)fixedSize;
			_Expect(']');
		}
		if (_Peek().Is('=')) {
			_Take();
			Position where = _Peek().where;
			// Cast and turned into bytes once, at the definition. The fixed size is not applied
			// yet; _RecordBytes() cuts or pads the bytes at each use.
			field.defaultBytes = bytes_of(_CastTo(_FieldValue(),
				field.typeName, where));
			field.hasDefault = true;
		}
		type->fields.push_back(std::move(field));
		if (_Peek().Is('}'))
			break;
		_ExpectComma("',' or '}'");
	}
	_Take();
	_Expect(';');
	// Entered last, so a field cannot have the type being defined, and types nest without cycles.
	fTypes[type->name] = std::move(type);
}


// #pragma mark - expressions


Value
Parser::_Expression()
{
	return _Binary(0);
}


// Every operator works on int32, lowest precedence first.
Value
Parser::_Binary(int level)
{
	// Each level reads its operands one level higher and loops over its own operators, which makes
	// them group to the left: 10 - 3 - 2 is 5. In 2 + 3 * 4, level 3 takes the '+' and gets its
	// right operand from level 4 as 12, which gives 14.
	static const char* const kLevels[] = {"|", "^", "&", "+-", "*/%"};
	if (level == 5)
		return _Unary();
	Value left = _Binary(level + 1);
	for (;;) {
		const Token& token = _Peek();
		// strchr() also matches the terminating NUL, so a token without a single-character punct
		// has to be ruled out first.
		if (token.kind != T_PUNCT || token.punct == '\0'
			|| strchr(kLevels[level], token.punct) == NULL)
			return left;
		Token op = _Take();
		Value right = _Binary(level + 1);
		// Tested only once an operator is there, so a lone string or message passes through the
		// levels unchanged.
		if (left.kind != V_INTEGER || right.kind != V_INTEGER)
			fail(op.where, "only integers can take part in arithmetic");
		// In 64 bits the sums cannot overflow, nor can -2147483648 / -1.
		int64 a = as_int32(left);
		int64 b = as_int32(right);
		int64 r = 0;
		switch (op.punct) {
			case '|': r = a | b; break;
			case '^': r = a ^ b; break;
			case '&': r = a & b; break;
			case '+': r = a + b; break;
			case '-': r = a - b; break;
			// The product is taken modulo 2^32: 65536 * 65536 gives 0.
			case '*': r = (int64)(uint64)((uint32)a * (uint32)b); break;
			case '/':
			case '%':
				if (b == 0)
					fail(op.where, "division by zero");
				r = op.punct == '/' ? a / b : a % b;
				break;
		}
		left = make_int32(r);
	}
}


// Every nested construct passes through here; the depth is bounded so that
// no script can exhaust the stack.
Value
Parser::_Unary()
{
	DepthGuard guard(fDepth);
	if (fDepth > kMaxDepth)
		fail(_Peek().where, "nested too deeply");

	if (_Peek().Is('~')) {
		Token op = _Take();
		// The operand is a single unary term, so ~1 + 2 is (~1) + 2, or 0.
		Value operand = _Unary();
		if (operand.kind != V_INTEGER)
			fail(op.where, "only integers can take part in arithmetic");
		return make_int32(~(int64)as_int32(operand));
	}
	return _Primary();
}


Value
Parser::_Primary()
{
	const Token& token = _Peek();
	if (token.Is('(')) {
		// A lone word in parentheses is a cast only if it names a type; otherwise the parentheses
		// group an expression.
		const Token& inner = _Peek(1);
		if (inner.kind == T_IDENTIFIER && _Peek(2).Is(')')
			&& _IsTypeName(inner.text)) {
			_Take();
			Token typeName = _Take();
			_Take();
			// Read by _Unary(), so a cast binds tighter than the binary operators: in (type) 1 + 2
			// it covers the 1 alone.
			Value operand = _Unary();
			if (basic_type(typeName.text) == BASIC_RAW) {
				// A fresh Value, so that the operand's type, kind and record are left behind.
				Value raw;
				raw.bytes = literal_bytes(operand);
				return raw;
			}
			return _CastTo(operand, typeName.text, typeName.where);
		}
		if (inner.IsWord("archive") && _Peek(2).kind == T_IDENTIFIER
			&& _Peek(3).Is(')')) {
			// (archive Name) casts like (message)
			_Take();
			Token keyword = _Take();
			_Take();
			_Take();
			Value operand = _Unary();
			return _CastTo(operand, "message", keyword.where);
		}
		_Take();
		Value value = _Expression();
		_Expect(')');
		// in parentheses a literal is an expression's int32 (or a float)
		if (value.kind == V_INTEGER && value.literal)
			value = make_int32((int64)value.integer);
		value.literal = false;
		return value;
	}
	if (token.Is('-')) {
		_Take();
		const Token& number = _Peek();
		// The sign belongs to a number literal: -5 is fine, -(5) is a syntax error, while in 0 -
		// (5) the minus is _Binary()'s.
		if (number.kind == T_INTEGER)
			return make_integer((uint64)0 - _Take().integer);
		if (number.kind == T_FLOAT)
			return make_float(-_Take().real);
		_Unexpected(number, "a number after '-'");
	}
	switch (token.kind) {
		case T_INTEGER:
			return make_integer(_Take().integer);
		case T_FLOAT:
			return make_float(_Take().real);
		case T_STRING:
			return make_string(_Take().text);
		case T_RAW:
		{
			Value value;
			// Copied before _Take() removes the token that the reference points to.
			value.bytes.assign(token.text.begin(), token.text.end());
			_Take();
			return value;
		}
		case T_IDENTIFIER:
			return _Word();
		default:
			_Unexpected(token, "data");
	}
}


Value
Parser::_Word()
{
	const Token& token = _Peek();
	// A copy, because the token is gone after _Take() and the word is still needed.
	const std::string word = token.text;
	if (word == "true" || word == "false") {
		_Take();
		return make_bool(word == "true");
	}
	if (word == "array")
		return _Array();
	if (word == "message")
		return _Message();
	if (word == "archive")
		return _Archive();
	if (word == "import")
		return _Import();
	// The order of the lookups decides: a name that is both a record and a basic type is a record
	// here. Enum symbols are not looked up at all; they serve in id parts.
	if (const TypeDef* record = _Record(word)) {
		_Take();
		return _RecordValue(record);
	}
	// A built-in type's name alone is no data at all, of its type code.
	if (const IntegerType* integer = integer_type(word)) {
		_Take();
		Value value;
		value.type = integer->code;
		return value;
	}
	BasicType basic = basic_type(word);
	if (basic != BASIC_NONE) {
		_Take();
		Value value;
		value.type = default_value(basic).type;
		return value;
	}
	int32 constant;
	if (find_constant(word, &constant)) {
		_Take();
		return make_int32(constant);
	}
	if (is_keyword(word))
		_Unexpected(token, "data");
	fail(token.where, "unknown define " + word);
}


Value
Parser::_Array()
{
	_Take();
	Value value;
	if (_Peek().IsWord("import"))
		return _Import();
	// The braces are optional; without them the array has no bytes.
	if (!_Peek().Is('{'))
		return value;
	_Take();
	while (!_Peek().Is('}')) {
		Value item = _Expression();
		// Items are laid end to end as plain bytes, with no count and no padding; their types are
		// not kept.
		Bytes bytes = bytes_of(item);
		_CheckGrowth(value.bytes.size() + bytes.size(), _Peek().where);
		value.bytes.insert(value.bytes.end(), bytes.begin(), bytes.end());
		if (_Peek().Is('}'))
			break;
		_ExpectComma("',' or '}'");
	}
	_Take();
	return value;
}


Value
Parser::_Message()
{
	_Take();
	uint32 what = 0;
	if (_Peek().Is('(')) {
		_Take();
		what = (uint32)_IntegerLiteral("a 'what' code");
		_Expect(')');
	}
	FlatMessageWriter message(what);
	// The code and the braces may both be left out: a bare message has no fields and a 'what' of
	// 0.
	if (_Peek().Is('{'))
		_MessageFields(message);
	Value value;
	value.kind = V_MESSAGE;
	value.type = B_MESSAGE_TYPE;
	value.bytes = message.Flatten();
	return value;
}


// archive [(["add-on"] [, what])] ClassName { fields }: a message that also
// names its class and add-on, after the fields.
Value
Parser::_Archive()
{
	_Take();
	bool hasAddOn = false;
	std::string addOn;
	uint32 what = 0;
	if (_Peek().Is('(')) {
		_Take();
		if (_Peek().kind == T_STRING) {
			addOn = _Take().text;
			hasAddOn = true;
		}
		// The add-on may be missing while the comma stays: archive(, 7) Name { ... } sets 'what'
		// alone.
		if (_Peek().Is(',')) {
			_Take();
			what = (uint32)_IntegerLiteral("a 'what' code");
		}
		_Expect(')');
	}
	const Token& classToken = _Peek();
	if (classToken.kind != T_IDENTIFIER || is_keyword(classToken.text))
		_Unexpected(classToken, "a class name");
	Token className = _Take();
	if (!_Peek().Is('{'))
		_Unexpected(_Peek(), "'{'");
	if (_Peek(1).Is('}'))
		fail(_Peek(1).where, "an archive needs at least one field");
	FlatMessageWriter message(what);
	_MessageFields(message);
	message.AddItem("class", B_STRING_TYPE, make_string(className.text).bytes);
	if (hasAddOn)
		message.AddItem("add_on", B_STRING_TYPE, make_string(addOn).bytes);
	Value value;
	value.kind = V_MESSAGE;
	value.type = B_MESSAGE_TYPE;
	value.bytes = message.Flatten();
	return value;
}


void
Parser::_MessageFields(FlatMessageWriter& message)
{
	_Take();
	size_t size = 0;
	while (!_Peek().Is('}')) {
		Position where = _Peek().where;
		// Names and items are added up as they come, so growth is caught before the message is
		// flattened.
		size += _MessageField(message);
		_CheckGrowth(size, where);
		if (_Peek().Is('}'))
			break;
		_ExpectComma("',' or '}'");
	}
	_Take();
}


// [#'code'] [typename] "name" = data; returns the size of the item.
size_t
Parser::_MessageField(FlatMessageWriter& message)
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
		if (!_IsTypeName(typeName.text))
			fail(typeName.where, "unknown type " + typeName.text);
		hasCast = true;
	}
	const Token& nameToken = _Peek();
	if (nameToken.kind != T_STRING)
		_Unexpected(nameToken, "a field name");
	Token name = _Take();
	_Expect('=');
	Value value = _Expression();
	// The cast converts the data first; a type code in front of the field then only changes the
	// type it is stored under.
	if (hasCast)
		value = _CastTo(value, typeName.text, typeName.where);
	if (!hasType)
		type = value.type;
	Bytes bytes = bytes_of(value);
	std::string fieldName = _Name(name);
	// the platform's messages take no empty item
	if (bytes.empty())
		return 0;
	// B_ANY_TYPE only asks for a type; no field can hold it
	if (type == B_ANY_TYPE)
		fail(name.where, "no field can be of type 'ANYT'");
	// A name used again adds another item to the same field, as long as the type stays the same.
	status_t status = message.AddItem(fieldName, type, bytes);
	if (status == B_BAD_TYPE)
		fail(name.where, "field \"" + fieldName
			+ "\" already holds another type");
	if (status != B_OK)
		fail(name.where, "field name too long");
	return bytes.size() + fieldName.size();
}


Value
Parser::_Import()
{
	Token keyword = _Take();
	const Token& nameToken = _Peek();
	if (nameToken.kind != T_STRING)
		_Unexpected(nameToken, "a file name");
	// the whole name: a NUL in it is an error, not a shorter name
	std::string name = _Take().text;
	const std::string& contents = fInput.ReadImport(name, keyword.where);
	// Checked before the file's contents are copied into the value.
	_CheckGrowth(contents.size(), keyword.where);
	Value value;
	value.bytes.assign(contents.begin(), contents.end());
	return value;
}


// #pragma mark - records


// A record's value: the type name alone, one value for a one-field type, or
// fields in braces by position and by name.
Value
Parser::_RecordValue(const TypeDef* type)
{
	size_t count = type->fields.size();
	std::vector<Value> values(count);
	std::vector<bool> filled(count, false);
	Position where = _Peek().where;

	if (_Peek().Is('{')) {
		_Take();
		// a value without a name fills the first field still empty
		size_t firstEmpty = 0;
		while (!_Peek().Is('}')) {
			// The field count stands for "no such field", in step with _FieldIndex().
			size_t index = count;
			const Token& token = _Peek();
			if (token.kind == T_IDENTIFIER && _Peek(1).Is('=')) {
				index = _FieldIndex(type, token.text);
				if (index == count)
					fail(token.where, "unknown field " + token.text);
				_Take();
				_Take();
			} else {
				// firstEmpty only moves forward, since a filled field stays filled. For fields a,
				// b and c, { b = 1, 2, 3 } puts 2 into a, then skips b and puts 3 into c.
				while (firstEmpty < count && filled[firstEmpty])
					firstEmpty++;
				index = firstEmpty;
				if (index == count)
					fail(token.where, "too many fields");
			}
			Position at = _Peek().where;
			values[index] = _CastTo(_FieldValue(),
				type->fields[index].typeName, at);
			filled[index] = true;
			if (_Peek().Is('}'))
				break;
			_ExpectComma("',' or '}'");
		}
		_Take();
	} else if (_StartsData(_Peek())) {
		const Token& at = _Peek();
		// The short form needs a type with exactly one field. It reads a whole expression, so Name
		// 1 + 2 sets the field to 3.
		if (count != 1)
			_Unexpected(at, "'{'");
		Position position = at.where;
		values[0] = _CastTo(_Expression(), type->fields[0].typeName,
			position);
		filled[0] = true;
	}

	Value result;
	result.kind = V_RECORD;
	result.type = type->code;
	// Stays set even if _AsNumber() makes the value a number, so _Resource() still finds the
	// type's id and name.
	result.record = type;
	result.bytes = _RecordBytes(type, values, filled, where);
	_AsNumber(result);
	return result;
}


// A value of a type whose code is a number's, and of that number's size,
// is that number: it takes part in arithmetic and casts.
void
Parser::_AsNumber(Value& value)
{
	const Bytes& bytes = value.bytes;
	if (const IntegerType* integer = integer_type(value.type)) {
		if (bytes.size() != (size_t)integer->size)
			return;
		value.kind = V_INTEGER;
		value.integer = 0;
		// The bytes are read as little-endian, from the last to the first: 34 12 gives 0x12, then
		// 0x1234.
		for (size_t i = bytes.size(); i-- > 0;)
			value.integer = value.integer << 8 | bytes[i];
	} else if (value.type == B_FLOAT_TYPE && bytes.size() == 4) {
		float real;
		memcpy(&real, bytes.data(), 4);
		value.kind = V_FLOAT;
		value.real = real;
	} else if (value.type == B_DOUBLE_TYPE && bytes.size() == 8) {
		memcpy(&value.real, bytes.data(), 8);
		value.kind = V_FLOAT;
	} else
		return;
	// From here the number stands for the value; the returns above keep the bytes of a value that
	// is no number.
	value.bytes.clear();
}


// A field's value may be relabelled with a type code, which then counts
// for the field's cast: long_info = #'CSTR' array { ... }.
Value
Parser::_FieldValue()
{
	if (_Peek().kind != T_TYPE_CODE)
		return _Expression();
	type_code code = _Take().integer;
	Value value = _Expression();
	value.type = code;
	return value;
}


Bytes
Parser::_RecordBytes(const TypeDef* type, const std::vector<Value>& values,
	const std::vector<bool>& filled, const Position& where)
{
	Bytes out;
	for (size_t i = 0; i < type->fields.size(); i++) {
		const FieldDef& field = type->fields[i];
		Bytes bytes;
		// A given value wins, then the field's own default, then its type's. Fields follow one
		// another without padding.
		if (filled[i])
			bytes = bytes_of(values[i]);
		else if (field.hasDefault)
			bytes = field.defaultBytes;
		else
			bytes = _DefaultBytes(field.typeName, where);
		if (field.fixedSize > 0) {
			bool isString = basic_type(field.typeName) == BASIC_STRING;
			// A string that fills or exceeds its field gets a NUL as the last byte kept: "abcdef"
			// in a field of 4 becomes abc and a NUL. Other types are simply cut, and shorter
			// values are filled up with zeros.
			if (isString && bytes.size() >= field.fixedSize)
				bytes[field.fixedSize - 1] = 0;
			bytes.resize(field.fixedSize, 0);
		}
		_CheckGrowth(out.size() + bytes.size(), where);
		out.insert(out.end(), bytes.begin(), bytes.end());
	}
	return out;
}


Bytes
Parser::_DefaultBytes(const std::string& typeName, const Position& where)
{
	if (const IntegerType* integer = integer_type(typeName))
		return Bytes(integer->size, 0);
	if (const TypeDef* record = _Record(typeName)) {
		// once per type: a type of many types of many fields would
		// otherwise visit every field of every level at every use
		auto known = fDefaults.find(record);
		if (known != fDefaults.end())
			return known->second;
		// _RecordBytes() calls back here for fields without a value, so types within types recurse
		// outside _Unary() and need the bound too.
		DepthGuard guard(fDepth);
		if (fDepth > kMaxDepth)
			fail(where, "nested too deeply");
		size_t count = record->fields.size();
		Bytes bytes = _RecordBytes(record, std::vector<Value>(count),
			std::vector<bool>(count, false), where);
		return fDefaults[record] = bytes;
	}
	return bytes_of(default_value(basic_type(typeName)));
}


size_t
Parser::_FieldIndex(const TypeDef* type, const std::string& name) const
{
	// A type with an index is looked up there, one without it is searched field by field. Either
	// way the field count means not found.
	if (!type->fieldIndex.empty()) {
		auto found = type->fieldIndex.find(name);
		return found != type->fieldIndex.end() ? found->second
			: type->fields.size();
	}
	for (size_t i = 0; i < type->fields.size(); i++) {
		if (type->fields[i].name == name)
			return i;
	}
	return type->fields.size();
}


// A value may not pass the cap of one value, nor make the run's data grow
// far beyond what it read.
void
Parser::_CheckGrowth(uint64 size, const Position& where)
{
	// _Array() and _RecordBytes() pass the size they are about to reach, before they append the
	// bytes.
	if (size > kMaxValueSize)
		fail(where, "value too large");
	if (!fInput.Budget().CanMake(size))
		fail(where, "the data grows more than 32 MB beyond what the "
			"scripts read");
}


// #pragma mark - types


bool
Parser::_StartsData(const Token& token)
{
	switch (token.kind) {
		case T_INTEGER:
		case T_FLOAT:
		case T_STRING:
		case T_RAW:
		case T_IDENTIFIER:
			return true;
		case T_PUNCT:
			// A '-' counts as data, so a one-field type's name followed by - 1 is that type with
			// the value -1, not a subtraction.
			return token.punct == '(' || token.punct == '-'
				|| token.punct == '~';
		default:
			return false;
	}
}


bool
Parser::_IsTypeName(const std::string& name) const
{
	return integer_type(name) != NULL || basic_type(name) != BASIC_NONE
		|| _Record(name) != NULL;
}


const TypeDef*
Parser::_Record(const std::string& name) const
{
	// The script's types come before the built-in ones. fTypes keeps ownership; the pointer is
	// only lent.
	auto found = fTypes.find(name);
	if (found != fTypes.end())
		return found->second.get();
	return builtin_type(name);
}


Value
Parser::_CastTo(const Value& value, const std::string& typeName,
	const Position& where)
{
	if (const TypeDef* record = _Record(typeName)) {
		// Compared by definition, not by layout: a record of another type with the same fields
		// does not pass.
		if (value.record == record)
			return value;
		// A name can be both a record and a basic type, and then the scalar cast below still
		// decides. A plain record has no other cast.
		if (basic_type(typeName) == BASIC_NONE)
			fail(where, "cannot cast to this type");
	}
	Value result;
	switch (cast_scalar(value, typeName, result)) {
		case CAST_OK:
			return result;
		case CAST_NEGATIVE_TO_FLOAT:
			fail(where, "a negative integer cannot be cast to a "
				"floating-point type");
		case CAST_NOT_ALLOWED:
			break;
	}
	fail(where, "cannot cast to this type");
}
