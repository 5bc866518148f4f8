// Unflatten must turn any bytes into a message or a clean error. What it
// accepts must flatten, read back, walk and take a new field without
// trouble.

#include <Message.h>

#include <string.h>

#include <vector>


static void
walk(const BMessage& message, int32 depth)
{
	char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count)
			== B_OK; i++) {
		for (int32 j = 0; j < count; j++) {
			const void* data;
			ssize_t size;
			message.FindData(name, type, j, &data, &size);
			if (type == B_MESSAGE_TYPE && depth < 4) {
				BMessage child;
				if (message.FindMessage(name, j, &child) == B_OK)
					walk(child, depth + 1);
			}
		}
	}
}


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// Icon documents make good seeds; their "IMSG" prefix is not ours.
	if (size >= 4 && memcmp(data, "IMSG", 4) == 0) {
		data += 4;
		size -= 4;
	}

	// A copy of exactly the input, so reading past it is caught.
	std::vector<char> input(data, data + size);
	BMessage message;
	if (message.Unflatten(input.data(), (ssize_t)input.size()) != B_OK) {
		if (!message.IsEmpty())
			__builtin_trap();
		return 0;
	}

	walk(message, 0);
	std::vector<char> flat((size_t)message.FlattenedSize());
	if (message.Flatten(flat.data(), (ssize_t)flat.size()) != B_OK)
		__builtin_trap();
	BMessage again;
	if (again.Unflatten(flat.data(), (ssize_t)flat.size()) != B_OK
		|| !again.HasSameData(message))
		__builtin_trap();

	// A field added to what was read joins the chains as read: the result
	// must read back and find every field.
	const char* const kAdded = "\x01 added after reading";
	int32 value;
	if (message.FindInt32(kAdded, &value) != B_NAME_NOT_FOUND)
		return 0;
	if (message.AddInt32(kAdded, 7) != B_OK)
		__builtin_trap();
	flat.resize((size_t)message.FlattenedSize());
	if (message.Flatten(flat.data(), (ssize_t)flat.size()) != B_OK
		|| again.Unflatten(flat.data(), (ssize_t)flat.size()) != B_OK
		|| again.FindInt32(kAdded, &value) != B_OK || value != 7
		|| !again.HasSameData(message))
		__builtin_trap();
	return 0;
}
