// The flattened message byte for byte: the native layout built by hand,
// the platform's own icon documents, and damaged input.

#include <Message.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <string.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>


namespace {

typedef std::vector<uint8> Bytes;


// Builds expected byte images from the layout as documented, so the
// expectations do not come from the code under test.
class ByteBuilder {
public:
	ByteBuilder& U32(uint32 value)
	{
		for (int i = 0; i < 4; i++)
			fBytes.push_back((uint8)(value >> (8 * i)));
		return *this;
	}

	ByteBuilder& U16(uint16 value)
	{
		fBytes.push_back((uint8)value);
		fBytes.push_back((uint8)(value >> 8));
		return *this;
	}

	ByteBuilder& Text(const char* text)
	{
		fBytes.insert(fBytes.end(), text, text + strlen(text) + 1);
		return *this;
	}

	ByteBuilder& Raw(const void* data, size_t size)
	{
		fBytes.insert(fBytes.end(), (const uint8*)data,
			(const uint8*)data + size);
		return *this;
	}

	ByteBuilder& Raw(const Bytes& bytes)
	{
		return Raw(bytes.data(), bytes.size());
	}

	// Magic, what, flags, the six -1 tokens, sizes and the hash table.
	ByteBuilder& Header(uint32 what, uint32 dataSize, uint32 fieldCount,
		std::vector<int32> table)
	{
		U32(0x31464D48).U32(what).U32(1);
		for (int i = 0; i < 6; i++)
			U32(0xffffffff);
		U32(dataSize).U32(fieldCount).U32(5);
		for (int32 slot : table)
			U32((uint32)slot);
		return *this;
	}

	ByteBuilder& FieldHeader(uint16 flags, uint16 nameLength, uint32 type,
		uint32 count, uint32 size, uint32 offset, int32 next)
	{
		return U16(flags).U16(nameLength).U32(type).U32(count).U32(size)
			.U32(offset).U32((uint32)next);
	}

	const Bytes& Get() const { return fBytes; }

private:
	Bytes fBytes;
};


Bytes
flatten(const BMessage& message)
{
	Bytes buffer((size_t)message.FlattenedSize());
	EXPECT_EQ(message.Flatten((char*)buffer.data(), (ssize_t)buffer.size()),
		B_OK);
	return buffer;
}


status_t
unflatten(BMessage& message, const Bytes& bytes)
{
	return message.Unflatten((const char*)bytes.data(),
		(ssize_t)bytes.size());
}


std::string
hex(const Bytes& bytes)
{
	static const char digits[] = "0123456789abcdef";
	std::string text;
	for (uint8 byte : bytes) {
		text += digits[byte >> 4];
		text += digits[byte & 15];
	}
	return text;
}


Bytes
read_file(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	return Bytes(std::istreambuf_iterator<char>(file),
		std::istreambuf_iterator<char>());
}


// The icon documents among the fixtures, without their "IMSG" prefix.
struct Document {
	std::string name;
	Bytes message;
};


std::vector<Document>
load_documents()
{
	std::vector<Document> documents;
	DIR* dir = opendir(TOLM_FIXTURES);
	if (dir == NULL)
		return documents;
	while (dirent* entry = readdir(dir)) {
		std::string name = entry->d_name;
		if (name.size() < 4 || name.compare(name.size() - 4, 4, ".iom") != 0)
			continue;
		Bytes bytes = read_file(std::string(TOLM_FIXTURES) + "/" + name);
		if (bytes.size() < 4 || memcmp(bytes.data(), "IMSG", 4) != 0)
			continue;
		documents.push_back({name, Bytes(bytes.begin() + 4, bytes.end())});
	}
	closedir(dir);
	return documents;
}


// Visits every nested message, so that a lazily read child is read too.
int32
count_nested(const BMessage& message, int32 depth = 0)
{
	int32 count = 0;
	char* name;
	type_code type;
	int32 items;
	for (int32 i = 0; message.GetInfo(B_MESSAGE_TYPE, i, &name, &type, &items)
			== B_OK; i++) {
		for (int32 j = 0; j < items; j++) {
			BMessage child;
			EXPECT_EQ(message.FindMessage(name, j, &child), B_OK) << name;
			count += 1 + count_nested(child, depth + 1);
		}
	}
	return count;
}

} // namespace


