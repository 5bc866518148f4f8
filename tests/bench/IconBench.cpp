// Rendering icons through BIconUtils::GetVectorIcon, reading the data
// included, at 16, 64, 256 and 1024 px; and the same drawings written as
// SVG through librsvg (parsing included) for comparison. The drawings are
// made here, are the program's own ("next", the board) or the platform's
// documents and flat icons, whose SVG comes from the project's writer
// (close enough where SVG lacks a gradient kind, which does not matter for
// timing). After the runs a table gives ours / librsvg per drawing and
// size.

#include <Bitmap.h>
#include <IconUtils.h>

#include "../icon/RenderSupport.h"
#include "../icon/RsvgSupport.h"
#include "icon/FlatFormat.h"
#include "icon/MessageFormat.h"
#include "icon/SvgWriter.h"

#include "TimeReporter.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace icontest;

namespace {

const int kSizes[] = {16, 64, 256, 1024};

struct Drawing {
	std::string				name;
	std::vector<uint8>		data;	// document bytes for GetVectorIcon
	std::string				svg;	// empty: no SVG twin
};


// The icon as a document (the form the program's resources hold) and, as
// "name.flat", in the flat format, whose reading costs far less.
void
AddBoth(std::vector<Drawing>& drawings, const char* name, const Icon& icon,
	const std::string& svg)
{
	Drawing drawing;
	drawing.name = name;
	drawing.svg = svg;
	if (WriteMessageIcon(icon, &drawing.data) == B_OK)
		drawings.push_back(drawing);
	drawing.name += ".flat";
	drawing.data.clear();
	if (WriteFlatIcon(icon, &drawing.data) == B_OK)
		drawings.push_back(drawing);
}


// Six overlapping discs, each with a three-stop radial gradient.
void
AddRadialSix(std::vector<Drawing>& drawings)
{
	Icon icon;
	std::string body = "<defs>";
	std::string shapes;
	for (int i = 0; i < 6; i++) {
		float cx = 14.0f + (i % 3) * 18;
		float cy = 20.0f + (i / 3) * 24;
		float r = 16;
		uint8 red = (uint8)(40 * i);
		uint8 green = (uint8)(200 - 30 * i);
		Matrix matrix = Then(Scaling(0.3, 0.3), Translation(cx - 4, cy - 4));
		AddShape(icon, GradientStyle(GRADIENT_CIRCULAR, matrix,
			{{0, {255, 255, 255, 255}}, {0.6f, {red, green, 255, 230}},
				{1, {0, 0, 60, 255}}}), {Circle(cx, cy, r)});

		char text[1024];
		snprintf(text, sizeof(text),
			"<radialGradient id='g%d' gradientUnits='userSpaceOnUse' cx='0'"
			" cy='0' r='64' fx='0' fy='0'"
			" gradientTransform='matrix(0.3 0 0 0.3 %g %g)'>"
			"<stop offset='0' stop-color='#ffffff'/>"
			"<stop offset='0.6' stop-color='#%02x%02xff'"
			" stop-opacity='0.902'/>"
			"<stop offset='1' stop-color='#00003c'/></radialGradient>",
			i, cx - 4, cy - 4, red, green);
		body += text;
		float k = 0.5522847f * r;
		snprintf(text, sizeof(text),
			"<path fill='url(#g%d)' d='M%g %g C%g %g %g %g %g %g"
			" C%g %g %g %g %g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z'/>",
			i, cx, cy - r,
			cx + k, cy - r, cx + r, cy - k, cx + r, cy,
			cx + r, cy + k, cx + k, cy + r, cx, cy + r,
			cx - k, cy + r, cx - r, cy + k, cx - r, cy,
			cx - r, cy - k, cx - k, cy - r, cx, cy - r);
		shapes += text;
	}
	AddBoth(drawings, "radial6", icon,
		SvgDocument(body + "</defs>" + shapes));
}


void
AddStrokes(std::vector<Drawing>& drawings)
{
	Icon icon;
	AddShape(icon, Solid(32, 32, 32),
		{Polygon({{8, 10}, {30, 24}, {52, 10}}, false)},
		{Stroke(5, CAP_ROUND, JOIN_ROUND)});
	AddShape(icon, Solid(32, 80, 160),
		{Polygon({{8, 30}, {30, 44}, {52, 30}}, false)},
		{Stroke(4, CAP_SQUARE, JOIN_MITER, 4)});
	AddShape(icon, Solid(160, 32, 32), {Rectangle(12, 50, 52, 60)},
		{Stroke(3, CAP_BUTT, JOIN_BEVEL)});
	AddShape(icon, Solid(220, 30, 30, 200), {Circle(36, 34, 20)});
	AddBoth(drawings, "strokes", icon, SvgDocument(
		"<path d='M8 10 L30 24 L52 10' fill='none' stroke='#202020'"
		" stroke-width='5' stroke-linecap='round' stroke-linejoin='round'/>"
		"<path d='M8 30 L30 44 L52 30' fill='none' stroke='#2050a0'"
		" stroke-width='4' stroke-linecap='square' stroke-linejoin='miter'/>"
		"<path d='M12 50 L52 50 L52 60 L12 60 Z' fill='none'"
		" stroke='#a02020' stroke-width='3' stroke-linejoin='bevel'/>"
		"<path d='M36 14 C47.05 14 56 22.95 56 34 C56 45.05 47.05 54 36 54"
		" C24.95 54 16 45.05 16 34 C16 22.95 24.95 14 36 14 Z'"
		" fill='#dc1e1e' fill-opacity='0.784'/>"));
}


// A platform file as it is, with its drawing written as SVG. A file that
// is missing or does not read is left out, with a note.
void
AddFixture(std::vector<Drawing>& drawings, const char* name,
	const char* folder = TOLM_FIXTURES)
{
	Drawing drawing;
	drawing.name = name;
	std::string path = std::string(folder) + "/" + name;
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr) {
		fprintf(stderr, "%s: cannot open, left out\n", path.c_str());
		return;
	}
	char buffer[4096];
	size_t read;
	while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
		drawing.data.insert(drawing.data.end(), buffer, buffer + read);
	fclose(file);

