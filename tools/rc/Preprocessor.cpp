/*
 * Delivers a script's tokens one at a time, with includes opened, directives carried out and
 * macros replaced. Next() pulls from _Next(), which prefers a token put back, then the innermost
 * macro body, then the lexer on top of the source stack. Directives change the macro table and the
 * condition stack as they are met, so they affect just the text after them. Open() has to come
 * before the first token is read, since it fills the source stack. Errors in the input go to
 * fail(), and the code after those calls relies on it not returning.
 */
#include "Preprocessor.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>


namespace {

const size_t kMaxIncludeDepth = 64;
const size_t kMaxExpansionDepth = 256;
// What macros may expand to in one script: far beyond any real script,
// and a chain of macros that double at every level runs into it after a
// few levels.
const uint64 kMaxExpandedTokens = 65536;
const uint64 kMaxExpandedText = 16 * 1024 * 1024;


// CR LF and a lone CR end lines as LF does; a UTF-8 byte-order mark at the
// start is not text.
std::string*
normalized(std::string* text)
{
	if (text->compare(0, 3, "\xEF\xBB\xBF") == 0)
		text->erase(0, 3);
	if (text->find('\r') == std::string::npos)
		return text;
	// Rewrites in place: out never gets ahead of i, so no character is overwritten before it is
	// read. "a\r\nb" has four characters and becomes the three of "a\nb".
	size_t out = 0;
	for (size_t i = 0; i < text->size(); i++) {
		char c = (*text)[i];
		if (c == '\r') {
			c = '\n';
			if (i + 1 < text->size() && (*text)[i + 1] == '\n')
				i++;
		}
		(*text)[out++] = c;
	}
	text->resize(out);
	return text;
}


std::string
megabytes(uint64 size)
{
	return std::to_string(size >> 20) + " MB";
}


// C's integer expressions over one directive's expanded tokens.
class ConditionParser {
public:
	ConditionParser(const std::vector<Token>& tokens, const Token& directive)
		:
		fTokens(tokens),
		fNext(0),
		fDepth(0),
		fDirective(directive)
	{
	}

	int64 Run()
	{
		if (fTokens.empty())
			fail(fDirective.where, "#" + fDirective.text
				+ " needs an expression");
		int64 value = _Conditional();
		// Tokens left after a complete expression are an error: in "1 2" the parse stops after the
		// 1 and the 2 is reported.
		if (fNext < fTokens.size())
			_Unexpected();
		return value;
	}

private:
	const Token* _Peek() const
	{
		return fNext < fTokens.size() ? &fTokens[fNext] : NULL;
	}

	bool _Accept(const char* op)
	{
		const Token* token = _Peek();
		if (token == NULL || !token->IsOperator(op))
			return false;
		fNext++;
		return true;
	}

	[[noreturn]] void _Unexpected()
	{
		const Token* token = _Peek();
		if (token == NULL)
			fail(fDirective.where, "#" + fDirective.text
				+ ": the expression ends too early");
		fail(token->where, "#" + fDirective.text + ": unexpected "
			+ describe(*token) + " in the expression");
	}

	int64 _Conditional()
	{
		int64 condition = _Binary(0);
		if (!_Accept("?"))
			return condition;
		// Parsing both branches through _Conditional() makes the operator group to the right: "0 ?
		// 1 : 0 ? 2 : 3" reads the second choice as the "no" branch and gives 3.
		int64 yes = _Conditional();
		if (!_Accept(":"))
			_Unexpected();
		int64 no = _Conditional();
		return condition != 0 ? yes : no;
	}

