/*
 * Turns script text into tokens on demand, in one forward pass. Next() skips white space and
 * comments, then picks a scanner by the first character; characters are consumed through
 * _Advance(), which keeps line and column in step. Two flags steer the rest: fAtLineStart lets a
 * '#' open a directive, and fInDirective turns a newline into a token and admits more operators.
 * Errors go to fail() with a position. The text is held by reference and the file name by pointer,
 * so both must outlive the lexer.
 */
#include "Lexer.h"

#include <stdlib.h>
#include <string.h>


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
			return "'" + token.text + "'";
		case T_DIRECTIVE:
			return "'#" + token.text + "'";
		case T_END_OF_LINE:
			return "end of line";
	}
	return "token";
}


namespace {

bool
is_hex(char c)
{
	return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')
		|| (c >= 'A' && c <= 'F');
}


// Expects a character that is_hex() has accepted.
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
is_digit(char c)
{
	return c >= '0' && c <= '9';
}


bool
is_ident_start(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}


bool
is_ident_char(char c)
{
	return is_ident_start(c) || is_digit(c);
}

} // namespace


Lexer::Lexer(const std::string& text, const std::string* file)
	:
	fText(text),
	fFile(file),
	fPos(0),
	fLine(1),
	fColumn(1),
	fAtLineStart(true),
	fInDirective(false),
	fSkippedComment(false)
{
}


Position
Lexer::Where() const
{
	Position where;
	where.file = fFile;
	where.line = fLine;
	where.column = fColumn;
	return where;
}


Token
Lexer::Next()
{
	fSkippedComment = false;
	_SkipSpaceAndComments();
	Token token;
	token.where = Where();
	token.afterComment = fSkippedComment;
	if (_AtEnd()) {
		// Text that ends inside a directive still closes it: this call reports the end of the
		// line, the next one the end of the text.
		if (fInDirective) {
			fInDirective = false;
			token.kind = T_END_OF_LINE;
		}
		return token;
	}

	char c = fText[fPos];
	if (fInDirective && c == '\n') {
		_Advance();
		fInDirective = false;
		token.kind = T_END_OF_LINE;
		return token;
	}
	// Has to come before fAtLineStart is cleared. A '#' that opens no directive falls through to
	// _TypeCode().
	if (c == '#' && fAtLineStart && !fInDirective && _DirectiveAhead())
		return _Directive();
	fAtLineStart = false;

	if (c == '"') {
		token.kind = T_STRING;
		// Adjacent strings join, across lines too: "ab" "cd" gives abcd. Only white space may
		// stand between them; after a comment the next string is a token of its own. In a
		// directive each string stays separate.
		do {
			_String(token.text);
			if (fInDirective)
				break;
			_SkipSpace();
		} while (_Peek(0) == '"');
	} else if (c == '$' && _Peek(1) == '"') {
		token.kind = T_RAW;
		do {
			// Steps over the '$', as _Raw() starts at the quote.
			_Advance();
			_Raw(token.text);
			if (fInDirective)
				break;
			_SkipSpace();
		} while (_Peek(0) == '$' && _Peek(1) == '"');
	} else if (c == '\'') {
		token.kind = T_INTEGER;
		token.integer = _FourCharCode();
	} else if (c == '#') {
		_TypeCode(token);
	} else if (is_digit(c) || (c == '.' && is_digit(_Peek(1)))) {
		_Number(token);
	} else if (is_ident_start(c)) {
		token.kind = T_IDENTIFIER;
		size_t start = fPos;
		while (!_AtEnd() && is_ident_char(fText[fPos]))
			_Advance();
		token.text = fText.substr(start, fPos - start);
	} else
		_Operator(token);
	return token;
}


