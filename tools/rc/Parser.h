/*
 * Declares a parser that takes its tokens from a Preprocessor and puts resources into a
 * BResources, with Run() as the one public step after construction. Both objects are held by
 * reference and must outlive the parser, while the options are copied. The private methods share
 * one token queue and the symbol and type maps, so the order in which they run matters.
 */
#ifndef RC_PARSER_H
#define RC_PARSER_H

#include "Preprocessor.h"
#include "Shortcuts.h"

#include <Resources.h>

#include <deque>
#include <map>
#include <memory>


struct ParserOptions {
	bool				autoNames = false;	// resource(R_SYM) named "R_SYM"
	bool				replace = false;	// a later (type, ID) wins
};


// Reads the statements of one compilation unit (resource, enum, type) and
// adds each resource to the output as soon as it is complete. Enum symbols
// and types belong to the unit.
class Parser {
public:
								Parser(Preprocessor& input,
									BResources& output,
									const ParserOptions& options);

			void				Run();

private:
			const Token&		_Peek(size_t ahead = 0);
			Token				_Take();
			// Marked as not returning, so a method with a result may end a path with this call and
			// no return statement.
			[[noreturn]] void	_Unexpected(const Token& token,
									const char* expected);
			void				_Expect(char punct);
			void				_ExpectComma(const char* closing);
			uint64				_IntegerLiteral(const char* what);
			std::string			_Name(const Token& token);

			void				_Enum();
			void				_IDPart(bool& hasID, int32& id,
									bool& hasName, std::string& name,
									std::string& symbol);
			void				_Resource();
			void				_TypeDefinition();

			Value				_Expression();
			Value				_Binary(int level);
			Value				_Unary();
			Value				_Primary();
			Value				_Word();
			Value				_Array();
			Value				_Message();
			Value				_Archive();
			void				_MessageFields(FlatMessageWriter& message);
			size_t				_MessageField(FlatMessageWriter& message);
			Value				_Import();
			Value				_RecordValue(const TypeDef* type);
			Value				_FieldValue();
			void				_AsNumber(Value& value);

			size_t				_FieldIndex(const TypeDef* type,
									const std::string& name) const;
			void				_CheckGrowth(uint64 size,
									const Position& where);
			bool				_StartsData(const Token& token);
			bool				_IsTypeName(const std::string& name) const;
			const TypeDef*		_Record(const std::string& name) const;
			Value				_CastTo(const Value& value,
									const std::string& typeName,
									const Position& where);
			Bytes				_DefaultBytes(const std::string& typeName,
									const Position& where);
			Bytes				_RecordBytes(const TypeDef* type,
									const std::vector<Value>& values,
									const std::vector<bool>& filled,
									const Position& where);

			Preprocessor&		fInput;
			BResources&			fOutput;
			ParserOptions		fOptions;
			// The preprocessor gives out a token once, so what is read ahead has to be kept here.
			std::deque<Token>	fTokens;
			std::map<std::string, int32> fSymbols;
			// The map owns the types. Holding them through unique_ptr keeps their addresses stable
			// while entries are added, which the raw TypeDef pointers rely on.
			std::map<std::string, std::unique_ptr<TypeDef>> fTypes;
			// Keyed by address: a TypeDef must not be freed while its entry is still here.
			std::map<const TypeDef*, Bytes> fDefaults;
			int					fDepth;
};

#endif // RC_PARSER_H
