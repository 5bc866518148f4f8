#ifndef RC_DECOMPILER_H
#define RC_DECOMPILER_H

#include "FlatMessage.h"

#include <Resources.h>

#include <map>
#include <string>


// Turns resources back into a script that compiles to the same resources,
// byte for byte and in the same order. Each resource takes the most
// readable form that gives its bytes back: an application shortcut,
// a number, string, point, rect or colour, a message, and otherwise raw
// data under its type code. Every form but raw data is compiled again and
// compared before it is used.
class RdefDecompiler {
public:
								RdefDecompiler();

			// resource(NAME) for names that can be enum symbols; the enum
			// goes to Header().
			void				SetAutoNames(bool autoNames)
									{ fAutoNames = autoNames; }

			// The resources of one file, after those added before.
			void				Add(BResources& resources);

			// sources: the files decompiled, for the script's comment;
			// header: the file to include (empty: none).
			std::string			Script(const std::string& sources,
									const std::string& header) const;
			std::string			Header(const std::string& sources) const;

private:
			struct Resource {
				type_code		type;
				int32			id;
				std::string		name;
				Bytes			data;
			};

			std::string			_Statement(const Resource& resource) const;
			bool				_IsSymbol(const Resource& resource) const;

			std::vector<Resource> fResources;
			std::map<std::string, int32> fNameCounts;
			bool				fAutoNames;
};

#endif // RC_DECOMPILER_H
