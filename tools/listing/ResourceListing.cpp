/*
 * Prints the resources of a set as text tables in two layouts. Both printers walk the set with
 * for_each_resource and hand it a lambda that writes one row, so they share the order of rows and
 * differ in the columns. Only the information about each resource is asked for; its data is not
 * loaded here.
 */
#include "ResourceListing.h"


namespace {

const struct {
	type_code	type;
	const char*	word;
} kTypeWords[] = {
	{'MIMS', "MIME String"},
	{'RAWT', "Raw Data"},
	{'CSTR', "Text"},
	{'LLNG', "Int-64"},
	{'ULLG', "Uint-64"},
	{'LONG', "Int-32"},
	{'ULNG', "Uint-32"},
	{'SHRT', "Int-16"},
	{'USHT', "Uint-16"},
	{'BYTE', "Int-8"},
	{'UBYT', "Uint-8"},
	{'BOOL', "Boolean"},
	{'FLOT', "Float"},
	{'DBLE', "Double"},
	{'MICN', "Mini Icon"},
	{'ICON', "Icon"},
};

} // namespace


std::string
listres_type(type_code type)
{
	for (const auto& entry : kTypeWords) {
		if (entry.type == type)
			return entry.word;
	}
	char code[5];
	int unprintable = 0;
	for (int i = 0; i < 4; i++) {
		char c = (char)(type >> (24 - 8 * i));
		if (c < 0x20 || c > 0x7E) {
			c = '.';
			unprintable++;
		}
		code[i] = c;
	}
	code[4] = '\0';
	char buffer[16];
	// 0x504E4701 has one unprintable byte and gives 'PNG.', while 0x00000001 has four and gives
	// 0x00000001.
	if (unprintable >= 2)
		snprintf(buffer, sizeof(buffer), "0x%08x", (unsigned)type);
	else
		snprintf(buffer, sizeof(buffer), "'%s'", code);
	return buffer;
}


namespace {

// Calls row(type, id, name, size) for each resource, in index order.
template<typename Row>
void
for_each_resource(BResources& resources, Row row)
{
	type_code type;
	int32 id;
	const char* name;
	size_t size;
	// There is no count to compare with: the walk ends at the first index for which
	// GetResourceInfo returns false.
	for (int32 index = 0;
			resources.GetResourceInfo(index, &type, &id, &name, &size);
			index++)
		row(type, id, name, size);
}

} // namespace


unsigned long long
print_listres_table(FILE* out, const char* path, BResources& resources)
{
	fprintf(out, "File: %s\n", path);
	fputs("  Type         ID     Size                 Name\n"
		"-----------  -----  --------  -------------------------------\n",
		out);
	unsigned long long total = 0;
	for_each_resource(resources, [&](type_code type, int32 id,
			const char* name, size_t size) {
		// The widths match the dashes of the header above, 11 for the type and 8 for the size;
		// change them together.
		fprintf(out, "%11s  %5d  %8zu  \"%s\"\n", listres_type(type).c_str(),
			(int)id, size, name);
		total += size;
	});
	return total;
}


void
print_xres_table(FILE* out, const char* path, BResources& resources)
{
	fprintf(out, "\n%s resources:\n\n", path);
	fputs(" type           ID        size  name\n"
		"------ ----------- -----------  --------------------\n", out);
	for_each_resource(resources, [&](type_code type, int32 id,
			const char* name, size_t size) {
		char code[5] = {(char)(type >> 24), (char)(type >> 16),
			(char)(type >> 8), (char)type, '\0'};
		fprintf(out, "'%s' %11d %11zu  %s\n", code, (int)id, size,
			name[0] != '\0' ? name : "(no name)");
	});
}
