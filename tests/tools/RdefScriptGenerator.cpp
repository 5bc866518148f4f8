/*
 * Reads a byte array as a list of choices and writes rdef text from them by recursive descent.
 * Run() fills the import files first, then the include files, then the main script. The statement
 * writers share counters of macros, types and resources across these texts, which lets the main
 * script name a macro that an include defines. A byte budget and the end of the input stop the
 * statement loop, and two depth limits bound the recursion.
 */
#include "RdefScriptGenerator.h"

#include <vector>


namespace {

// The lengths of these four tables are repeated as plain numbers where they are indexed: 3 and 2
// in Below(), 17 and 3 after %. Change both together, or an entry is left out or read past the
// end.
const char* const kIncludes[] = {"a.rdef", "b.rdef", "c.rdef"};
const char* const kImports[] = {"one.bin", "two.bin"};
const char* const kScalarTypes[] = {"int8", "uint8", "int16", "uint16",
	"int32", "uint32", "int64", "uint64", "float", "double", "bool",
	"string", "raw", "message", "point", "rect", "rgb_color"};
const char* const kLineEnds[] = {"\n", "\r\n", "\r"};


class Bytes {
public:
	Bytes(const uint8_t* data, size_t size)
		:
		fData(data),
		fSize(size),
		fNext(0)
	{
	}

	bool Done() const { return fNext >= fSize; }

	uint8_t Byte()
	{
		// Past the end the reader hands out zeros, so a statement begun on the last bytes still
		// gets finished. Zeros pick the plain arms: with no macro yet, _Statement() writes
		// "#define M0 0", and _Data() goes straight to a literal, so the recursion ends.
		return fNext < fSize ? fData[fNext++] : 0;
	}

	size_t Below(size_t limit)
	{
		return limit == 0 ? 0 : Byte() % limit;
	}

	uint32_t Number()
	{
		uint32_t value = Byte();
		// 0 to 239 stand for themselves. A first byte from 0xF0 up is dropped and four more make a
		// full 32-bit value, so small numbers cost one byte and wide ones five.
		if (value >= 0xF0)
			value = (uint32_t)Byte() << 24 | (uint32_t)Byte() << 16
				| (uint32_t)Byte() << 8 | Byte();
		return value;
	}

private:
	const uint8_t*	fData;
	size_t			fSize;
	size_t			fNext;
};


class Generator {
public:
	Generator(const uint8_t* data, size_t size, size_t maxSize)
		:
		fBytes(data, size),
		fMaxSize(maxSize),
		fTotal(0),
		fLineEnd("\n")
	{
	}

	GeneratedScript Run()
	{
		GeneratedScript script;
		uint8_t header = fBytes.Byte();
		fLineEnd = kLineEnds[header % 3];
		if (header & 0x04)
			script.main = "\xEF\xBB\xBF";
		// imports: raw bytes, a few of them repeated
		for (const char* name : kImports) {
			std::string contents;
			size_t length = fBytes.Below(64);
			for (size_t i = 0; i < length; i++)
				contents += (char)fBytes.Byte();
			if (fBytes.Byte() & 1)
				contents = std::string((size_t)fBytes.Byte() * 64, 'i');
			fTotal += contents.size();
			script.files[name] = contents;
		}
		// includes: statements of their own
		for (const char* name : kIncludes) {
			// An even byte leaves the file out of the map, while #include may still name it, so
			// scripts with a missing include come up as well.
			if (fBytes.Byte() & 1)
				script.files[name] = _Statements(fBytes.Below(8));
		}
		script.main += _Statements(SIZE_MAX);
		return script;
	}

private:
	bool _Full() const { return fTotal >= fMaxSize || fBytes.Done(); }

	std::string _Statements(size_t count)
	{
		std::string out;
		for (size_t i = 0; i < count && !_Full(); i++) {
			std::string statement = _Statement();
			fTotal += statement.size();
			out += statement;
		}
		return out;
	}

	// Often the latest, so that chains build on themselves.
	std::string _Name(const char* prefix, size_t count)
	{
		uint8_t choice = fBytes.Byte();
		size_t index = count == 0 ? 0 : choice < 0x80 ? count - 1
			: choice % count;
		return prefix + std::to_string(index);
	}

