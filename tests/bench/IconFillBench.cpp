// Large renders through BIconUtils::GetVectorIcon (reading and clearing
// included) against a warm memset of the same bitmap, at 1024 and 4096 px:
// the program's "next" and every platform document and flat icon. After
// the runs a table gives render / memset per icon and size; a ratio near 1
// means drawing costs about what touching the memory once does.

#include <Bitmap.h>
#include <IconUtils.h>

#include "icon/FlatFormat.h"
#include "icon/MessageFormat.h"
#include "icon/Renderer.h"

#include "TimeReporter.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Compares the time to render each icon with the time to memset a bitmap of the same size. main
// collects the drawings, registers one memset run per size and one render run per drawing and
// size, and lets the reporter divide the times afterwards. The run names are the only link between
// the two halves: PrintRatios rebuilds them to look up its times, so a change to a name must be
// made in both places.
const int kSizes[] = {1024, 4096};

struct Drawing {
	std::string			name;
	std::vector<uint8>	data;
	// Selects both the render function and the prefix of the run name, so two drawings may share a
	// name if they differ here.
	bool				oneThread = false;
};


// Appends to data in chunks of up to 4096 bytes. An empty file counts as a failure, just like one
// that cannot be opened.
bool
ReadFile(const std::string& path, std::vector<uint8>* data)
{
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr)
		return false;
	char buffer[4096];
	size_t read;
	while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
		data->insert(data->end(), buffer, buffer + read);
	fclose(file);
	return !data->empty();
}


bool
EndsWith(const std::string& text, const char* suffix)
{
	size_t length = strlen(suffix);
	// The text must be longer than the suffix, which also keeps the subtraction from wrapping:
	// "next.iom" compares from position 4, while a file called just ".iom" is refused.
	return text.size() > length
		&& text.compare(text.size() - length, length, suffix) == 0;
}


void
AddFile(std::vector<Drawing>& drawings, const std::string& folder,
	const std::string& name, const std::string& label)
{
	Drawing drawing;
	drawing.name = label;
	if (!ReadFile(folder + "/" + name, &drawing.data)) {
		fprintf(stderr, "%s/%s: cannot read, left out\n", folder.c_str(),
			name.c_str());
		return;
	}
	drawings.push_back(drawing);
}


void
AddFixtures(std::vector<Drawing>& drawings)
{
	DIR* folder = opendir(TOLM_FIXTURES);
	if (folder == nullptr) {
		fprintf(stderr, "%s: no fixtures\n", TOLM_FIXTURES);
		return;
	}
	std::vector<std::string> names;
	while (dirent* entry = readdir(folder)) {
		std::string name = entry->d_name;
		if (EndsWith(name, ".iom") || EndsWith(name, ".hvif"))
			names.push_back(name);
	}
	closedir(folder);
	// readdir gives no particular order, so sorting keeps the runs and the table rows in the same
	// order everywhere.
	std::sort(names.begin(), names.end());
	for (const std::string& name : names)
		AddFile(drawings, TOLM_FIXTURES, name, name);
}


void
RenderIcon(benchmark::State& state, const Drawing* drawing, int size)
{
	// BRect edges are inclusive, so a size of 1024 needs a right and bottom of 1023.
	BBitmap bitmap(BRect(0, 0, size - 1, size - 1), B_RGBA32);
	for (auto _ : state) {
		status_t status = BIconUtils::GetVectorIcon(drawing->data.data(),
			drawing->data.size(), &bitmap);
		if (status != B_OK) {
			state.SkipWithError("GetVectorIcon failed");
			break;
		}
		benchmark::DoNotOptimize(bitmap.Bits());
		benchmark::ClobberMemory();
	}
}


