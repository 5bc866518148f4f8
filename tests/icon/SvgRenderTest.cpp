// The independent check of compiled drawings: our renderer on the compiled
// icon against librsvg on the SVG itself, and librsvg on the SVG writer's
// output against our renderer on the original icon.
//
// Tolerance for gradients: over pixels that both renderers cover fully, no
// channel may differ by more than kMaxDifference and the mean difference
// must stay under kMeanDifference. That allows for the 256-entry colour ramp,
// rounding, and our colours' way through the platform's 8-bit linear-light
// tables and back, which posterises dark tones (sRGB 0 ... 40 come back up
// to 14 levels off); a gradient mapped wrongly (shifted, turned, scaled)
// fails by far more. Partly covered edge pixels are left out: the
// renderers anti-alias differently.
//
// Whole icons have edges inside opaque areas too (a stroke over a fill),
// which we blend in linear light and cairo in sRGB, so there at most
// kEdgeShare of the pixels may differ by more than kEdgeDifference, and the
// mean over all channels must stay under kIconMeanDifference.

#include "icon/FlatFormat.h"
#include "icon/MessageFormat.h"
#include "icon/Renderer.h"
#include "icon/SvgCompiler.h"
#include "icon/SvgWriter.h"

#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace icon;

namespace {

const int kMaxDifference = 16;
const double kMeanDifference = 2;
const int kEdgeDifference = 32;
const double kEdgeShare = 0.05;
const double kIconMeanDifference = 3;


// Straight-alpha B, G, R, A rows of size * 4 bytes.
std::vector<uint8>
RenderWithLibrsvg(const std::string& svg, int size)
{
	std::vector<uint8> pixels;
	GError* error = nullptr;
	RsvgHandle* handle = rsvg_handle_new_from_data((const guint8*)svg.data(),
		svg.size(), &error);
	if (handle == nullptr) {
		ADD_FAILURE() << "librsvg: " << (error ? error->message : "?");
		if (error != nullptr)
			g_error_free(error);
		return pixels;
	}
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
		size, size);
	cairo_t* cairo = cairo_create(surface);
	RsvgRectangle viewport = {0, 0, (double)size, (double)size};
	if (!rsvg_handle_render_document(handle, cairo, &viewport, &error)) {
		ADD_FAILURE() << "librsvg: " << (error ? error->message : "?");
		if (error != nullptr)
			g_error_free(error);
	}
	cairo_surface_flush(surface);
	const uint8* data = cairo_image_surface_get_data(surface);
	int stride = cairo_image_surface_get_stride(surface);
	pixels.resize((size_t)size * size * 4);
	for (int y = 0; y < size; y++) {
		for (int x = 0; x < size; x++) {
			// native-endian premultiplied ARGB: B, G, R, A bytes here
			const uint8* p = data + y * stride + x * 4;
			uint8* q = &pixels[((size_t)y * size + x) * 4];
			uint8 alpha = p[3];
			for (int c = 0; c < 3; c++) {
				q[c] = alpha == 0 ? 0
					: (uint8)std::min(255, (p[c] * 255 + alpha / 2) / alpha);
			}
			q[3] = alpha;
		}
	}
	cairo_destroy(cairo);
	cairo_surface_destroy(surface);
	g_object_unref(handle);
	return pixels;
}


std::vector<uint8>
RenderWithEngine(const Icon& icon, int size)
{
	std::vector<uint8> pixels((size_t)size * size * 4, 0);
	EXPECT_EQ(RenderIcon(icon, pixels.data(), size, size, size * 4), B_OK);
	return pixels;
}


void
ExpectSimilar(const std::vector<uint8>& ours, const std::vector<uint8>& theirs,
	int size)
{
	ASSERT_EQ(ours.size(), theirs.size());
	int worst = 0;
	double sum = 0;
	size_t compared = 0;
	int worstX = 0, worstY = 0;
	for (int y = 0; y < size; y++) {
		for (int x = 0; x < size; x++) {
			const uint8* a = &ours[((size_t)y * size + x) * 4];
			const uint8* b = &theirs[((size_t)y * size + x) * 4];
			// coverage must agree everywhere but at edges
			if ((a[3] == 0) != (b[3] == 0) && (a[3] == 255 || b[3] == 255)) {
				ADD_FAILURE() << "coverage differs at " << x << "," << y;
				return;
			}
			if (a[3] != 255 || b[3] != 255)
				continue;
			for (int c = 0; c < 3; c++) {
				int difference = std::abs(a[c] - b[c]);
				sum += difference;
				if (difference > worst) {
					worst = difference;
					worstX = x;
					worstY = y;
				}
			}
			compared++;
		}
	}
	ASSERT_GT(compared, (size_t)size * size / 4);
	double mean = sum / (compared * 3);
	EXPECT_LE(worst, kMaxDifference) << "at " << worstX << "," << worstY;
	EXPECT_LE(mean, kMeanDifference);
}