// Works on characters, since skipped text need not form valid tokens. Comments and quotes are
// still followed, because a '#' at the start of a line inside a block comment is no directive.
Token
Lexer::SkipToDirective()
{
	for (;;) {
		if (_AtEnd()) {
			Token token;
			token.where = Where();
			return token;
		}
		if (fAtLineStart) {
			while (_Peek(0) == ' ' || _Peek(0) == '\t')
				_Advance();
			if (_Peek(0) == '#' && _DirectiveAhead())
				return _Directive();
		}
		char c = _Peek(0);
		if (c == '/' && _Peek(1) == '*') {
			_SkipBlockComment();
			continue;
		}
		if (c == '/' && _Peek(1) == '/') {
			while (!_AtEnd() && _Peek(0) != '\n')
				_Advance();
			continue;
		}
		// Cleared before the character is consumed, since _Advance() sets it again if that was a
		// newline.
		fAtLineStart = false;
		if (c == '"' || c == '\'') {
			// a quote hides comment openers; it cannot pass the line's end
			_Advance();
			while (!_AtEnd() && _Peek(0) != c && _Peek(0) != '\n') {
				if (_Peek(0) == '\\' && _Peek(1) != '\n')
					_Advance();
				_Advance();
			}
			if (_Peek(0) == c)
				_Advance();
			continue;
		}
		_Advance();
	}
}


std::string
Lexer::RestOfLine()
{
	std::string rest;
	while (!_AtEnd() && _Peek(0) != '\n') {
		// A backslash at the line's end continues the directive; both characters are dropped and
		// the lines join.
		if (_Peek(0) == '\\' && _Peek(1) == '\n') {
			_Advance();
			_Advance();
			continue;
		}
		rest += _Advance();
	}
	if (!_AtEnd())
		_Advance();
	// The newline is already consumed, so Next() must not wait for it to report an end of line.
	fInDirective = false;
	return rest;
}


char
Lexer::_Peek(size_t ahead) const
{
	// Gives NUL past the end, so callers can look ahead freely. A NUL in the text looks the same,
	// which is why loops that run up to some delimiter also ask _AtEnd().
	return fPos + ahead < fText.size() ? fText[fPos + ahead] : '\0';
}


char
Lexer::_Advance()
{
	char c = fText[fPos++];
	if (c == '\n') {
		fLine++;
		fColumn = 1;
		fAtLineStart = true;
	} else
		fColumn++;
	return c;
}


void
Lexer::_SkipSpace()
{
	for (;;) {
		char c = _Peek(0);
		// In a directive a newline is left in place for Next() to report; only a backslash before
		// it makes it white space.
		if (fInDirective && c == '\\' && _Peek(1) == '\n') {
			_Advance();
			_Advance();
			continue;
		}
		if (c == ' ' || c == '\t' || c == '\r' || c == '\f'
			|| (c == '\n' && !fInDirective)) {
			_Advance();
			continue;
		}
		return;
	}
}


void
Lexer::_SkipSpaceAndComments()
{
	for (;;) {
		_SkipSpace();
		if (_Peek(0) == '/' && _Peek(1) == '/') {
			while (!_AtEnd() && fText[fPos] != '\n')
				_Advance();
		} else if (_Peek(0) == '/' && _Peek(1) == '*')
			_SkipBlockComment();
		else
			return;
		fSkippedComment = true;
	}
}


void
Lexer::_SkipBlockComment()
{
	// Kept so that the error points to where the comment opens. Newlines inside it are consumed
	// here, so a block comment can span lines without ending a directive.
	Position start = Where();
	bool atLineStart = fAtLineStart;
	_Advance();
	_Advance();
	while (!(_Peek(0) == '*' && _Peek(1) == '/')) {
		if (_AtEnd())
			fail(start, "unterminated comment");
		_Advance();
	}
	_Advance();
	_Advance();
	// a comment is white space: a directive may still follow on its line
	fAtLineStart = atLineStart;
}