// The icon read beforehand, drawn by a renderer that clears first (as
// GetVectorIcon has it do) on the calling thread only.
void
RenderOneThread(benchmark::State& state, const Drawing* drawing, int size)
{
	icon::Icon model;
	const std::vector<uint8>& data = drawing->data;
	// The flat reader goes first and the message reader runs only if it fails. Assigning a new
	// Icon within the argument discards whatever the failed attempt left in model.
	if (icon::ReadFlatIcon(data.data(), data.size(), &model) != B_OK
		&& icon::ReadMessageIcon(data.data(), data.size(),
			&(model = icon::Icon())) != B_OK) {
		state.SkipWithError("unreadable");
		return;
	}
	BBitmap bitmap(BRect(0, 0, size - 1, size - 1), B_RGBA32);
	for (auto _ : state) {
		icon::Renderer renderer((uint8*)bitmap.Bits(), size, size,
			bitmap.BytesPerRow());
		renderer.SetThreads(1);
		renderer.SetClearFirst(true);
		if (renderer.Render(model) != B_OK) {
			state.SkipWithError("render failed");
			break;
		}
		benchmark::DoNotOptimize(bitmap.Bits());
		benchmark::ClobberMemory();
	}
}


void
Memset(benchmark::State& state, int size)
{
	BBitmap bitmap(BRect(0, 0, size - 1, size - 1), B_RGBA32);
	int value = 0;
	for (auto _ : state) {
		// The fill byte changes each round and wraps from 255 to 0.
		memset(bitmap.Bits(), value++ & 0xff, bitmap.BitsLength());
		benchmark::DoNotOptimize(bitmap.Bits());
		benchmark::ClobberMemory();
	}
}


// The ratio table after the runs.
class RatioReporter : public TimeReporter {
public:
	void PrintRatios(const std::vector<Drawing>& drawings)
	{
		int width = 8;
		for (const Drawing& drawing : drawings)
			width = std::max(width, (int)drawing.name.size() + 13);
		printf("\nrender / memset of the same bitmap (real time)\n%-*s", width,
			"icon");
		for (int size : kSizes)
			printf("%10d", size);
		printf("\n");
		for (const Drawing& drawing : drawings) {
			bool any = false;
			std::string row;
			for (int size : kSizes) {
				// Must match the names registered in main, such as "render/next/1024" and
				// "memset/1024". If either time is not positive the cell shows a dash, which also
				// avoids a division by zero.
				double ours = Time((drawing.oneThread ? "one-thread/"
					: "render/") + drawing.name + "/" + std::to_string(size));
				double memset = Time("memset/" + std::to_string(size));
				char cell[32];
				if (ours <= 0 || memset <= 0)
					snprintf(cell, sizeof(cell), "%10s", "-");
				else {
					snprintf(cell, sizeof(cell), "%10.2f", ours / memset);
					any = true;
				}
				row += cell;
			}
			// A drawing without a single usable ratio gets no row, for example when a filter left
			// its runs out.
			if (any) {
				std::string name = drawing.name
					+ (drawing.oneThread ? ", one thread" : "");
				printf("%-*s%s\n", width, name.c_str(), row.c_str());
			}
		}
	}

};

} // namespace


int
main(int argc, char** argv)
{
	std::vector<Drawing> drawings;
	AddFile(drawings, TOLM_ICONS, "next.iom", "next");
	AddFixtures(drawings);
	// What the bands add, on the program's icon and the slowest fixture.
	size_t count = drawings.size();
	// count is taken before the loop, so the copies appended here are not visited and copied
	// again.
	for (size_t i = 0; i < count; i++) {
		if (drawings[i].name == "next"
			|| drawings[i].name.find("WebPositive") != std::string::npos) {
			// The copy is taken before push_back, which may move the vector's elements and leave a
			// reference to one dangling.
			Drawing copy = drawings[i];
			copy.oneThread = true;
			drawings.push_back(copy);
		}
	}

	for (int size : kSizes) {
		benchmark::RegisterBenchmark(("memset/" + std::to_string(size)).c_str(),
			Memset, size)->Unit(benchmark::kMicrosecond);
	}
	// Each run keeps a pointer to its element, so drawings must not grow or be reordered from here
	// until the runs are over.
	for (const Drawing& drawing : drawings) {
		for (int size : kSizes) {
			std::string name = (drawing.oneThread ? "one-thread/" : "render/")
				+ drawing.name + "/" + std::to_string(size);
			benchmark::RegisterBenchmark(name.c_str(),
				drawing.oneThread ? RenderOneThread : RenderIcon, &drawing,
				size)->Unit(benchmark::kMicrosecond);
		}
	}

	benchmark::Initialize(&argc, argv);
	// Initialize removes the flags it knows from argv; whatever remains is reported and ends the
	// program.
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	reporter.PrintRatios(drawings);
	benchmark::Shutdown();
	return 0;
}