	std::string _Statement()
	{
		// conditions hold statements: keep them shallow
		struct Nesting {
			// A reference, so that the destructor lowers fDepth again on whichever return leaves
			// the switch. Statements of the loop run at depth 1; at depth 9 the switch takes 15, a
			// resource, without reading a byte, which ends a chain of conditions.
			int& depth;
			Nesting(int& d) : depth(d) { depth++; }
			~Nesting() { depth--; }
		} nesting(fDepth);
		switch (fDepth > 8 ? 15 : fBytes.Below(16)) {
			case 0:
			{
				// a macro of earlier macros: a chain that doubles, or
				// grows by a literal
				std::string name = "M" + std::to_string(fMacros);
				std::string body;
				size_t parts = 1 + fBytes.Below(3);
				for (size_t i = 0; i < parts; i++) {
					if (i > 0)
						body += fBytes.Byte() & 1 ? " + " : " ";
					// Three byte values in four refer back. fMacros goes up after the body is
					// done, so M3 can name M0 to M2 but not itself.
					bool earlier = fMacros > 0 && (fBytes.Byte() & 3) != 0;
					body += earlier ? _Name("M", fMacros) : _Literal();
				}
				fMacros++;
				return "#define " + name + " " + body + fLineEnd;
			}
			case 1:
			case 2:
				return _Type();
			case 3:
			{
				std::string name = kIncludes[fBytes.Below(3)];
				if (fBytes.Byte() == 0xFF && fBytes.Byte() == 0xFF)
					name.insert(1, 1, '\0');
				return "#include \"" + name + "\"" + fLineEnd;
			}
			case 4:
			{
				// one byte after the other: the order of the operands of
				// + is not fixed
				std::string out;
				// The count is one more than the macros written: with 2 so far, a byte below 0x80
				// tests M2, which has no #define yet.
				if (fBytes.Byte() & 1)
					out = "#ifdef " + _Name("M", fMacros + 1);
				else if (fMacros > 0)
					out = "#if " + _Name("M", fMacros);
				else
					out = "#if " + std::to_string(fBytes.Byte());
				out += fLineEnd;
				out += _Statement();
				if (fBytes.Byte() & 1) {
					out += std::string("#else") + fLineEnd;
					out += _Statement();
				}
				return out + "#endif" + fLineEnd;
			}
			case 5:
			{
				std::string out = "enum { E" + std::to_string(fBytes.Byte());
				out += " = " + std::to_string(fBytes.Number());
				out += ", E" + std::to_string(fBytes.Byte());
				return out + " };" + fLineEnd;
			}
			case 6:
				// now and then bytes that are no statement
				if (fBytes.Byte() < 0x10)
					return std::string(1, (char)fBytes.Byte()) + fLineEnd;
				return _Resource();
			default:
				return _Resource();
		}
	}

	std::string _Type()
	{
		std::string name = "T" + std::to_string(fTypes);
		// % 10 keeps the type code at four characters: T13 gets 'T3ty', the code T3 has as well.
		std::string out = "type #'T" + std::to_string(fTypes % 10) + "ty' "
			+ name + " {";
		// many fields at times, some of types of earlier types
		size_t fields = 1 + fBytes.Below(6);
		if (fBytes.Byte() >= 0xF8)
			fields = 200 + fBytes.Byte() * 8;
		for (size_t i = 0; i < fields; i++) {
			// One byte decides the type, the length and the default together. 0x3E is 62, 62 % 17
			// = 11 is string, and its bits 0x30 and 0x0C are set; with 9 for the length and 5 for
			// the default the field reads string f0[10] = "d5".
			uint8_t choice = fBytes.Byte();
			std::string type = fTypes > 0 && choice >= 0xC0
				? _Name("T", fTypes) : kScalarTypes[choice % 17];
			out += (i > 0 ? ", " : " ") + type + " f" + std::to_string(i);
			if ((choice & 0x30) == 0x30
				&& (type == "string" || type == "raw"))
				out += "[" + std::to_string(1 + fBytes.Number() % 70000)
					+ "]";
			if ((choice & 0x0C) == 0x0C)
				out += " = " + _Default(type);
		}
		// Raised last, so a type can hold fields of earlier types but not of itself.
		fTypes++;
		return out + " };" + fLineEnd;
	}

