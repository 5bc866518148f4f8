/*
 * Compiles one script by feeding a Preprocessor to a Parser that fills the output set, and turns
 * the first CompileError thrown on the way into the text Error() returns.
 */
#include "Compiler.h"

#include "Parser.h"

#include <sstream>


RdefCompiler::RdefCompiler(BResources& output,
	const std::vector<std::string>& includeDirs)
	:
	fOutput(output),
	fIncludeDirs(includeDirs),
	fAutoNames(false),
	fReplace(false)
{
}


bool
RdefCompiler::Compile(const std::string& fileName, const std::string& text,
	const std::string& baseDir)
{
	fError.clear();
	// outside the try: errors point at the file names it keeps
	Preprocessor input(fIncludeDirs, fDefines, fBudget);
	try {
		// The budget belongs to the compiler and is not reset here, so the limit covers all
		// scripts it compiles together.
		fBudget.read += text.size();
		if (text.size() > kMaxScriptSize
			|| fBudget.read > CompileBudget::kMaxReadTotal)
			fail(Position(), "the scripts, includes and imports of one run "
				"may hold at most 256 MB");
		input.Open(fileName, text, baseDir);
		ParserOptions options;
		options.autoNames = fAutoNames;
		options.replace = fReplace;
		Parser parser(input, fOutput, options);
		parser.Run();
	} catch (const CompileError& error) {
		std::ostringstream out;
		// An error without a file of its own is shown under the script's name.
		out << (error.where.file != NULL ? *error.where.file : fileName)
			<< ":" << error.where.line << ":" << error.where.column
			<< ": error: " << error.message;
		fError = out.str();
		return false;
	}
	return true;
}
