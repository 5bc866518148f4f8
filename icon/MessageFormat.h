#ifndef ICON_MESSAGE_FORMAT_H
#define ICON_MESSAGE_FORMAT_H

// The icon editor's own document: "IMSG" followed by a flattened message
// holding the paths, styles and shapes containers.

#include <SupportDefs.h>

#include <vector>

namespace icon {

struct Icon;

// Reads a document in the native or the R5 message format. Data without the
// leading "IMSG" is accepted too, as the oldest documents have none.
// Reference-image shapes, shapes without a valid style and unknown
// transformers are skipped; out-of-range path references are dropped.
status_t	ReadMessageIcon(const uint8* data, size_t size, Icon* icon);

// Writes the bytes the icon editor writes for the same icon: "IMSG" and a
// native message, with the fields in the editor's order.
status_t	WriteMessageIcon(const Icon& icon, std::vector<uint8>* out);

} // namespace icon

#endif // ICON_MESSAGE_FORMAT_H
