#ifndef RC_PREPROCESSOR_H
#define RC_PREPROCESSOR_H

#include "Lexer.h"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>


// What one run of the compiler may read and make, so that no script works
// without bound: each script or include at most 64 MB, each import at most
// 100 MB (as xres -a takes), everything read together at most 256 MB; the
// data made may exceed what was read by at most 32 MB. A file imported
// again is read once.
struct CompileBudget {
	static const uint64	kMaxScriptSize = 64 * 1024 * 1024;
	static const uint64	kMaxImportSize = 100 * 1024 * 1024;
	static const uint64	kMaxReadTotal = 256 * 1024 * 1024;
	static const uint64	kMaxGrowth = 32 * 1024 * 1024;

	uint64				read = 0;
	uint64				made = 0;
	std::map<std::string, std::string> imports;

	// Whether data of that size may be made besides what was made so far.
	bool CanMake(uint64 size) const
	{
		return made + size <= read + kMaxGrowth;
	}
};


// The folder of a path, where its includes and imports are looked for
// first: "." for a bare name, "/" for a file in the root.
std::string directory_of(const std::string& path);


// The C preprocessor's directives, done here rather than by running cpp so
// that every token keeps its own file, line and column, and so that
// '#'TYPE'' codes, 'abcd' codes and $"..." data need no protection from it:
// #include "file" and <file>, object-like #define and #undef, #if, #ifdef,
// #ifndef, #elif, #else, #endif with C's integer expressions and
// defined(), #error; #pragma, #warning and #line are read and ignored.
class Preprocessor {
public:
								Preprocessor(
									const std::vector<std::string>&
										includeDirs,
									const std::vector<std::string>&
										defines,
									CompileBudget& budget);

			// The top-level file; baseDir is empty for standard input.
			void				Open(const std::string& fileName,
									const std::string& text,
									const std::string& baseDir);

			Token				Next();

			CompileBudget&		Budget() { return fBudget; }

			// A file named by import: beside the top-level file, then in
			// the include folders. Fails at where if there is none, or it
			// cannot be read.
			const std::string&	ReadImport(const std::string& name,
									const Position& where);

private:
			struct Source {
				std::unique_ptr<std::string> text;
				std::unique_ptr<Lexer> lexer;
				std::string		dir;
				size_t			conditionDepth;
			};

			struct Condition {
				Position		where;
				bool			taken;		// some group was compiled
				bool			seenElse;
			};

			struct Expansion {
				const std::vector<Token>* body;
				size_t			next;
				Position		where;
			};

			Token				_Next();
			const std::string*	_Intern(const std::string& name);
			void				_Push(const std::string& fileName,
									std::string* text,
									const std::string& dir);
			void				_Directive(const Token& directive);
			std::vector<Token>	_Line();
			void				_Define();
			void				_Include(const Token& directive);
			void				_SkipGroup();
			bool				_Evaluate(const Token& directive);
			void				_Expand(const std::vector<Token>& line,
									std::vector<Token>& out,
									std::set<std::string>& hidden);
			// False if there is no such file; fails if it cannot be read.
			bool				_ReadFile(const std::string& path,
									std::string& contents, uint64 limit,
									const Position& where,
									const std::string& what);
			void				_CountExpansion(const Token& token,
									const Position& where);

			const std::vector<std::string>& fIncludeDirs;
			const std::vector<std::string>& fDefines;
			CompileBudget&		fBudget;
			uint64				fExpandedTokens;
			uint64				fExpandedText;
			Position			fConditionAt;
			std::deque<std::string>	fFileNames;
			std::vector<Source>	fSources;
			std::vector<Condition> fConditions;
			std::vector<Expansion> fExpansions;
			std::set<const std::vector<Token>*> fActive;
			std::map<std::string, std::vector<Token>> fMacros;
			std::vector<Token>	fPending;
			std::string			fBaseDir;
};

#endif // RC_PREPROCESSOR_H
