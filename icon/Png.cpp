#include "icon/Png.h"

#include "support/AtomicFile.h"

#include <png.h>
#include <zlib.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>

namespace icon {

namespace {

// libpng reports errors by longjmp; everything that must be released is
// owned outside the setjmp scope.
struct FileCloser {
	FILE*	file = nullptr;
	~FileCloser() { if (file != nullptr) fclose(file); }
};

// libpng would print its complaints; the status says enough to callers.
void
PngError(png_structp png, png_const_charp)
{
	png_longjmp(png, 1);
}


void
PngWarning(png_structp, png_const_charp)
{
}


void
AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
	std::vector<uint8>* out = (std::vector<uint8>*)png_get_io_ptr(png);
	try {
		out->insert(out->end(), data, data + length);
	} catch (const std::bad_alloc&) {
		png_error(png, "out of memory");
	}
}

} // namespace


status_t
WritePng(const char* path, const uint8* bgra, int32 width, int32 height,
	int32 bytesPerRow, PngCompression compression)
{
	if (path == nullptr || bgra == nullptr || width <= 0 || height <= 0
		|| bytesPerRow < width * 4)
		return B_BAD_VALUE;

	// Made in memory, then written whole (see AtomicFile).
	std::vector<uint8> encoded;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr,
		PngError, PngWarning);
	png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
	if (info == nullptr) {
		png_destroy_write_struct(&png, nullptr);
		errno = ENOMEM;
		return B_NO_MEMORY;
	}

	// encoding in memory fails only for want of it
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		errno = ENOMEM;
		return B_NO_MEMORY;
	}
	png_set_write_fn(png, &encoded, AppendBytes, nullptr);
	if (compression == PNG_COMPRESSION_BEST) {
		png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
		png_set_compression_level(png, Z_BEST_COMPRESSION);
	} else {
		// Icons are mostly flat colour and smooth ramps: the row above
		// predicts them well, and runs of equal bytes are most of what
		// deflate would find anyway.
		png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
		png_set_compression_strategy(png, Z_RLE);
		png_set_compression_level(png, 1);
	}
	png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
		PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	png_set_bgr(png);
	for (int32 y = 0; y < height; y++)
		png_write_row(png, bgra + (size_t)y * bytesPerRow);
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);

	int error = BPrivate::write_file_atomically(path, encoded.data(),
		encoded.size(), false);
	if (error != 0) {
		errno = error;
		return B_ERROR;
	}
	return B_OK;
}


status_t
ReadPng(const char* path, std::vector<uint8>* bgra, int32* width,
	int32* height)
{
	if (path == nullptr || bgra == nullptr || width == nullptr
		|| height == nullptr)
		return B_BAD_VALUE;

	FileCloser in;
	in.file = fopen(path, "rb");
	if (in.file == nullptr)
		return B_ERROR;

	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr,
		PngError, PngWarning);
	png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
	if (info == nullptr) {
		png_destroy_read_struct(&png, nullptr, nullptr);
		return B_NO_MEMORY;
	}

	std::vector<uint8> pixels;
	std::vector<png_bytep> rows;
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_read_struct(&png, &info, nullptr);
		return B_ERROR;
	}
	png_init_io(png, in.file);
	// No test image is this large; a lying header must not allocate more.
	png_set_user_limits(png, 1 << 15, 1 << 15);
	png_read_info(png, info);

	png_set_expand(png);
	png_set_strip_16(png);
	png_set_gray_to_rgb(png);
	png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
	png_set_bgr(png);
	png_set_interlace_handling(png);
	png_read_update_info(png, info);

	png_uint_32 w = png_get_image_width(png, info);
	png_uint_32 h = png_get_image_height(png, info);
	if (png_get_rowbytes(png, info) != (size_t)w * 4) {
		png_destroy_read_struct(&png, &info, nullptr);
		return B_ERROR;
	}
	pixels.resize((size_t)w * h * 4);
	rows.resize(h);
	for (png_uint_32 y = 0; y < h; y++)
		rows[y] = pixels.data() + (size_t)y * w * 4;
	png_read_image(png, rows.data());
	png_read_end(png, nullptr);
	png_destroy_read_struct(&png, &info, nullptr);

	bgra->swap(pixels);
	*width = (int32)w;
	*height = (int32)h;
	return B_OK;
}

} // namespace icon