	int64 _Binary(int level)
	{
		// Rows run from the loosest binding to the tightest, and a row's index is its level. Short
		// rows are padded with NULL, so the lookup below has to test for it. A new operator also
		// needs its case in the chain that computes the result.
		static const char* const kLevels[][4] = {
			{"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="},
			{"<", ">", "<=", ">="}, {"<<", ">>"}, {"+", "-"},
			{"*", "/", "%"}};
		const int kLevelCount = sizeof(kLevels) / sizeof(kLevels[0]);
		if (level == kLevelCount)
			return _Unary();
		// The operands come from the next tighter level and the loop folds them from the left: "10
		// - 4 - 3" becomes 6 and then 3.
		int64 left = _Binary(level + 1);
		for (;;) {
			const char* op = NULL;
			for (const char* candidate : kLevels[level]) {
				if (candidate != NULL && _Peek() != NULL
					&& _Peek()->IsOperator(candidate))
					op = candidate;
			}
			if (op == NULL)
				return left;
			const Token& opToken = fTokens[fNext++];
			int64 right = _Binary(level + 1);
			// Sums, differences, products and left shifts are done on unsigned copies, where
			// overflow wraps around; on signed values it would be undefined.
			uint64 a = (uint64)left;
			uint64 b = (uint64)right;
			std::string o = op;
			if (o == "||")
				left = left != 0 || right != 0;
			else if (o == "&&")
				left = left != 0 && right != 0;
			else if (o == "|")
				left = (int64)(a | b);
			else if (o == "^")
				left = (int64)(a ^ b);
			else if (o == "&")
				left = (int64)(a & b);
			else if (o == "==")
				left = left == right;
			else if (o == "!=")
				left = left != right;
			else if (o == "<")
				left = left < right;
			else if (o == ">")
				left = left > right;
			else if (o == "<=")
				left = left <= right;
			else if (o == ">=")
				left = left >= right;
			else if (o == "<<")
				left = (int64)(a << (b & 63));
			else if (o == ">>")
				left = left >> (b & 63);
			else if (o == "+")
				left = (int64)(a + b);
			else if (o == "-")
				left = (int64)(a - b);
			else if (o == "*")
				left = (int64)(a * b);
			else {
				if (right == 0)
					fail(opToken.where, "division by zero in #"
						+ fDirective.text);
				// The lowest int64 divided by -1 does not fit in an int64 and may trap, so this
				// divisor is handled without dividing. The quotient is the wrapped negation, 7
				// giving -7, and the remainder is 0.
				if (right == -1)
					left = o == "/" ? (int64)(0 - a) : 0;
				else
					left = o == "/" ? left / right : left % right;
			}
		}
	}

	int64 _Unary()
	{
		// Parentheses and prefix operators come back through this method, so counting here bounds
		// how deep they nest before the stack is at risk. The destructor lowers the count on each
		// way out, so operands side by side do not add up.
		struct DepthGuard {
			int& depth;
			DepthGuard(int& d) : depth(d) { depth++; }
			~DepthGuard() { depth--; }
		} guard(fDepth);
		if (fDepth > 200)
			fail(fDirective.where, "#" + fDirective.text
				+ ": expression nested too deeply");
		if (_Accept("-"))
			return (int64)(0 - (uint64)_Unary());
		if (_Accept("+"))
			return _Unary();
		if (_Accept("~"))
			return ~_Unary();
		if (_Accept("!"))
			return _Unary() == 0;
		const Token* token = _Peek();
		if (token == NULL)
			_Unexpected();
		if (token->Is('(')) {
			fNext++;
			int64 value = _Conditional();
			if (!_Accept(")"))
				_Unexpected();
			return value;
		}
		if (token->kind == T_INTEGER) {
			fNext++;
			return (int64)token->integer;
		}
		// a name left after expansion counts as 0, as in C
		if (token->kind == T_IDENTIFIER) {
			fNext++;
			return 0;
		}
		_Unexpected();
	}

	const std::vector<Token>&	fTokens;
	size_t						fNext;
	int							fDepth;
	const Token&				fDirective;
};

} // namespace


std::string
directory_of(const std::string& path)
{
	// "a/b.rc" gives "a", "b.rc" gives "." and "/b.rc" gives "/". The result is never empty for a
	// path without a folder, which matters because _Include() skips an empty folder.
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return ".";
	if (slash == 0)
		return "/";
	return path.substr(0, slash);
}


Preprocessor::Preprocessor(const std::vector<std::string>& includeDirs,
	const std::vector<std::string>& defines, CompileBudget& budget)
	:
	fIncludeDirs(includeDirs),
	fDefines(defines),
	fBudget(budget),
	fExpandedTokens(0),
	fExpandedText(0)
{
}


