/*
 * Makes a path absolute and resolves "." and ".." on the text alone, so neither links nor the
 * existence of the entries matter.
 */
#include "storage/PathPrivate.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>


namespace BPrivate {

char*
normalize_path(const char* path)
{
	std::string full;
	if (path[0] != '/') {
		char* cwd = getcwd(NULL, 0);
		if (cwd == NULL)
			return NULL;
		full = cwd;
		free(cwd);
		full += '/';
	}
	full += path;

	std::vector<std::string> parts;
	size_t start = 0;
	while (start <= full.size()) {
		size_t end = full.find('/', start);
		if (end == std::string::npos)
			end = full.size();
		std::string part = full.substr(start, end - start);
		// At the root ".." has nothing to drop: "/../a//b/." ends as "/a/b".
		if (part == "..") {
			if (!parts.empty())
				parts.pop_back();
		} else if (!part.empty() && part != ".")
			parts.push_back(part);
		start = end + 1;
	}

	std::string result;
	for (const std::string& part : parts)
		result += "/" + part;
	if (result.empty())
		result = "/";
	return strdup(result.c_str());
}

}	// namespace BPrivate
