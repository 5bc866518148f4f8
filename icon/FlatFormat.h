#ifndef ICON_FLAT_FORMAT_H
#define ICON_FLAT_FORMAT_H

// The flat vector icon ("ncif"): the compact form kept in resources and
// file attributes.

#include <SupportDefs.h>

#include <vector>

namespace icon {

struct Icon;

// The reader gives up on larger streams, as the platform's does.
static const size_t kMaxFlatIconSize = 256 * 1024;

// Reads a flat icon. Unknown style, shape and transformer kinds are skipped
// by their length, bytes after the last shape are ignored. Affine
// transformers written with 24-bit floats and strokes with the early
// encoder's 4-byte bodies are recognised when the usual reading does not
// end exactly at the end of the data.
status_t	ReadFlatIcon(const uint8* data, size_t size, Icon* icon);

// Writes a flat icon by the platform exporter's rules, so a document
// exports to the bytes the platform ships. Affine transformers, which the
// platform's reader cannot read back, are folded away (see the source);
// an icon over the format's limits gives B_BAD_VALUE, one with an affine
// step that cannot be folded B_NOT_ALLOWED.
status_t	WriteFlatIcon(const Icon& icon, std::vector<uint8>* out);

} // namespace icon

#endif // ICON_FLAT_FORMAT_H
