#ifndef RC_COMPILER_H
#define RC_COMPILER_H

#include "Preprocessor.h"

#include <Resources.h>

#include <string>
#include <vector>


// Compiles resource definition scripts into a resource set. Each script is
// its own unit (fresh macros, enum symbols and types); resources of all
// scripts go into the one set, in statement order.
class RdefCompiler {
public:
	static const uint64			kMaxScriptSize
									= CompileBudget::kMaxScriptSize;

								RdefCompiler(BResources& output,
									const std::vector<std::string>&
										includeDirs);

			// NAME or NAME=VALUE, defined before each script.
			void				SetDefines(
									const std::vector<std::string>& defines)
									{ fDefines = defines; }
			// resource(R_SYM) without a name is named "R_SYM".
			void				SetAutoNames(bool autoNames)
									{ fAutoNames = autoNames; }
			// A resource whose type and ID are taken replaces the other
			// instead of being an error.
			void				SetReplace(bool replace)
									{ fReplace = replace; }

			// fileName is what errors show; baseDir is searched first for
			// imports and includes (empty for a script read from stdin).
			bool				Compile(const std::string& fileName,
									const std::string& text,
									const std::string& baseDir);

			// "file:line:column: error: message" of the first error.
			const std::string&	Error() const { return fError; }

private:
			BResources&			fOutput;
			std::vector<std::string> fIncludeDirs;
			std::vector<std::string> fDefines;
			bool				fAutoNames;
			bool				fReplace;
			std::string			fError;
			CompileBudget		fBudget;
};

#endif // RC_COMPILER_H