TEST(MessageFormat, EmptyMessageIsThe68DocumentedBytes)
{
	Bytes expected = ByteBuilder().Header(0, 0, 0, {-1, -1, -1, -1, -1})
		.Get();
	EXPECT_EQ(hex(expected),
		"484d4631" "00000000" "01000000" + std::string(48, 'f')
		+ "00000000" "00000000" "05000000" + std::string(40, 'f'));
	BMessage message;
	EXPECT_EQ(message.FlattenedSize(), 68);
	EXPECT_EQ(hex(flatten(message)), hex(expected));

	BMessage read(1234);
	ASSERT_EQ(unflatten(read, expected), B_OK);
	EXPECT_EQ(read.what, 0u);
	EXPECT_TRUE(read.IsEmpty());
}


TEST(MessageFormat, LayoutHashChainsAndInsertionMatchTheDocumentedBytes)
{
	// Buckets: name 2, matrix 1, point 3, shape 1 (so matrix -> shape),
	// type 3. The second "name" is added last and lands inside field 0.
	BMessage nested;
	nested.AddInt32("type", 5);

	double matrix[6] = {1, 0, 0, 1, 32, -8};
	float points[4] = {1.5f, 2, -3, 64};

	BMessage message('icon');
	message.AddString("name", "hi");
	message.AddData("matrix", B_DOUBLE_TYPE, matrix, sizeof(matrix));
	message.AddData("point", B_POINT_TYPE, points, 8);
	message.AddData("point", B_POINT_TYPE, points + 2, 8);
	message.AddMessage("shape", &nested);
	message.AddString("name", "x");

	Bytes child = ByteBuilder().Header(0, 9, 1, {-1, -1, -1, 0, -1})
		.FieldHeader(3, 5, 'LONG', 1, 4, 0, -1)
		.Text("type").U32(5).Get();
	ASSERT_EQ(child.size(), 101u);

	uint32 nameData = 4 + 3 + 4 + 2;
	uint32 shapeOffset = 5 + nameData + 7 + 48 + 6 + 16;
	uint32 dataSize = shapeOffset + 6 + 4 + 101;
	Bytes expected = ByteBuilder()
		.Header('icon', dataSize, 4, {-1, 1, 0, 2, -1})
		.FieldHeader(1, 5, 'CSTR', 2, nameData, 0, -1)
		.FieldHeader(3, 7, 'DBLE', 1, 48, 5 + nameData, 3)
		.FieldHeader(3, 6, 'BPNT', 2, 16, 5 + nameData + 7 + 48, -1)
		.FieldHeader(1, 6, 'MSGG', 1, 105, shapeOffset, -1)
		.Text("name").U32(3).Text("hi").U32(2).Text("x")
		.Text("matrix").Raw(matrix, sizeof(matrix))
		.Text("point").Raw(points, sizeof(points))
		.Text("shape").U32(101).Raw(child)
		.Get();

	EXPECT_EQ(message.FlattenedSize(), (ssize_t)expected.size());
	EXPECT_EQ(hex(flatten(message)), hex(expected));

	// The 48-byte matrix stays one item, not six doubles.
	BMessage read;
	ASSERT_EQ(unflatten(read, expected), B_OK);
	type_code type;
	int32 count;
	ASSERT_EQ(read.GetInfo("matrix", &type, &count), B_OK);
	EXPECT_EQ(count, 1);
	const void* data;
	ssize_t size;
	ASSERT_EQ(read.FindData("matrix", B_DOUBLE_TYPE, &data, &size), B_OK);
	EXPECT_EQ(size, 48);
	double first;
	EXPECT_EQ(read.FindDouble("matrix", &first), B_BAD_DATA);
	EXPECT_EQ(hex(flatten(read)), hex(expected));
}