// Tells "#define" or "# define" from a type code such as #'CSTR' or #12 at the start of a line.
bool
Lexer::_DirectiveAhead() const
{
	size_t ahead = 1;
	while (_Peek(ahead) == ' ' || _Peek(ahead) == '\t')
		ahead++;
	return is_ident_start(_Peek(ahead));
}


Token
Lexer::_Directive()
{
	Token token;
	token.where = Where();
	token.kind = T_DIRECTIVE;
	_Advance();
	while (_Peek(0) == ' ' || _Peek(0) == '\t')
		_Advance();
	while (!_AtEnd() && is_ident_char(_Peek(0)))
		token.text += _Advance();
	fAtLineStart = false;
	fInDirective = true;
	return token;
}


void
Lexer::_String(std::string& out)
{
	Position start = Where();
	_Advance();
	for (;;) {
		if (_AtEnd() || fText[fPos] == '\n')
			fail(start, "unterminated string");
		char c = _Advance();
		if (c == '"')
			return;
		if (c != '\\') {
			out += c;
			continue;
		}
		if (_AtEnd() || fText[fPos] == '\n')
			fail(start, "unterminated string");
		char e = _Peek(0);
		// Takes exactly three octal digits: \101 is 1 * 64 + 0 * 8 + 1 = 65, an 'A'. With fewer
		// digits the switch below sees just the first, so \0 is a NUL and \12 is the text 12.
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
			out += (char)(hex_value(_Advance()) * 16 + hex_value(_Peek(0)));
			_Advance();
		} else if ((e == 'x' || e == 'X') && is_hex(_Peek(1))
			&& is_hex(_Peek(2))) {
			_Advance();
			out += (char)(hex_value(_Advance()) * 16 + hex_value(_Peek(0)));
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
				// Any other escaped character stands for itself, which covers the quote and the
				// backslash.
				default: out += e; break;
			}
		}
	}
}


void
Lexer::_Raw(std::string& out)
{
	Position start = Where();
	// The caller has passed the '$', so the block began one column earlier.
	start.column--;
	_Advance();
	int digits = 0;
	int high = 0;
	for (;;) {
		if (_AtEnd() || fText[fPos] == '\n')
			fail(start, "unterminated raw data");
		char c = _Peek(0);
		if (c == '"')
			break;
		if (!is_hex(c))
			fail(Where(), "raw data holds a character that is not a hex "
				"digit");
		_Advance();
		// The first digit of a pair waits in high and the second completes the byte: 4a gives 4 *
		// 16 + 10 = 74.
		if (digits++ % 2 == 0)
			high = hex_value(c);
		else
			out += (char)(high * 16 + hex_value(c));
	}
	if (digits % 2 != 0)
		fail(start, "raw data has an odd number of hex digits");
	_Advance();
}


uint32
Lexer::_FourCharCode()
{
	Position start = Where();
	_Advance();
	uint32 code = 0;
	for (int i = 0; i < 4; i++) {
		if (_AtEnd() || _Peek(0) == '\'' || _Peek(0) == '\n')
			fail(start, "a four-character code needs exactly four "
				"characters");
		// The first character ends up in the highest byte: 'CSTR' is 0x43535452. Bytes are counted
		// and there are no escapes, so a backslash is one of the four.
		code = code << 8 | (uint8)_Advance();
	}
	if (_Peek(0) != '\'')
		fail(start, "a four-character code needs exactly four characters");
	_Advance();
	return code;
}


void
Lexer::_TypeCode(Token& token)
{
	_Advance();
	token.kind = T_TYPE_CODE;
	char c = _Peek(0);
	if (c == '\'') {
		token.integer = _FourCharCode();
	} else if (is_digit(c)) {
		// _Number() sets the kind as well, so it gets a token of its own and the T_TYPE_CODE above
		// survives.
		Token number;
		_Number(number);
		if (number.kind != T_INTEGER || number.integer > 0xFFFFFFFF)
			fail(token.where, "bad type code");
		token.integer = number.integer;
	} else
		fail(token.where, "'#' must start a type code or a directive");
}


