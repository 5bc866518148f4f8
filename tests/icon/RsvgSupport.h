#ifndef TESTS_ICON_RSVG_SUPPORT_H
#define TESTS_ICON_RSVG_SUPPORT_H

// Renders an SVG document with librsvg into premultiplied B, G, R, A bytes
// (cairo's ARGB32 on a little-endian machine), width x width pixels.

#include <librsvg/rsvg.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

namespace icontest {

inline bool
RenderSvg(const std::string& svg, int width, std::vector<uint8_t>* pixels)
{
	GError* error = nullptr;
	RsvgHandle* handle = rsvg_handle_new_from_data(
		(const guint8*)svg.data(), svg.size(), &error);
	if (handle == nullptr) {
		g_clear_error(&error);
		return false;
	}
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
		width, width);
	cairo_t* cairo = cairo_create(surface);
	RsvgRectangle viewport = {0, 0, (double)width, (double)width};
	bool ok = rsvg_handle_render_document(handle, cairo, &viewport, &error);
	g_clear_error(&error);
	cairo_destroy(cairo);
	cairo_surface_flush(surface);

	pixels->resize((size_t)width * width * 4);
	const uint8_t* data = cairo_image_surface_get_data(surface);
	int stride = cairo_image_surface_get_stride(surface);
	for (int y = 0; y < width; y++)
		memcpy(pixels->data() + (size_t)y * width * 4, data + y * stride,
			(size_t)width * 4);
	cairo_surface_destroy(surface);
	g_object_unref(handle);
	return ok;
}


// An SVG whose user space is the icon's 64-unit canvas.
inline std::string
SvgDocument(const std::string& body)
{
	return "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'"
		" viewBox='0 0 64 64'>" + body + "</svg>";
}

} // namespace icontest

#endif // TESTS_ICON_RSVG_SUPPORT_H