TEST(MessageFormat, NameBuckets)
{
	// Hash values from the icon editor's names: the bucket is observable
	// as the table slot a lone field occupies.
	struct {
		const char* name;
		int32 bucket;
	} cases[] = {
		{"paths", 3}, {"styles", 4}, {"shapes", 4}, {"path", 1},
		{"style", 0}, {"shape", 1}, {"name", 2}, {"point out", 2},
		{"gradient", 1}, {"transformation", 3}, {"inherit transformation", 3},
		{"min visibility scale", 3}, {"max visibility scale", 0},
		{"inner miter limit", 2}, {"hinting", 4}, {"matrix", 1},
		// Bytes >= 0x80 are sign-extended before they are mixed in.
		{"\xe9", (int32)((0xFFFFFFE9u ^ (0xFFFFFFE9u << 12)) % 5)},
	};
	for (const auto& test : cases) {
		BMessage message;
		message.AddInt32(test.name, 1);
		Bytes bytes = flatten(message);
		for (int32 bucket = 0; bucket < 5; bucket++) {
			int32 slot = (int32)(bytes[48 + 4 * bucket]
				| bytes[49 + 4 * bucket] << 8 | bytes[50 + 4 * bucket] << 16
				| bytes[51 + 4 * bucket] << 24);
			EXPECT_EQ(slot, bucket == test.bucket ? 0 : -1)
				<< test.name << " bucket " << bucket;
		}
	}
}


int32
read_int32(const Bytes& bytes, size_t offset)
{
	return (int32)(bytes[offset] | bytes[offset + 1] << 8
		| bytes[offset + 2] << 16 | (uint32)bytes[offset + 3] << 24);
}


// The bucket of a name, as the table slot a lone field occupies.
int32
bucket_of(const std::string& name)
{
	BMessage message;
	message.AddInt32(name.c_str(), 1);
	Bytes bytes = flatten(message);
	for (int32 bucket = 0; bucket < 5; bucket++) {
		if (read_int32(bytes, 48 + 4 * bucket) == 0)
			return bucket;
	}
	return -1;
}


TEST(MessageFormat, ManyFieldsChainAsWhenAddedOneByOne)
{
	// Past a few dozen fields lookups leave the chains for an index; the
	// chains written must still be those of appending one by one: each
	// bucket's fields in order, whatever was removed or read meanwhile.
	std::vector<std::string> names;
	BMessage message;
	auto add = [&](const std::string& name, int32 value) {
		ASSERT_EQ(message.AddInt32(name.c_str(), value), B_OK);
		names.push_back(name);
	};
	for (int32 i = 0; i < 300; i++)
		add("field " + std::to_string(i), i);
	// found through the index: a second item, not a second field
	ASSERT_EQ(message.AddInt32("field 7", 1007), B_OK);
	for (int32 i : {299, 150, 0, 1}) {
		ASSERT_EQ(message.RemoveName(names[(size_t)i].c_str()), B_OK);
		names.erase(names.begin() + i);
	}
	for (int32 i = 300; i < 340; i++)
		add("field " + std::to_string(i), i);
	BMessage read;
	ASSERT_EQ(unflatten(read, flatten(message)), B_OK);
	message = read;
	for (int32 i = 340; i < 360; i++)
		add("field " + std::to_string(i), i);

	Bytes bytes = flatten(message);
	ASSERT_EQ(read_int32(bytes, 40), (int32)names.size());
	int32 first[5] = {-1, -1, -1, -1, -1};
	std::vector<int32> next(names.size(), -1);
	int32 last[5] = {-1, -1, -1, -1, -1};
	for (size_t i = 0; i < names.size(); i++) {
		int32 bucket = bucket_of(names[i]);
		ASSERT_GE(bucket, 0);
		if (last[bucket] < 0)
			first[bucket] = (int32)i;
		else
			next[(size_t)last[bucket]] = (int32)i;
		last[bucket] = (int32)i;
	}
	for (int32 bucket = 0; bucket < 5; bucket++)
		EXPECT_EQ(read_int32(bytes, 48 + 4 * bucket), first[bucket]);
	for (size_t i = 0; i < names.size(); i++)
		EXPECT_EQ(read_int32(bytes, 68 + 24 * i + 20), next[i]) << names[i];

	int32 value;
	ASSERT_EQ(message.FindInt32("field 7", 1, &value), B_OK);
	EXPECT_EQ(value, 1007);
	for (const std::string& name : names) {
		ASSERT_EQ(message.FindInt32(name.c_str(), &value), B_OK) << name;
		EXPECT_EQ("field " + std::to_string(value), name);
	}
	for (const char* gone : {"field 0", "field 150", "field 299", "field"})
		EXPECT_EQ(message.FindInt32(gone, &value), B_NAME_NOT_FOUND) << gone;
}


