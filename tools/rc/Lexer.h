#ifndef RC_LEXER_H
#define RC_LEXER_H

#include "Token.h"


// Splits one file's text into tokens: literals (adjacent strings and raw
// blocks joined), type codes, identifiers and punctuation. A '#' that
// starts a line and is followed by a name opens a preprocessor directive;
// until its line ends the lexer also knows C's comparison and logic
// operators and reports the line's end.
class Lexer {
public:
								Lexer(const std::string& text,
									const std::string* file);

			Token				Next();

			// Skips a conditional group that is not compiled, up to the next
			// directive (returned as a T_DIRECTIVE token) or the end.
			Token				SkipToDirective();
			// The raw rest of a directive's line, without its newline.
			std::string			RestOfLine();

			Position			Where() const;
			// The next character, unread: tells "#define F(" from
			// "#define F (".
			char				PeekChar() const { return _Peek(0); }

private:
			char				_Peek(size_t ahead) const;
			char				_Advance();
			bool				_AtEnd() const
									{ return fPos >= fText.size(); }
			void				_SkipSpace();
			void				_SkipSpaceAndComments();
			void				_SkipBlockComment();
			bool				_DirectiveAhead() const;
			Token				_Directive();
			void				_String(std::string& out);
			void				_Raw(std::string& out);
			uint32				_FourCharCode();
			void				_TypeCode(Token& token);
			void				_Number(Token& token);
			void				_Operator(Token& token);

			const std::string&	fText;
			const std::string*	fFile;
			size_t				fPos;
			int					fLine;
			int					fColumn;
			bool				fAtLineStart;
			bool				fInDirective;
			bool				fSkippedComment;
};

#endif // RC_LEXER_H