	Icon icon;
	size_t length = strlen(name);
	bool flat = length > 5 && strcmp(name + length - 5, ".hvif") == 0;
	status_t status = flat
		? ReadFlatIcon(drawing.data.data(), drawing.data.size(), &icon)
		: ReadMessageIcon(drawing.data.data(), drawing.data.size(), &icon);
	if (status == B_OK)
		status = WriteSvg(icon, &drawing.svg);
	if (status != B_OK) {
		fprintf(stderr, "%s: does not read or write as SVG, left out\n",
			path.c_str());
		return;
	}
	drawings.push_back(drawing);
}


void
RenderOurs(benchmark::State& state, const Drawing* drawing, int size)
{
	BBitmap bitmap(BRect(0, 0, size - 1, size - 1), B_RGBA32);
	for (auto _ : state) {
		status_t status = BIconUtils::GetVectorIcon(drawing->data.data(),
			drawing->data.size(), &bitmap);
		if (status != B_OK) {
			state.SkipWithError("GetVectorIcon failed");
			break;
		}
		benchmark::DoNotOptimize(bitmap.Bits());
	}
}


void
RenderRsvg(benchmark::State& state, const Drawing* drawing, int size)
{
	std::vector<uint8_t> pixels;
	for (auto _ : state) {
		if (!RenderSvg(drawing->svg, size, &pixels)) {
			state.SkipWithError("librsvg failed");
			break;
		}
		benchmark::DoNotOptimize(pixels.data());
	}
}


// The ratio table after the runs.
class RatioReporter : public TimeReporter {
public:
	void PrintRatios(const std::vector<Drawing>& drawings)
	{
		int width = 8;
		for (const Drawing& drawing : drawings)
			width = std::max(width, (int)drawing.name.size() + 1);
		printf("\nours / librsvg (real time), goal <= 0.5\n%-*s", width,
			"drawing");
		for (int size : kSizes)
			printf("%10d", size);
		printf("\n");
		for (const Drawing& drawing : drawings) {
			if (drawing.svg.empty())
				continue;
			printf("%-*s", width, drawing.name.c_str());
			for (int size : kSizes) {
				std::string suffix = drawing.name + "/" + std::to_string(size);
				double ours = Time("ours/" + suffix);
				double theirs = Time("rsvg/" + suffix);
				if (ours <= 0 || theirs <= 0)
					printf("%10s", "-");
				else
					printf("%10.3f", ours / theirs);
			}
			printf("\n");
		}
	}

};

} // namespace


int
main(int argc, char** argv)
{
	std::vector<Drawing> drawings;
	AddRadialSix(drawings);
	AddStrokes(drawings);
	AddFixture(drawings, "App_Heidi.iom");
	AddFixture(drawings, "File_Diagram.iom");
	AddFixture(drawings, "HaikuDepot_Native.iom");
	AddFixture(drawings, "src_apps_webpositive_WebPositive-rdef_788.hvif");
	AddFixture(drawings, "src_kits_tracker_TrackerIcons-rdef_27189.hvif");
	// Flat drawings of pixel-aligned rectangles.
	AddFixture(drawings, "Deskbar_Window_Hidden.iom");
	AddFixture(drawings, "TO-Tonga.iom");
	// The program's own.
	AddFixture(drawings, "next.iom", TOLM_ICONS);
	AddFixture(drawings, "board.iom", TOLM_ICONS);

	for (const Drawing& drawing : drawings) {
		for (int size : kSizes) {
			std::string suffix = drawing.name + "/" + std::to_string(size);
			benchmark::RegisterBenchmark(("ours/" + suffix).c_str(), RenderOurs,
				&drawing, size)->Unit(benchmark::kMicrosecond);
			if (!drawing.svg.empty()) {
				benchmark::RegisterBenchmark(("rsvg/" + suffix).c_str(),
					RenderRsvg, &drawing, size)->Unit(benchmark::kMicrosecond);
			}
		}
	}

	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	reporter.PrintRatios(drawings);
	benchmark::Shutdown();
	return 0;
}
