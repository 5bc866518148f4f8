// Damaged flattened messages: each must give a clean error, read nothing
// outside its buffer (the sanitizer build checks that) and allocate nothing
// the data cannot hold.

#include <Message.h>

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>


namespace {

typedef std::vector<uint8> Bytes;


// Stores the value low byte first: 0x80000000 becomes 00 00 00 80. There is no bounds check, so
// offset + 4 must not pass the end of the buffer.
void
put32(Bytes& bytes, size_t offset, uint32 value)
{
	for (int i = 0; i < 4; i++)
		bytes[offset + i] = (uint8)(value >> (8 * i));
}


void
put16(Bytes& bytes, size_t offset, uint16 value)
{
	bytes[offset] = (uint8)value;
	bytes[offset + 1] = (uint8)(value >> 8);
}


// Inverse of put32(). Each byte is widened before the shift, since a byte of 0x80 or more promoted
// to int and shifted by 24 would not fit.
uint32
get32(const Bytes& bytes, size_t offset)
{
	return (uint32)bytes[offset] | (uint32)bytes[offset + 1] << 8
		| (uint32)bytes[offset + 2] << 16 | (uint32)bytes[offset + 3] << 24;
}


Bytes
flatten(const BMessage& message)
{
	Bytes buffer((size_t)message.FlattenedSize());
	message.Flatten((char*)buffer.data(), (ssize_t)buffer.size());
	return buffer;
}


// Exactly the bytes given, in a buffer of their own, so a read past the end
// is a sanitizer error rather than a lucky look at a neighbour.
status_t
unflatten(const Bytes& bytes)
{
	std::vector<char> copy(bytes.begin(), bytes.end());
	BMessage message;
	status_t status = message.Unflatten(copy.data(), (ssize_t)copy.size());
	// Holds in both directions: a failure must leave no fields and a what of 0, and a success must
	// leave at least one of them set. A sound but empty message with what 0 would therefore trip
	// this check.
	EXPECT_EQ(status != B_OK, message.IsEmpty() && message.what == 0);
	return status;
}


// Native: field 0 "name" (two strings, bucket 2), field 1 "point" (two
// points, bucket 3), field 2 "shape" (a nested message, bucket 1).
const size_t kFields = 68;
// Three field headers of 24 bytes follow the header and hash table, so the data area starts at 68
// + 72 = 140. Adding a field to native_base() moves it.
const size_t kData = 68 + 3 * 24;

// Position of one member of a field header: field(2, kOffset) is 68 + 48 + 16 = 132.
size_t
field(int32 index, size_t member)
{
	return kFields + 24 * (size_t)index + member;
}

// Byte offsets inside a 24-byte field header. The first two are 16-bit words, written with
// put16(); the others are 32 bits wide.
enum { kFlags = 0, kNameLength = 2, kCount = 8, kSize = 12, kOffset = 16,
	kNext = 20 };


// The order of the calls fixes the field indices 0, 1 and 2 that field() is given, and the name
// and item lengths fix the offsets the damage cases poke at. Field 0 takes 5 bytes of name and 21
// of strings: 4 + 6 for the first, 4 + 7 for the second.
Bytes
native_base()
{
	BMessage nested('nest');
	nested.AddInt32("type", 1);
	BMessage message('base');
	message.AddString("name", "first");
	message.AddString("name", "second");
	const float points[4] = {1, 2, 3, 4};
	message.AddData("point", B_POINT_TYPE, points, 8);
	message.AddData("point", B_POINT_TYPE, points + 2, 8);
	message.AddMessage("shape", &nested);
	return flatten(message);
}


// Reads the offset from the buffer, so call it before damaging that word. With 26 bytes for field
// 0 and 22 for field 1 the offset is 48, and the nested message starts at 140 + 48 + 10 = 198.
size_t
nested_start(const Bytes& bytes)
{
	// Name "shape\0", then the item's length word.
	return kData + get32(bytes, field(2, kOffset)) + 6 + 4;
}


// R5: "n" two int32s, "s" a single string, "m" a single empty R5 message.
uint32
r5_checksum(const Bytes& bytes, size_t headerSize)
{
	uint32 sum = 0;
	// The sum starts behind the magic and the checksum itself, and takes the words high byte first
	// although put32() stores them low byte first.
	size_t i = 8;
	for (; i + 4 <= headerSize; i += 4) {
		sum += (uint32)bytes[i] << 24 | (uint32)bytes[i + 1] << 16
			| (uint32)bytes[i + 2] << 8 | bytes[i + 3];
	}
	uint32 rest = 0;
	// A 17-byte header leaves one byte after the words at 8 and 12: the flag byte at 16 is added
	// as it stands.
	for (; i < headerSize; i++)
		rest = rest << 8 | bytes[i];
	return sum + rest;
}


// Wraps the fields in a header and a closing zero byte. The size word counts all of it: with no
// fields that is 17 + 0 + 1 = 18.
Bytes
r5_message(uint32 what, const Bytes& fields)
{
	const size_t headerSize = 17;
	Bytes bytes(headerSize + fields.size() + 1, 0);
	memcpy(bytes.data(), "1BOF", 4);
	put32(bytes, 8, (uint32)bytes.size());
	put32(bytes, 12, what);
	bytes[16] = 1;
	// Comes after size, what and flag, which it sums up. The fields are outside the sum, so damage
	// to them gets past the checksum and must be caught later.
	put32(bytes, 4, r5_checksum(bytes, headerSize));
	std::copy(fields.begin(), fields.end(), bytes.begin() + headerSize);
	return bytes;
}


void
append32(Bytes& bytes, uint32 value)
{
	for (int i = 0; i < 4; i++)
		bytes.push_back((uint8)(value >> (8 * i)));
}


const size_t kR5N = 17;		// flags, type, count, size, name length, "n"
// Field "n" has 15 bytes of header and name and 8 of items, so "s" starts at 17 + 23 = 40. Fields
// flagged 0x09 carry no count word, so "m" follows 19 bytes later, at 59.
const size_t kR5S = kR5N + 1 + 4 + 4 + 4 + 1 + 1 + 8;
const size_t kR5M = kR5S + 1 + 4 + 4 + 1 + 1 + 8;

Bytes
r5_base()
{
	Bytes fields;
	fields.push_back(0x05);
	append32(fields, B_INT32_TYPE);
	append32(fields, 2);
	append32(fields, 8);
	fields.push_back(1);
	fields.push_back('n');
	append32(fields, 7);
	append32(fields, 8);

	fields.push_back(0x09);
	append32(fields, B_STRING_TYPE);
	append32(fields, 8);
	fields.push_back(1);
	fields.push_back('s');
	// The length includes the NUL, so it is 3; one more zero pads the 4 + 3 bytes to the 8 given
	// as the field size.
	append32(fields, 3);
	fields.insert(fields.end(), {'a', 'b', 0, 0});

	Bytes nested = r5_message(0, {});
	fields.push_back(0x09);
	append32(fields, B_MESSAGE_TYPE);
	// 4 bytes of length, 18 of empty message and 2 of padding make 24.
	append32(fields, 24);
	fields.push_back(1);
	fields.push_back('m');
	append32(fields, (uint32)nested.size());
	fields.insert(fields.end(), nested.begin(), nested.end());
	fields.resize(fields.size() + 2, 0);
	return r5_message('r5ms', fields);
}


// Dano: the platform's only document in that format. Offsets: first
// section at 16, the "paths" single item at 40 holding a nested message
// at 64, whose variable array of paths starts at 104.
Bytes
dano_base()
{
	std::ifstream file(std::string(TOLM_FIXTURES)
		+ "/App_NetSurf_Original.iom", std::ios::binary);
	Bytes bytes((std::istreambuf_iterator<char>(file)),
		std::istreambuf_iterator<char>());
	// Drops the four bytes in front of the message. When the file cannot be opened the vector
	// stays empty, and BasesAreSound fails on it.
	if (bytes.size() > 4)
		bytes.erase(bytes.begin(), bytes.begin() + 4);
	return bytes;
}


// One way to break a sound message. The base function is called anew for each case, so the damage
// edits a fresh buffer; expected is the exact status.
struct DamageCase {
	const char* fault;
	Bytes (*base)();
	std::function<void(Bytes&)> damage;
	status_t expected;
};

} // namespace


