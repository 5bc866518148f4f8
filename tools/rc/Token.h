#ifndef RC_TOKEN_H
#define RC_TOKEN_H

#include <SupportDefs.h>

#include <string>


// Where a token starts; file points at a name the preprocessor keeps for
// the whole compilation.
struct Position {
	const std::string*	file = NULL;
	int					line = 1;
	int					column = 1;
};


// The first error ends the compilation; it unwinds to the compiler.
struct CompileError {
	Position	where;
	std::string	message;
};


[[noreturn]] inline void
fail(const Position& where, const std::string& message)
{
	throw CompileError{where, message};
}


enum TokenKind {
	T_END,
	T_IDENTIFIER,
	T_INTEGER,
	T_FLOAT,
	T_STRING,
	T_RAW,
	T_TYPE_CODE,
	T_PUNCT,
	// only inside preprocessor directives
	T_DIRECTIVE,
	T_END_OF_LINE
};


struct Token {
	TokenKind	kind = T_END;
	std::string	text;		// identifier, string or raw bytes, operator
	uint64		integer = 0;
	double		real = 0;
	char		punct = 0;	// single-character punctuation only
	bool		afterComment = false;	// a comment came right before
	Position	where;

	bool Is(char c) const { return kind == T_PUNCT && punct == c; }
	bool IsOperator(const char* op) const
	{
		return kind == T_PUNCT && text == op;
	}
	bool IsWord(const char* word) const
	{
		return kind == T_IDENTIFIER && text == word;
	}
};


std::string describe(const Token& token);

#endif // RC_TOKEN_H