	// Mostly a value the field's type takes.
	std::string _Default(const std::string& type)
	{
		uint8_t choice = fBytes.Byte();
		if (choice >= 0xE0)
			return _Data(1);
		if (type == "string")
			return "\"d" + std::to_string(choice) + "\"";
		if (type == "bool")
			return choice & 1 ? "true" : "false";
		if (type == "raw")
			return "$\"" + std::string(2 * (choice % 8), 'b') + "\"";
		if (type.find("int") != std::string::npos || type == "float"
			|| type == "double")
			return std::to_string(choice);
		return _Data(1);
	}

	std::string _Resource()
	{
		// mostly IDs of their own, so that a script runs on past a
		// duplicate
		std::string out = "resource";
		switch (fBytes.Below(8)) {
			case 0:
				break;
			case 1:
				out += "(" + std::to_string((int32_t)fBytes.Number()) + ")";
				break;
			default:
				out += "(" + std::to_string(100 + fResources++);
				out += ", \"r" + std::to_string(fBytes.Byte()) + "\")";
				break;
		}
		return out + " " + _Data(0) + ";" + fLineEnd;
	}

	std::string _Literal()
	{
		switch (fBytes.Below(5)) {
			case 0:
				return std::to_string(fBytes.Number());
			case 1:
				return "\"s" + std::to_string(fBytes.Byte()) + "\"";
			case 2:
				return "$\"" + std::string(2 * (1 + fBytes.Below(8)), 'a')
					+ "\"";
			case 3:
				return std::to_string(fBytes.Byte()) + ".5";
			default:
				return fBytes.Byte() & 1 ? "true" : "false";
		}
	}

	std::string _Data(int depth)
	{
		// Arrays, messages, typed values and casts pass depth + 1, and from 5 on there are
		// literals alone, so at most five of them sit inside one another.
		if (depth > 4)
			return _Literal();
		switch (fBytes.Below(9)) {
			case 0:
			case 1:
				return _Literal();
			case 2:
				return fMacros > 0 ? _Name("M", fMacros) : _Literal();
			case 3:
			{
				std::string name = kImports[fBytes.Below(2)];
				if (fBytes.Byte() == 0xFF && fBytes.Byte() == 0xFF)
					name += "\\0x";
				return "import \"" + name + "\"";
			}
			case 4:
			{
				std::string out = "array {";
				size_t items = fBytes.Below(6);
				for (size_t i = 0; i < items; i++)
					out += (i > 0 ? ", " : " ") + _Data(depth + 1);
				return out + " }";
			}
			case 5:
			{
				std::string out = "message('m"
					+ std::to_string(fBytes.Below(10)) + "xx') {";
				size_t fields = fBytes.Below(4);
				for (size_t i = 0; i < fields; i++) {
					out += std::string(i > 0 ? ", " : " ") + "\"f"
						+ std::to_string(fBytes.Below(4)) + "\" = ";
					out += _Data(depth + 1);
				}
				return out + " }";
			}
			case 6:
			case 7:
				if (fTypes > 0) {
					std::string type = _Name("T", fTypes);
					if (fBytes.Byte() & 1)
						return type;
					std::string out = type + " {";
					size_t values = fBytes.Below(4);
					for (size_t i = 0; i < values; i++) {
						out += i > 0 ? ", " : " ";
						// Values with and without a field name mix, and f0 to f3 are picked
						// without a look at the fields the type has.
						if (fBytes.Byte() & 1)
							out += "f" + std::to_string(fBytes.Below(4))
								+ " = ";
						out += _Data(depth + 1);
					}
					return out + " }";
				}
				return _Literal();
			default:
			{
				// a cast now and then (most fail)
				if (fBytes.Byte() >= 0x40)
					return _Literal();
				std::string out = "(" + std::string(
					kScalarTypes[fBytes.Below(17)]) + ") ";
				return out + _Data(depth + 1);
			}
		}
	}

	Bytes		fBytes;
	size_t		fMaxSize;
	size_t		fTotal;
	const char*	fLineEnd;
	// Counted in the order the text is written, not the order it is included: the include files
	// come first, and their macros count even if no #include pulls them in.
	size_t		fMacros = 0;
	size_t		fTypes = 0;
	size_t		fResources = 0;
	int			fDepth = 0;
};

} // namespace


GeneratedScript
generate_rdef_script(const uint8_t* data, size_t size, size_t maxSize)
{
	return Generator(data, size, maxSize).Run();
}