// A case in the tests below proves something only if its base reads without error before the
// damage.
TEST(MessageDamage, BasesAreSound)
{
	EXPECT_EQ(unflatten(native_base()), B_OK);
	EXPECT_EQ(unflatten(r5_base()), B_OK);
	EXPECT_EQ(unflatten(dano_base()), B_OK);

	BMessage message;
	Bytes bytes = r5_base();
	ASSERT_EQ(message.Unflatten((const char*)bytes.data(),
		(ssize_t)bytes.size()), B_OK);
	EXPECT_EQ(message.what, (uint32)'r5ms');
	int32 value;
	EXPECT_EQ(message.FindInt32("n", 1, &value), B_OK);
	EXPECT_EQ(value, 8);
	const char* text;
	EXPECT_EQ(message.FindString("s", &text), B_OK);
	EXPECT_STREQ(text, "ab");
	BMessage nested(5);
	EXPECT_EQ(message.FindMessage("m", &nested), B_OK);
	EXPECT_TRUE(nested.IsEmpty());
}


TEST(MessageDamage, EveryFaultGivesACleanError)
{
	// Builds a damage function that drops bytes from the end, stopping at an empty buffer instead
	// of wrapping below zero.
	auto truncate = [](size_t by) {
		return [by](Bytes& b) { b.resize(b.size() > by ? b.size() - by : 0); };
	};
	// Counts of 0x80000000 are negative as int32, and multiplied by a size of 4 or 8 they wrap to
	// 0 in 32 bits, so a check done on such a product would let them through. The native offsets
	// 8, 36, 40 and 44 lie in the header, and 48 + 4 * n is slot n of the hash table.
	const DamageCase cases[] = {
		// native header
		{"shorter than a magic", native_base, [](Bytes& b) { b.resize(3); },
			B_BAD_DATA},
		{"header cut short", native_base, [](Bytes& b) { b.resize(67); },
			B_BAD_DATA},
		{"last byte missing", native_base, truncate(1), B_BAD_DATA},
		{"unknown magic", native_base, [](Bytes& b) { b[0] = 'X'; },
			B_BAD_VALUE},
		{"big-endian magic", native_base,
			[](Bytes& b) { memcpy(b.data(), "1FMH", 4); }, B_BAD_VALUE},
		{"valid flag clear", native_base, [](Bytes& b) { put32(b, 8, 0); },
			B_BAD_VALUE},
		{"hash table size 0", native_base, [](Bytes& b) { put32(b, 44, 0); },
			B_BAD_DATA},
		{"hash table size 6", native_base, [](Bytes& b) { put32(b, 44, 6); },
			B_BAD_DATA},
		{"data size past the end", native_base,
			[](Bytes& b) { put32(b, 36, get32(b, 36) + 1); }, B_BAD_DATA},
		{"2^31 fields in a small buffer", native_base,
			[](Bytes& b) { put32(b, 40, 0x80000000u); }, B_BAD_DATA},
		// hash table and chains
		{"table slot equal to the field count", native_base,
			[](Bytes& b) { put32(b, 48 + 4 * 2, 3); }, B_BAD_VALUE},
		{"next equal to the field count", native_base,
			[](Bytes& b) { put32(b, field(0, kNext), 3); }, B_BAD_VALUE},
		{"next below -1", native_base,
			[](Bytes& b) { put32(b, field(0, kNext), (uint32)-2); },
			B_BAD_VALUE},
		{"chain loops on itself", native_base,
			[](Bytes& b) { put32(b, field(0, kNext), 0); }, B_BAD_DATA},
		// field headers and the data area
		{"name past the data area", native_base,
			[](Bytes& b) { put32(b, field(2, kOffset), get32(b, 36)); },
			B_BAD_VALUE},
		{"data past the data area", native_base,
			[](Bytes& b) {
				// The item of "shape" is last in the data area, so a single extra byte already
				// passes its end.
				put32(b, field(2, kSize), get32(b, field(2, kSize)) + 1);
			}, B_BAD_VALUE},
		{"name without its NUL", native_base,
			[](Bytes& b) { b[kData + 4] = 'x'; }, B_BAD_DATA},
		{"name length 0", native_base,
			[](Bytes& b) { put16(b, field(0, kNameLength), 0); }, B_BAD_DATA},
		{"field with no items", native_base,
			[](Bytes& b) { put32(b, field(1, kCount), 0); }, B_BAD_DATA},
		{"fixed size not a multiple of the count", native_base,
			[](Bytes& b) { put32(b, field(1, kCount), 3); }, B_BAD_DATA},
		{"2^31 fixed items in 16 bytes", native_base,
			[](Bytes& b) { put32(b, field(1, kCount), 0x80000000u); },
			B_BAD_DATA},
		{"fixed items of size 0", native_base,
			[](Bytes& b) { put32(b, field(1, kSize), 0); }, B_BAD_DATA},
		{"2^31 strings in 21 bytes", native_base,
			[](Bytes& b) { put32(b, field(0, kCount), 0x80000000u); },
			B_BAD_DATA},
		{"string longer than its field", native_base,
			[](Bytes& b) { put32(b, kData + 5, 1000); }, B_BAD_DATA},
		{"bytes left after the last item", native_base,
			[](Bytes& b) { put32(b, field(0, kCount), 1); }, B_BAD_DATA},
		{"variable field read as fixed", native_base,
			[](Bytes& b) { put16(b, field(0, kFlags), 3); }, B_BAD_DATA},
		// nested messages
		{"nested message claims more than its item", native_base,
			[](Bytes& b) {
				// Offset 36 of a header holds its data size. One more makes the nested message 102
				// bytes in an item of 101.
				size_t at = nested_start(b) + 36;
				put32(b, at, get32(b, at) + 1);
			}, B_BAD_DATA},
		{"nested message smaller than its item", native_base,
			[](Bytes& b) {
				size_t at = nested_start(b) + 36;
				put32(b, at, get32(b, at) - 1);
			}, B_BAD_DATA},
		{"nested message with a bad magic", native_base,
			[](Bytes& b) { b[nested_start(b)] = 'X'; }, B_BAD_VALUE},
		{"nested chain loops", native_base,
			[](Bytes& b) { put32(b, nested_start(b) + 68 + 20, 0); },
			B_BAD_DATA},
		// R5
		{"R5 cut short", r5_base, truncate(1), B_BAD_DATA},
		{"R5 header only", r5_base, [](Bytes& b) { b.resize(11); },
			B_BAD_DATA},
		{"R5 checksum wrong", r5_base, [](Bytes& b) { b[4] ^= 1; },
			B_BAD_DATA},
		{"R5 size past the buffer", r5_base,
			[](Bytes& b) { put32(b, 8, get32(b, 8) + 1); }, B_BAD_DATA},
		{"R5 valid flag clear", r5_base, [](Bytes& b) { b[16] = 0; },
			B_BAD_VALUE},
		{"R5 end byte missing", r5_base, [](Bytes& b) { b.back() = 1; },
			B_BAD_DATA},
		{"R5 field without its valid flag", r5_base,
			[](Bytes& b) { b[kR5N] = 0x04; }, B_BAD_DATA},
		{"R5 name used twice", r5_base, [](Bytes& b) { b[kR5S + 10] = 'n'; },
			B_BAD_DATA},
		{"R5 2^31 items in 8 bytes", r5_base,
			[](Bytes& b) { put32(b, kR5N + 5, 0x7fffffff); }, B_BAD_DATA},
		{"R5 negative count", r5_base,
			[](Bytes& b) { put32(b, kR5N + 5, 0xfffffffe); }, B_BAD_DATA},
		{"R5 field size past the message", r5_base,
			[](Bytes& b) { put32(b, kR5N + 9, 0x7fffffff); }, B_BAD_DATA},
		{"R5 string longer than its field", r5_base,
			[](Bytes& b) { put32(b, kR5S + 11, 100); }, B_BAD_DATA},
		{"R5 nested message lies about its size", r5_base,
			[](Bytes& b) { put32(b, kR5M + 11, 17); }, B_BAD_DATA},
		// Dano
		{"Dano cut short", dano_base, truncate(8), B_BAD_DATA},
		{"Dano size past the buffer", dano_base,
			[](Bytes& b) { put32(b, 4, get32(b, 4) + 8); }, B_BAD_DATA},
		{"Dano section of size 0", dano_base,
			[](Bytes& b) { put32(b, 20, 0); }, B_BAD_DATA},
		{"Dano section past the end", dano_base,
			[](Bytes& b) { put32(b, 20, 0xfffffff0u); }, B_BAD_DATA},
		{"Dano unknown section", dano_base,
			[](Bytes& b) { memcpy(b.data() + 16, "XXXX", 4); }, B_BAD_DATA},
		{"Dano item longer than its section", dano_base,
			[](Bytes& b) { put32(b, 52, get32(b, 52) + 1); }, B_BAD_DATA},
		{"Dano 2^31 items", dano_base,
			[](Bytes& b) { put32(b, 128, 0x80000000u); }, B_BAD_DATA},
		{"Dano item ends past its area", dano_base,
			[](Bytes& b) { put32(b, 136 + 7936, 7937); }, B_BAD_DATA},
		{"Dano items out of order", dano_base,
			[](Bytes& b) { put32(b, 136 + 7936 + 4, 8); }, B_BAD_DATA},
		{"Dano nested message lies about its size", dano_base,
			[](Bytes& b) { put32(b, 68, get32(b, 68) - 8); }, B_BAD_DATA},
	};

	for (const DamageCase& test : cases) {
		Bytes bytes = test.base();
		test.damage(bytes);
		EXPECT_EQ(unflatten(bytes), test.expected) << test.fault;
	}
}