void
Preprocessor::Open(const std::string& fileName, const std::string& text,
	const std::string& baseDir)
{
	fBaseDir = baseDir;
	// _Push() takes ownership of the text. The script goes on the stack first and the definitions
	// on top of it, so they are read to their end before the script's first token.
	_Push(fileName, new std::string(text), baseDir);

	// -D NAME[=VALUE] works as "#define NAME VALUE" before the script
	if (!fDefines.empty()) {
		std::string* lines = new std::string;
		for (const std::string& define : fDefines) {
			// Splits at the first equals sign, so "A=1=2" defines A as "1=2". "A=" defines A with
			// an empty body, while a bare "A" stands for 1.
			size_t equals = define.find('=');
			if (equals == std::string::npos)
				*lines += "#define " + define + " 1\n";
			else {
				*lines += "#define " + define.substr(0, equals) + " "
					+ define.substr(equals + 1) + "\n";
			}
		}
		_Push("<command line>", lines, "");
	}
}


// Literals that only directives (or a macro's edge) keep apart are joined
// as the lexer joins those that only white space keeps apart; a comment
// between them still keeps them apart.
Token
Preprocessor::Next()
{
	Token token = _Next();
	if (token.kind != T_STRING && token.kind != T_RAW)
		return token;
	for (;;) {
		// Finding the end of a string means reading one token too far, which also carries out the
		// directives in between. The extra token is put back and comes first on the next call.
		Token next = _Next();
		if (next.kind != token.kind || next.afterComment) {
			fPending.push_back(next);
			return token;
		}
		token.text += next.text;
	}
}


Token
Preprocessor::_Next()
{
	// A token put back has already been through macro lookup and is returned as it is.
	if (!fPending.empty()) {
		Token token = fPending.back();
		fPending.pop_back();
		return token;
	}
	for (;;) {
		Token token;
		if (!fExpansions.empty()) {
			Expansion& expansion = fExpansions.back();
			if (expansion.next >= expansion.body->size()) {
				// The macro stays active until its body is used up, including the macros opened
				// from within it, so two macros that name each other cannot loop.
				fActive.erase(expansion.body);
				fExpansions.pop_back();
				continue;
			}
			token = (*expansion.body)[expansion.next++];
			// Tokens from a body take the place where the macro was used. A nested macro inherits
			// it, so errors point into the text being compiled and not at the #define.
			token.where = expansion.where;
			_CountExpansion(token, token.where);
		} else {
			if (fSources.empty())
				return Token();
			Source& source = fSources.back();
			token = source.lexer->Next();
			if (token.kind == T_END) {
				// Conditions above conditionDepth were opened in this source, and they must be
				// closed in it too. This has to be checked before the source is popped.
				if (fConditions.size() > source.conditionDepth)
					fail(fConditions.back().where, "unterminated #if");
				fSources.pop_back();
				if (fSources.empty())
					return token;
				continue;
			}
			if (token.kind == T_DIRECTIVE) {
				_Directive(token);
				continue;
			}
		}
		if (token.kind == T_IDENTIFIER) {
			// a macro is not expanded inside itself
			auto macro = fMacros.find(token.text);
			if (macro != fMacros.end() && fActive.count(&macro->second) == 0) {
				if (fExpansions.size() >= kMaxExpansionDepth)
					fail(token.where, "macros nested too deeply");
				// Keeps a pointer to the body inside fMacros. That holds because directives are
				// read just when no expansion is open, so #define and #undef cannot change a body
				// in use.
				fExpansions.push_back(Expansion{&macro->second, 0,
					token.where});
				fActive.insert(&macro->second);
				continue;
			}
		}
		return token;
	}
}