void
Lexer::_Number(Token& token)
{
	size_t start = fPos;
	Position where = Where();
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
		// Sixteen digits fill 64 bits; leading zeros count too.
		if (digits < 1 || digits > 16)
			fail(where, "bad hexadecimal number");
	} else if (_Peek(0) == '0' && (_Peek(1) == 'b' || _Peek(1) == 'B')) {
		_Advance();
		_Advance();
		int digits = 0;
		while (_Peek(0) == '0' || _Peek(0) == '1') {
			value = value << 1 | (_Advance() - '0');
			digits++;
		}
		if (digits < 1 || digits > 64)
			fail(where, "bad binary number");
	} else {
		while (is_digit(_Peek(0)))
			_Advance();
		bool isFloat = false;
		if (_Peek(0) == '.') {
			isFloat = true;
			_Advance();
			while (is_digit(_Peek(0)))
				_Advance();
		}
		if (_Peek(0) == 'e' || _Peek(0) == 'E') {
			size_t exponent = 1;
			if (_Peek(1) == '+' || _Peek(1) == '-')
				exponent = 2;
			// Without a digit after it the 'e' is not consumed, and the check at the end rejects
			// the number.
			if (is_digit(_Peek(exponent))) {
				isFloat = true;
				for (size_t i = 0; i < exponent; i++)
					_Advance();
				while (is_digit(_Peek(0)))
					_Advance();
			}
		}
		std::string digits = fText.substr(start, fPos - start);
		if (isFloat) {
			token.kind = T_FLOAT;
			token.real = strtod(digits.c_str(), NULL);
		} else {
			// A leading zero means octal only if every digit is octal: 010 is 8, but 019 is 19.
			bool octal = digits.size() > 1 && digits[0] == '0';
			for (char d : digits)
				octal = octal && is_octal(d);
			uint64 base = octal ? 8 : 10;
			for (char d : digits) {
				// Tested before the multiplication, so value * base plus the digit cannot wrap.
				if (value > (UINT64_MAX - (d - '0')) / base)
					fail(where, "number too large");
				value = value * base + (d - '0');
			}
		}
	}
	// a C suffix (1L, 2u) is fine in a directive, wrong in a script
	if (fInDirective) {
		while (_Peek(0) == 'u' || _Peek(0) == 'U' || _Peek(0) == 'l'
			|| _Peek(0) == 'L')
			_Advance();
	}
	// Catches what is stuck to the number, as in 12ab or 1.2.3, instead of starting a new token
	// there.
	if (is_ident_char(_Peek(0)) || _Peek(0) == '.')
		fail(where, "bad number");
	token.integer = value;
}


void
Lexer::_Operator(Token& token)
{
	static const char* const kDirectiveOperators[] = {"&&", "||", "==",
		"!=", "<=", ">=", "<<", ">>"};
	char c = _Peek(0);
	token.kind = T_PUNCT;
	if (fInDirective) {
		// Pairs are tried first, or "<=" would come out as '<' and '='. They are told apart by
		// text, not by punct.
		for (const char* op : kDirectiveOperators) {
			if (c == op[0] && _Peek(1) == op[1]) {
				_Advance();
				_Advance();
				token.text = op;
				return;
			}
		}
	}
	const char* allowed = fInDirective
		? "{}()[],;=+-*/%|^&~!<>?:" : "{}()[],;=+-*/%|^&~";
	// strchr() also finds the terminating NUL, so a NUL in the script is ruled out first.
	if (c != '\0' && strchr(allowed, c) != NULL) {
		token.punct = _Advance();
		token.text = std::string(1, token.punct);
		return;
	}
	if ((uint8)c < 0x20 || (uint8)c >= 0x7F)
		fail(Where(), "stray character in the script");
	fail(Where(), std::string("stray '") + c + "' in the script");
}