// The platform's reader does not check the chains; its lookups walk them.
// A field no lookup for its name reaches does not exist: the message is
// read without it. Only a chain that loops stays damage.
TEST(MessageDamage, FieldsNoLookupReachesAreAbsent)
{
	// The three bools say whether a lookup for that field must still succeed after the damage.
	struct Case {
		const char*				fault;
		std::function<void(Bytes&)> damage;
		bool					name, point, shape;
	};
	const Case cases[] = {
		{"field in another name's bucket",
			[](Bytes& b) {
				// Moves "name" from its own bucket 2 to bucket 0, where a lookup for it does not
				// start.
				put32(b, 48 + 4 * 0, 0);
				put32(b, 48 + 4 * 2, (uint32)-1);
			}, false, true, true},
		{"field reached by no chain",
			[](Bytes& b) { put32(b, 48 + 4 * 1, (uint32)-1); },
			true, true, false},
		{"two chains share a field",
			[](Bytes& b) { put32(b, field(0, kNext), 1); }, true, true, true},
		{"NUL inside a name", [](Bytes& b) { b[kData + 1] = 0; },
			false, true, true},
		{"second field of a name on the same chain",
			[](Bytes& b) {
				// "shape" renamed "point", chained behind the first
				memcpy(b.data() + kData + get32(b, field(2, kOffset)),
					"point", 5);
				// Both fields now answer to "point" and the first one wins; slot 1 is cleared so
				// that field 2 hangs on this chain alone.
				put32(b, field(1, kNext), 2);
				put32(b, 48 + 4 * 1, (uint32)-1);
			}, true, true, false},
	};
	for (const Case& test : cases) {
		Bytes bytes = native_base();
		test.damage(bytes);
		std::vector<char> copy(bytes.begin(), bytes.end());
		BMessage message;
		ASSERT_EQ(message.Unflatten(copy.data(), (ssize_t)copy.size()), B_OK)
			<< test.fault;
		EXPECT_EQ(message.what, 'base') << test.fault;
		const char* string;
		EXPECT_EQ(message.FindString("name", 1, &string) == B_OK, test.name)
			<< test.fault;
		const void* data;
		ssize_t size;
		EXPECT_EQ(message.FindData("point", B_POINT_TYPE, 1, &data, &size)
			== B_OK, test.point) << test.fault;
		BMessage nested;
		EXPECT_EQ(message.FindMessage("shape", &nested) == B_OK, test.shape)
			<< test.fault;
		// The bools add up to the number of names expected: false, true, true gives 2. Dropped
		// fields must not be counted either.
		EXPECT_EQ(message.CountNames(B_ANY_TYPE),
			(int32)test.name + test.point + test.shape) << test.fault;

		// what is left flattens into a message that reads back the same
		BMessage copyBack;
		Bytes again = flatten(message);
		std::vector<char> flat(again.begin(), again.end());
		ASSERT_EQ(copyBack.Unflatten(flat.data(), (ssize_t)flat.size()),
			B_OK) << test.fault;
		EXPECT_EQ(flatten(copyBack), again) << test.fault;
	}
}