void
ExpectSimilarIcons(const std::vector<uint8>& ours,
	const std::vector<uint8>& theirs, int size)
{
	ASSERT_EQ(ours.size(), theirs.size());
	size_t different = 0;
	double sum = 0;
	for (size_t i = 0; i < ours.size(); i += 4) {
		int worst = 0;
		for (int c = 0; c < 4; c++) {
			// compare premultiplied: colour under zero alpha is no colour
			int a = ours[i + c] * (c < 3 ? ours[i + 3] : 255) / 255;
			int b = theirs[i + c] * (c < 3 ? theirs[i + 3] : 255) / 255;
			worst = std::max(worst, std::abs(a - b));
			sum += std::abs(a - b);
		}
		if (worst > kEdgeDifference)
			different++;
	}
	EXPECT_LE(different, kEdgeShare * size * size);
	EXPECT_LE(sum / ours.size(), kIconMeanDifference);
}


struct Drawing {
	const char*	name;
	const char*	svg;
};

const Drawing kGradientDrawings[] = {
	{"oblique linear in user space",
		"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\">"
		"<linearGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" x1=\"8\" "
		"y1=\"16\" x2=\"56\" y2=\"40\"><stop offset=\"0.1\" stop-color=\"#ff0000\"/>"
		"<stop offset=\"0.5\" stop-color=\"#20c040\"/>"
		"<stop offset=\"0.9\" stop-color=\"#0000ff\"/></linearGradient>"
		"<rect width=\"64\" height=\"64\" fill=\"url(#g)\"/></svg>"},
	{"linear on a bounding box, turned",
		"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\">"
		"<linearGradient id=\"g\" gradientTransform=\"rotate(30 0.5 0.5)\">"
		"<stop offset=\"0\" stop-color=\"#ffff00\"/>"
		"<stop offset=\"1\" stop-color=\"#8000ff\"/></linearGradient>"
		"<rect x=\"2\" y=\"12\" width=\"60\" height=\"40\" fill=\"url(#g)\"/></svg>"},
	{"radial in a transformed group",
		"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">"
		"<radialGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" cx=\"10\" "
		"cy=\"12\" r=\"14\"><stop offset=\"0\" stop-color=\"#ebffd9\"/>"
		"<stop offset=\"0.6\" stop-color=\"#79cd19\"/>"
		"<stop offset=\"1\" stop-color=\"#3f5e00\"/></radialGradient>"
		"<g transform=\"translate(2 1) rotate(20 16 16)\">"
		"<rect x=\"-8\" y=\"-8\" width=\"48\" height=\"48\" fill=\"url(#g)\"/>"
		"</g></svg>"},
	{"radial on a bounding box: an ellipse",
		"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\">"
		"<radialGradient id=\"g\" cx=\"0.4\" cy=\"0.5\" r=\"0.5\">"
		"<stop offset=\"0\" stop-color=\"#ffffff\"/>"
		"<stop offset=\"1\" stop-color=\"#ef8729\"/></radialGradient>"
		"<rect x=\"0\" y=\"8\" width=\"64\" height=\"48\" fill=\"url(#g)\"/></svg>"},
};

} // namespace


TEST(SvgRender, CompiledGradientsMatchLibrsvg)
{
	for (const Drawing& drawing : kGradientDrawings) {
		SCOPED_TRACE(drawing.name);
		std::string svg = drawing.svg;
		Icon icon;
		SvgError error;
		ASSERT_EQ(CompileSvg(svg.data(), svg.size(), &icon, &error), B_OK)
			<< error.message;
		for (int size : {64, 256}) {
			SCOPED_TRACE(size);
			ExpectSimilar(RenderWithEngine(icon, size),
				RenderWithLibrsvg(svg, size), size);
		}
	}
}


TEST(SvgRender, WrittenSvgOfAFixtureMatchesTheEngine)
{
	// documents whose every part SVG can say: solid colours, linear and
	// circular gradients (smooth ones sampled into stops), strokes
	for (const char* name : {"App_Haiku3d.iom", "Overlay_Be_2.iom",
			"Overlay_opendocument.iom"}) {
		SCOPED_TRACE(name);
		std::ifstream file(std::string(TOLM_FIXTURES) + "/" + name,
			std::ios::binary);
		std::vector<uint8> data((std::istreambuf_iterator<char>(file)),
			std::istreambuf_iterator<char>());
		ASSERT_FALSE(data.empty());
		Icon icon;
		ASSERT_EQ(ReadMessageIcon(data.data(), data.size(), &icon), B_OK);
		std::string svg;
		std::vector<std::string> warnings;
		ASSERT_EQ(WriteSvg(icon, &svg, &warnings), B_OK);
		// only that some shapes have a size range, which 64 px is inside
		for (const std::string& warning : warnings)
			EXPECT_NE(warning.find("not at every size"), std::string::npos)
				<< warning;
		// at 64 pixels, the scale the writer picks shapes for
		ExpectSimilarIcons(RenderWithEngine(icon, 64),
			RenderWithLibrsvg(svg, 64), 64);
	}
}
