// What build/bin/Tolm itself carries. Its resources are read through
// BResources from the executable and compared with what listres prints and
// with the files the build compiled them from; this test executable holds
// a copy of them, so that LoadBitmap reads the program's icons as the
// program does. Sizes come from the build, never from here: the artwork
// changes.

#include <Bitmap.h>
#include <Resources.h>
#include <String.h>

#include <ctype.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tools.h"
#include "ResourceListing.h"


namespace {

struct Entry {
	std::string	type;	// as listres prints it: 'HVIF', MIME, ...
	int32		id;
	std::string	name;
	size_t		size;

	bool operator==(const Entry& other) const
	{
		return type == other.type && id == other.id && name == other.name
			&& size == other.size;
	}
};


std::ostream&
operator<<(std::ostream& stream, const Entry& entry)
{
	return stream << entry.type << " " << entry.id << " \"" << entry.name
		<< "\" " << entry.size;
}


const char* const kIconNames[] = {
	"swap", "next", "new", "marked", "last", "first", "back", "wR", "wQ",
	"wP", "wN", "wK", "wB", "bR", "bQ", "bP", "bN", "bK", "bB", "move_now",
	"hide_menu", "quit", "board",
};


std::vector<Entry>
read_resources(const char* path)
{
	std::vector<Entry> entries;
	BResources resources(path);
	EXPECT_EQ(resources.InitCheck(), B_OK) << path;
	type_code type;
	int32 id;
	const char* name;
	size_t size;
	for (int32 i = 0; resources.GetResourceInfo(i, &type, &id, &name, &size);
			i++) {
		entries.push_back({listres_type(type), id, name != NULL ? name : "",
			size});
	}
	return entries;
}


// listres's table: type (quoted or "MIME String"), id, size, "name".
std::vector<Entry>
run_listres(const char* path)
{
	std::vector<Entry> entries;
	std::string command = std::string(LISTRES) + " '" + path + "'";
	FILE* output = popen(command.c_str(), "r");
	if (output == NULL)
		return entries;
	char line[512];
	while (fgets(line, sizeof(line), output) != NULL) {
		std::string text = line;
		size_t quote = text.find('"');
		size_t type = text.find_first_not_of(' ');
		if (quote == std::string::npos || type == std::string::npos
			|| text.compare(0, 5, "File:") == 0)
			continue;
		size_t typeEnd = text[type] == '\'' ? text.find('\'', type + 1) + 1
			: text.find("String", type) + 6;
		Entry entry;
		entry.type = text.substr(type, typeEnd - type);
		int id;
		if (sscanf(text.c_str() + typeEnd, "%d %zu", &id, &entry.size) != 2)
			continue;
		entry.id = id;
		entry.name = text.substr(quote + 1, text.rfind('"') - quote - 1);
		entries.push_back(entry);
	}
	EXPECT_EQ(pclose(output), 0) << command;
	return entries;
}


size_t
file_size(const std::string& path)
{
	struct stat info;
	EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
	return (size_t)info.st_size;
}


// The box around the pixels with any coverage; empty (right < left) when
// there are none.
BRect
drawn_box(const BBitmap& bitmap)
{
	BRect box(1e6, 1e6, -1, -1);
	const uint8* bits = (const uint8*)bitmap.Bits();
	int32 width = bitmap.Bounds().IntegerWidth() + 1;
	int32 height = bitmap.Bounds().IntegerHeight() + 1;
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			if (bits[y * bitmap.BytesPerRow() + x * 4 + 3] == 0)
				continue;
			box.left = std::min(box.left, (float)x);
			box.top = std::min(box.top, (float)y);
			box.right = std::max(box.right, (float)x);
			box.bottom = std::max(box.bottom, (float)y);
		}
	}
	return box;
}

}	// namespace