const std::string&
Preprocessor::ReadImport(const std::string& name, const Position& where)
{
	// The path is later passed on as a C string, which would end at the NUL and open a different
	// file than the one named.
	if (name.find('\0') != std::string::npos)
		fail(where, "a NUL byte in the name of an import");
	std::vector<std::string> dirs;
	if (!fBaseDir.empty())
		dirs.push_back(fBaseDir);
	dirs.insert(dirs.end(), fIncludeDirs.begin(), fIncludeDirs.end());
	// The first folder that has the file wins. Contents are kept in the budget under the full
	// path, so importing a file again neither reads it nor charges it a second time.
	for (const std::string& dir : dirs) {
		std::string path = dir + "/" + name;
		auto known = fBudget.imports.find(path);
		if (known != fBudget.imports.end())
			return known->second;
		std::string contents;
		if (_ReadFile(path, contents, CompileBudget::kMaxImportSize, where,
				"import " + name))
			return fBudget.imports[path] = std::move(contents);
	}
	fail(where, "cannot import " + name);
}


const std::string*
Preprocessor::_Intern(const std::string& name)
{
	fFileNames.push_back(name);
	// The address is handed to a lexer, so adding further names must not move the earlier ones.
	return &fFileNames.back();
}


void
Preprocessor::_Push(const std::string& fileName, std::string* text,
	const std::string& dir)
{
	Source source;
	// The text must be normalized before the lexer is made over it. It lives on the heap under
	// source.text, so moving the Source into the stack leaves the lexer's text where it was.
	source.text.reset(normalized(text));
	source.lexer.reset(new Lexer(*text, _Intern(fileName)));
	source.dir = dir;
	source.conditionDepth = fConditions.size();
	fSources.push_back(std::move(source));
}


void
Preprocessor::_Directive(const Token& directive)
{
	Lexer& lexer = *fSources.back().lexer;
	const std::string& name = directive.text;
	if (name == "include") {
		_Include(directive);
	} else if (name == "define") {
		_Define();
	} else if (name == "undef") {
		std::vector<Token> line = _Line();
		if (line.size() != 1 || line[0].kind != T_IDENTIFIER)
			fail(directive.where, "#undef needs one macro name");
		fMacros.erase(line[0].text);
	} else if (name == "ifdef" || name == "ifndef" || name == "if") {
		bool value = _Evaluate(directive);
		// The second value records whether a group of this conditional has been chosen, the third
		// whether #else was seen. After "#if 0" the first #elif that holds, or the #else, may
		// still be chosen.
		fConditions.push_back(Condition{directive.where, value, false});
		if (!value)
			_SkipGroup();
	} else if (name == "elif" || name == "else") {
		// the group before was compiled: skip to the #endif
		if (fConditions.size() <= fSources.back().conditionDepth)
			fail(directive.where, "#" + name + " without #if");
		if (fConditions.back().seenElse)
			fail(directive.where, "#" + name + " after #else");
		if (name == "else")
			fConditions.back().seenElse = true;
		lexer.RestOfLine();
		_SkipGroup();
	} else if (name == "endif") {
		if (fConditions.size() <= fSources.back().conditionDepth)
			fail(directive.where, "#endif without #if");
		fConditions.pop_back();
		lexer.RestOfLine();
	} else if (name == "error") {
		fail(directive.where, "#error" + lexer.RestOfLine());
	} else if (name == "pragma" || name == "warning" || name == "line"
		|| name == "ident") {
		lexer.RestOfLine();
	} else
		fail(directive.where, "unknown directive #" + name);
}


std::vector<Token>
Preprocessor::_Line()
{
	std::vector<Token> line;
	Lexer& lexer = *fSources.back().lexer;
	for (;;) {
		Token token = lexer.Next();
		if (token.kind == T_END_OF_LINE || token.kind == T_END)
			return line;
		line.push_back(token);
	}
}


void
Preprocessor::_Define()
{
	Lexer& lexer = *fSources.back().lexer;
	Token name = lexer.Next();
	if (name.kind != T_IDENTIFIER)
		fail(name.where, "#define needs a macro name");
	// An opening parenthesis right after the name would start a parameter list. With a space
	// between, as in "#define A (1)", it belongs to the body.
	if (lexer.PeekChar() == '(')
		fail(name.where, "function-like macros are not supported");
	fMacros[name.text] = _Line();
}