TEST(MessageDamage, NestingIsLimited)
{
	// 64 levels below the top are read; one more is refused, and so is a
	// much deeper chain, without exhausting the stack.
	BMessage message(0);
	Bytes at64, at65, at200;
	// Each turn wraps the message so far in a new parent, so after turn n there are n levels below
	// the top.
	for (int32 depth = 1; depth <= 200; depth++) {
		BMessage parent(depth);
		parent.AddMessage("child", &message);
		message = parent;
		if (depth == 64)
			at64 = flatten(message);
		else if (depth == 65)
			at65 = flatten(message);
	}
	at200 = flatten(message);
	EXPECT_EQ(unflatten(at64), B_OK);
	EXPECT_EQ(unflatten(at65), B_BAD_DATA);
	EXPECT_EQ(unflatten(at200), B_BAD_DATA);
}


TEST(MessageDamage, EveryTruncationFails)
{
	// No prefix of a message is a message: each one fails cleanly.
	const Bytes bases[] = {native_base(), r5_base()};
	for (const Bytes& base : bases) {
		// Stops one short of the full length, which is the sound message itself. Length 0 tests
		// the empty buffer.
		for (size_t length = 0; length < base.size(); length++) {
			Bytes prefix(base.begin(), base.begin() + length);
			EXPECT_NE(unflatten(prefix), B_OK) << length;
		}
	}
}
