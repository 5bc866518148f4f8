#ifndef ICON_PNG_H
#define ICON_PNG_H

// Reading and writing PNG files for tools and tests. Pixels in memory are
// B, G, R, A bytes with straight alpha (the B_RGBA32 order); files are RGBA.

#include <SupportDefs.h>

#include <vector>

namespace icon {

enum PngCompression {
	// The UP filter and run-length deflate: several times faster than
	// zlib's default, files within a few tens of percent of the smallest.
	PNG_COMPRESSION_FAST,
	// Every filter tried per row, deflate at level 9: the smallest files,
	// at many times the cost.
	PNG_COMPRESSION_BEST
};

// Writes to a temporary file beside path and renames it over path, so a
// failed write never leaves half a file behind; a symbolic link is written
// through. On a failed write errno holds the cause. (No fsync: the rename
// keeps readers from seeing a partial file; surviving a power cut is not
// a renderer's business.)
status_t WritePng(const char* path, const uint8* bgra, int32 width,
	int32 height, int32 bytesPerRow,
	PngCompression compression = PNG_COMPRESSION_FAST);

// Reads any PNG (palette, grey, 16-bit and interlaced ones included) into
// tightly packed rows of width * 4 bytes.
status_t ReadPng(const char* path, std::vector<uint8>* bgra, int32* width,
	int32* height);

} // namespace icon

#endif // ICON_PNG_H