TEST(Executable, CarriesItsResourcesInOrderAsListresShowsThem)
{
	std::vector<Entry> entries = read_resources(TOLM_BINARY);
	ASSERT_EQ(entries.size(), 28u);

	// The order of the resource definition: flags, version, the icons,
	// signature, types, application icon.
	std::vector<Entry> expected;
	expected.push_back({"'APPF'", 1, "BEOS:APP_FLAGS", 4});
	expected.push_back({"'APPV'", 1, "BEOS:APP_VERSION", 680});
	for (int32 i = 0; i < 23; i++) {
		std::string name = kIconNames[i];
		expected.push_back({"'HVIF'", i + 1, name,
			file_size(std::string(TOLM_ICONS_DIR) + "/" + name + ".iom")});
	}
	expected.push_back({"MIME String", 1, "BEOS:APP_SIG",
		sizeof("application/x-vnd.halde.Tolm")});
	expected.push_back({"'MSGG'", 1, "BEOS:FILE_TYPES", entries[26].size});
	expected.push_back({"'VICN'", 101, "BEOS:ICON",
		file_size(std::string(TOLM_ICONS_DIR) + "/Tolm-icon.hvif")});
	for (size_t i = 0; i < expected.size(); i++)
		EXPECT_EQ(entries[i], expected[i]) << "resource " << i;

	// The same listing from listres, from the compiled resource file and
	// from the copy this test carries.
	EXPECT_EQ(run_listres(TOLM_BINARY), entries);
	EXPECT_EQ(read_resources(TOLM_RSRC), entries);
	EXPECT_EQ(read_resources("/proc/self/exe"), entries);
}


TEST(Executable, CarriesNothingOfTheTestDisplay)
{
	// The headless display and its run-time switch belong to the tests;
	// the program links the real backend alone.
	std::string command = std::string(NM) + " -C '" + TOLM_BINARY + "'";
	FILE* output = popen(command.c_str(), "r");
	ASSERT_NE(output, nullptr);
	std::string symbols;
	char buffer[4096];
	size_t length;
	while ((length = fread(buffer, 1, sizeof(buffer), output)) > 0)
		symbols.append(buffer, length);
	EXPECT_EQ(pclose(output), 0) << command;

	EXPECT_NE(symbols.find("SdlBackend"), std::string::npos)
		<< "no symbols to look at";
	std::string lower = symbols;
	std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
	size_t found = lower.find("headless");
	if (found != std::string::npos) {
		size_t start = symbols.rfind('\n', found);
		start = start == std::string::npos ? 0 : start + 1;
		ADD_FAILURE() << symbols.substr(start,
			symbols.find('\n', found) - start);
	}

	FILE* file = fopen(TOLM_BINARY, "rb");
	ASSERT_NE(file, nullptr);
	std::string bytes;
	while ((length = fread(buffer, 1, sizeof(buffer), file)) > 0)
		bytes.append(buffer, length);
	fclose(file);
	EXPECT_EQ(bytes.find("TOLM_DISPLAY"), std::string::npos);
}


TEST(Executable, EveryIconLoadsAndFillsItsSquareAtEverySize)
{
	for (const char* name : kIconNames) {
		SCOPED_TRACE(name);
		BRect box64;
		for (int32 pixels : {1, 16, 64, 512}) {
			SCOPED_TRACE(testing::Message() << pixels << " px");
			std::unique_ptr<BBitmap> bitmap(LoadBitmap(name, pixels - 1));
			ASSERT_NE(bitmap, nullptr);
			EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, pixels - 1, pixels - 1));
			EXPECT_EQ(bitmap->ColorSpace(), B_RGBA32);
			if (pixels < 16)
				continue;

			// Drawn, and scaled to the square: the art covers the same
			// part of its canvas at every size, to a pixel of the smaller.
			BRect box = drawn_box(*bitmap);
			ASSERT_TRUE(box.IsValid()) << "nothing drawn";
			EXPECT_GT(box.Width() + 1, pixels / 4.0f) << "too small";
			if (pixels == 64)
				box64 = box;
			if (pixels == 512) {
				float scale = 64.0f / 512;
				EXPECT_NEAR(box.left * scale, box64.left, 1.5f);
				EXPECT_NEAR(box.top * scale, box64.top, 1.5f);
				EXPECT_NEAR((box.right + 1) * scale, box64.right + 1, 1.5f);
				EXPECT_NEAR((box.bottom + 1) * scale, box64.bottom + 1, 1.5f);
			}
		}
	}
}