TEST(MessageFormat, PlatformDocumentsReadToTheirEnd)
{
	std::vector<Document> documents = load_documents();
	ASSERT_GE(documents.size(), 21u);

	int32 native = 0, r5 = 0, dano = 0;
	for (const Document& document : documents) {
		SCOPED_TRACE(document.name);
		const Bytes& bytes = document.message;
		BMessage message;
		ASSERT_EQ(unflatten(message, bytes), B_OK);
		EXPECT_TRUE(message.HasData("paths", B_MESSAGE_TYPE));
		EXPECT_TRUE(message.HasData("styles", B_MESSAGE_TYPE));
		EXPECT_TRUE(message.HasData("shapes", B_MESSAGE_TYPE));
		EXPECT_GT(count_nested(message), 3);

		// One byte short is not enough: the whole message is read.
		BMessage shorter;
		EXPECT_NE(shorter.Unflatten((const char*)bytes.data(),
			(ssize_t)bytes.size() - 1), B_OK);

		// The unbounded form finds the same end from the header.
		BMessage unbounded;
		EXPECT_EQ(unbounded.Unflatten((const char*)bytes.data()), B_OK);
		EXPECT_TRUE(unbounded.HasSameData(message));

		Bytes again = flatten(message);
		if (memcmp(bytes.data(), "HMF1", 4) == 0) {
			native++;
			EXPECT_EQ(again.size(), bytes.size());
			EXPECT_TRUE(again == bytes);
		} else {
			// Older formats come back as native messages with the same
			// contents.
			memcmp(bytes.data(), "1BOF", 4) == 0 ? r5++ : dano++;
			BMessage reread;
			ASSERT_EQ(unflatten(reread, again), B_OK);
			EXPECT_TRUE(reread.HasSameData(message));
			EXPECT_EQ(reread.what, message.what);
		}
	}
	EXPECT_EQ(native, 16);
	EXPECT_EQ(r5, 4);
	EXPECT_EQ(dano, 1);
}


TEST(MessageFormat, OlderFormatsReadTheRightContents)
{
	// Counts from the documents' descriptions; one of each format.
	struct {
		const char* file;
		int32 paths, styles, shapes;
	} cases[] = {
		{"Misc_Dragger.iom", 1, 2, 2},
		{"Website_Comment.iom", 1, 4, 2},
		{"App_CharacterMap.iom", 9, 6, 17},
		{"App_NetSurf_Original.iom", 18, 6, 18},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.file);
		Bytes bytes = read_file(std::string(TOLM_FIXTURES) + "/" + test.file);
		ASSERT_GT(bytes.size(), 4u);
		BMessage document;
		ASSERT_EQ(document.Unflatten((const char*)bytes.data() + 4,
			(ssize_t)bytes.size() - 4), B_OK);

		struct {
			const char* list;
			const char* item;
			int32 expected;
		} lists[] = {{"paths", "path", test.paths},
			{"styles", "style", test.styles},
			{"shapes", "shape", test.shapes}};
		for (const auto& list : lists) {
			BMessage container;
			ASSERT_EQ(document.FindMessage(list.list, &container), B_OK);
			type_code type;
			int32 count = 0;
			EXPECT_EQ(container.GetInfo(list.item, &type, &count), B_OK);
			EXPECT_EQ(type, (type_code)B_MESSAGE_TYPE);
			EXPECT_EQ(count, list.expected) << list.list;
		}

		// Typed values come through: the first path's points are floats
		// in pairs and its name is a string.
		BMessage paths, path;
		ASSERT_EQ(document.FindMessage("paths", &paths), B_OK);
		ASSERT_EQ(paths.FindMessage("path", &path), B_OK);
		const void* data;
		ssize_t size;
		EXPECT_EQ(path.FindData("point", B_POINT_TYPE, &data, &size), B_OK);
		EXPECT_EQ(size, 8);
		const char* name;
		EXPECT_EQ(path.FindString("name", &name), B_OK);
	}
}