void
Preprocessor::_Include(const Token& directive)
{
	Lexer& lexer = *fSources.back().lexer;
	// Works on the raw line, so macros are not expanded in the name. From a blank and then "a.h"
	// in quotes, start is 1, end is 5 and the name is the three characters from 2.
	std::string rest = lexer.RestOfLine();
	size_t start = rest.find_first_not_of(" \t");
	char close = 0;
	if (start != std::string::npos && rest[start] == '"')
		close = '"';
	else if (start != std::string::npos && rest[start] == '<')
		close = '>';
	size_t end = close != 0 ? rest.find(close, start + 1)
		: std::string::npos;
	if (end == std::string::npos || end == start + 1)
		fail(directive.where, "#include expects \"FILE\" or <FILE>");
	std::string name = rest.substr(start + 1, end - start - 1);
	if (name.find('\0') != std::string::npos)
		fail(directive.where, "a NUL byte in the name of an include");
	size_t extra = rest.find_first_not_of(" \t\r", end + 1);
	if (extra != std::string::npos && rest.compare(extra, 2, "//") != 0
		&& rest.compare(extra, 2, "/*") != 0)
		fail(directive.where, "extra text after #include");
	// The script itself takes one place on the stack, so 64 includes may be nested and the next
	// one fails.
	if (fSources.size() > kMaxIncludeDepth)
		fail(directive.where, "#include nested too deeply");

	// "file": beside the including file, beside the top-level file, then
	// the include folders; <file>: the include folders only.
	std::vector<std::string> dirs;
	if (close == '"') {
		if (!fSources.back().dir.empty())
			dirs.push_back(fSources.back().dir);
		if (!fBaseDir.empty() && fBaseDir != fSources.back().dir)
			dirs.push_back(fBaseDir);
	}
	dirs.insert(dirs.end(), fIncludeDirs.begin(), fIncludeDirs.end());
	for (const std::string& dir : dirs) {
		std::string path = dir + "/" + name;
		std::unique_ptr<std::string> text(new std::string);
		// A missing file moves the search on to the next folder. Other trouble, such as a folder
		// of that name or a file without read permission, ends the run here and is not hidden by a
		// later match.
		if (!_ReadFile(path, *text, CompileBudget::kMaxScriptSize,
				directive.where, "include " + name))
			continue;
		_Push(path, text.release(), directory_of(path));
		return;
	}
	fail(directive.where, "cannot include " + name);
}


// Skips groups whose condition failed, up to the group to compile or the
// #endif; conditionals nested inside are skipped whole.
void
Preprocessor::_SkipGroup()
{
	Lexer& lexer = *fSources.back().lexer;
	int depth = 0;
	for (;;) {
		Token directive = lexer.SkipToDirective();
		if (directive.kind == T_END)
			fail(fConditions.back().where, "unterminated #if");
		const std::string& name = directive.text;
		if (name == "if" || name == "ifdef" || name == "ifndef") {
			depth++;
			lexer.RestOfLine();
		} else if (name == "endif") {
			lexer.RestOfLine();
			// At depth 0 this #endif closes the conditional being skipped, so its entry goes.
			// Otherwise it closes a nested one, which never had an entry in fConditions.
			if (depth-- == 0) {
				fConditions.pop_back();
				return;
			}
		} else if (depth == 0 && (name == "elif" || name == "else")) {
			Condition& condition = fConditions.back();
			if (condition.seenElse)
				fail(directive.where, "#" + name + " after #else");
			if (name == "else") {
				condition.seenElse = true;
				lexer.RestOfLine();
				if (!condition.taken) {
					condition.taken = true;
					return;
				}
			} else if (condition.taken)
				lexer.RestOfLine();
			else if (_Evaluate(directive)) {
				condition.taken = true;
				return;
			}
		} else
			lexer.RestOfLine();
	}
}


bool
Preprocessor::_Evaluate(const Token& directive)
{
	std::vector<Token> line = _Line();
	if (directive.text == "ifdef" || directive.text == "ifndef") {
		if (line.size() != 1 || line[0].kind != T_IDENTIFIER)
			fail(directive.where, "#" + directive.text
				+ " needs one macro name");
		bool defined = fMacros.count(line[0].text) != 0;
		return directive.text == "ifdef" ? defined : !defined;
	}
	std::vector<Token> expanded;
	std::set<std::string> hidden;
	// Tokens of a macro body carry the place of their #define; this keeps the directive's place
	// for errors about the size of the expansion.
	fConditionAt = directive.where;
	_Expand(line, expanded, hidden);
	return ConditionParser(expanded, directive).Run() != 0;
}


