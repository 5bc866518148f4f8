#ifndef LOADED_RESOURCES_H
#define LOADED_RESOURCES_H

// Every resource of a file with its own bytes, in index order, for tests
// that compare two files resource by resource.

#include <Resources.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>


struct Loaded {
	type_code	type;
	int32		id;
	std::string	name;
	std::string	data;

	bool operator==(const Loaded& other) const
	{
		return type == other.type && id == other.id && name == other.name
			&& data == other.data;
	}
};


inline void
PrintTo(const Loaded& r, std::ostream* out)
{
	*out << std::hex << r.type << std::dec << " " << r.id << " \"" << r.name
		<< "\" (" << r.data.size() << " bytes)";
}


inline std::vector<Loaded>
LoadAll(const std::string& path)
{
	std::vector<Loaded> all;
	BResources resources;
	EXPECT_EQ(resources.SetTo(path.c_str()), B_OK) << path;
	for (int32 i = 0; i < resources.CountResources(); i++) {
		Loaded r;
		const char* name;
		size_t size;
		resources.GetResourceInfo(i, &r.type, &r.id, &name, &size);
		r.name = name != NULL ? name : "";
		const char* data = (const char*)resources.LoadResource(r.type, r.id,
			&size);
		r.data.assign(data, size);
		all.push_back(r);
	}
	return all;
}

#endif // LOADED_RESOURCES_H
