#ifndef RC_COMPILER_H
#define RC_COMPILER_H

#include <Resources.h>

#include <string>
#include <vector>


// Compiles resource definition scripts into a resource set. Each script is
// its own unit (fresh enum symbols); resources of all scripts go into the
// one set, in statement order.
class RdefCompiler {
public:
								RdefCompiler(BResources& output,
									const std::vector<std::string>&
										includeDirs);

			// fileName is what errors show; baseDir is searched first for
			// imports (empty for a script read from stdin).
			bool				Compile(const std::string& fileName,
									const std::string& text,
									const std::string& baseDir);

			// "file:line:column: error: message" of the first error.
			const std::string&	Error() const { return fError; }

private:
			BResources&			fOutput;
			std::vector<std::string> fIncludeDirs;
			std::string			fError;
};

#endif // RC_COMPILER_H
