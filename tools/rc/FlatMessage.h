#ifndef RC_FLAT_MESSAGE_H
#define RC_FLAT_MESSAGE_H

#include <SupportDefs.h>

#include <string>
#include <unordered_map>
#include <vector>


typedef std::vector<uint8> Bytes;


// The platform's native flattened message ("HMF1"), little-endian, in the
// form its resource compiler writes: five hash buckets, every field with
// variable-size items, fields in the order their names first appear.
// Built here rather than through BMessage so that a message of n distinct
// fields costs O(n): names are found through a hash map, and the buckets
// are chained once, when flattening.
class FlatMessageWriter {
public:
								FlatMessageWriter(uint32 what);

			// B_BAD_TYPE if the field holds another type, B_BAD_VALUE
			// if the name does not fit the field table.
			status_t			AddItem(const std::string& name,
									type_code type, const Bytes& item);

			Bytes				Flatten() const;

private:
			struct Field {
				std::string		name;
				type_code		type;
				uint32			count;
				Bytes			data;	// each item: uint32 size, bytes
			};

			uint32				fWhat;
			std::vector<Field>	fFields;
			std::unordered_map<std::string, size_t> fIndex;
};


// The same form read back, for the decompiler. Read() accepts only what the
// writer could have made from the fields it finds; anything else (another
// format, fixed-size fields, a damaged table) is left to be shown as raw
// data.
struct FlatMessage {
	struct Field {
		std::string			name;
		type_code			type;
		std::vector<Bytes>	items;
	};

	uint32					what = 0;
	std::vector<Field>		fields;

			bool				Read(const uint8* data, size_t size);
};


// The bucket of a name in the five-slot table.
uint32 message_name_hash(const char* name, size_t length);

#endif // RC_FLAT_MESSAGE_H
