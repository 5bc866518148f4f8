#ifndef RC_FLAT_MESSAGE_H
#define RC_FLAT_MESSAGE_H

#include <Message.h>
#include <SupportDefs.h>

#include <string>
#include <vector>


typedef std::vector<uint8> Bytes;


// The platform's native flattened message ("HMF1") in the form its
// resource compiler writes: every field with variable-size items, fields in
// the order their names first appear. BMessage does the format; this only
// adds rc's rules on top.
class FlatMessageWriter {
public:
								FlatMessageWriter(uint32 what);

			// B_BAD_TYPE if the field holds another type, B_BAD_VALUE
			// if the name does not fit the field table.
			status_t			AddItem(const std::string& name,
									type_code type, const Bytes& item);

			Bytes				Flatten() const;

private:
			BMessage			fMessage;
};


// The same form read back, for the decompiler. Read() takes what BMessage
// reads; a form the writer would not give back the same way (another
// format, fixed-size fields) is caught when the decompiler compiles its
// script again, and then shown as raw data.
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

#endif // RC_FLAT_MESSAGE_H