void
Preprocessor::_Expand(const std::vector<Token>& line, std::vector<Token>& out,
	std::set<std::string>& hidden)
{
	// One name is hidden for each open level, so the size of the set is also the depth of the
	// recursion.
	if (hidden.size() > kMaxExpansionDepth)
		fail(line.empty() ? Position() : line[0].where,
			"macros nested too deeply");
	for (size_t i = 0; i < line.size(); i++) {
		const Token& token = line[i];
		// Must come before macro lookup: the operand is asked about by name and must not be
		// replaced by its body. In "defined(A)" i ends on the closing parenthesis, and the loop
		// steps past it.
		if (token.IsWord("defined")) {
			size_t at = i + 1;
			bool parens = at < line.size() && line[at].Is('(');
			if (parens)
				at++;
			if (at >= line.size() || line[at].kind != T_IDENTIFIER
				|| (parens && (at + 1 >= line.size()
					|| !line[at + 1].Is(')'))))
				fail(token.where, "'defined' needs a macro name");
			Token value;
			value.kind = T_INTEGER;
			value.integer = fMacros.count(line[at].text) != 0 ? 1 : 0;
			value.where = token.where;
			out.push_back(value);
			i = parens ? at + 1 : at;
			continue;
		}
		if (token.kind == T_IDENTIFIER && hidden.count(token.text) == 0) {
			auto macro = fMacros.find(token.text);
			if (macro != fMacros.end()) {
				hidden.insert(token.text);
				for (const Token& part : macro->second)
					_CountExpansion(part, fConditionAt);
				_Expand(macro->second, out, hidden);
				hidden.erase(token.text);
				continue;
			}
		}
		out.push_back(token);
	}
}


void
Preprocessor::_CountExpansion(const Token& token, const Position& where)
{
	// Counts add up over the life of the object, and macro names inside bodies count too. With
	// bodies of two tokens, each naming the level below twice, 15 levels make 65534 tokens and
	// pass; 16 make 131070 and fail.
	fExpandedText += token.text.size();
	if (++fExpandedTokens > kMaxExpandedTokens)
		fail(where, "macros expand to more than "
			+ std::to_string(kMaxExpandedTokens) + " tokens");
	if (fExpandedText > kMaxExpandedText)
		fail(where, "macros expand to more than "
			+ megabytes(kMaxExpandedText) + " of text");
}


// Only regular files: a device could be read without end, and a FIFO
// would wait for a writer.
bool
Preprocessor::_ReadFile(const std::string& path, std::string& contents,
	uint64 limit, const Position& where, const std::string& what)
{
	// O_NONBLOCK lets the open of a FIFO return at once, so that the check of the file type below
	// gets to reject it.
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0) {
		if (errno == ENOENT || errno == ENOTDIR)
			return false;
		fail(where, "cannot " + what + ": " + strerror(errno));
	}
	struct stat st;
	// Problems are collected as text and reported after close(), so the descriptor is not left
	// open when fail() takes over.
	std::string problem;
	if (fstat(fd, &st) != 0)
		problem = strerror(errno);
	else if (!S_ISREG(st.st_mode))
		problem = S_ISDIR(st.st_mode) ? "it is a folder"
			: "not a regular file";
	else if ((uint64)st.st_size > limit)
		problem = "larger than " + megabytes(limit);
	else if (fBudget.read + st.st_size > CompileBudget::kMaxReadTotal)
		problem = "the scripts, includes and imports of one run may hold "
			"at most " + megabytes(CompileBudget::kMaxReadTotal);
	contents.clear();
	char buffer[65536];
	while (problem.empty()) {
		ssize_t got = read(fd, buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0)
			problem = strerror(errno);
		else if (got == 0)
			break;
		else if (contents.size() + got > limit)
			problem = "larger than " + megabytes(limit);
		else
			contents.append(buffer, got);
	}
	close(fd);
	if (!problem.empty())
		fail(where, "cannot " + what + ": " + problem);
	fBudget.read += contents.size();
	return true;
}
