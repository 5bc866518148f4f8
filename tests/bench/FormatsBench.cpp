// Reading and writing icon documents and flat icons: the platform's largest
// document in each message format and its largest flat icon.

#include "icon/FlatFormat.h"
#include "icon/Icon.h"
#include "icon/MessageFormat.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8>
Fixture(const char* name)
{
	std::ifstream file(std::string(TOLM_FIXTURES) + "/" + name,
		std::ios::binary);
	return std::vector<uint8>(std::istreambuf_iterator<char>(file),
		std::istreambuf_iterator<char>());
}


void
ReadDocument(benchmark::State& state, const char* name)
{
	std::vector<uint8> bytes = Fixture(name);
	for (auto _ : state) {
		icon::Icon icon;
		if (icon::ReadMessageIcon(bytes.data(), bytes.size(), &icon) != B_OK)
			state.SkipWithError("unreadable");
		benchmark::DoNotOptimize(icon);
	}
	state.SetBytesProcessed(state.iterations() * bytes.size());
}


void
WriteDocument(benchmark::State& state, const char* name)
{
	std::vector<uint8> bytes = Fixture(name);
	icon::Icon icon;
	if (icon::ReadMessageIcon(bytes.data(), bytes.size(), &icon) != B_OK) {
		state.SkipWithError("unreadable");
		return;
	}
	std::vector<uint8> out;
	for (auto _ : state) {
		icon::WriteMessageIcon(icon, &out);
		benchmark::DoNotOptimize(out);
	}
	state.SetBytesProcessed(state.iterations() * out.size());
}


void
ReadFlat(benchmark::State& state, const char* name)
{
	std::vector<uint8> bytes = Fixture(name);
	for (auto _ : state) {
		icon::Icon icon;
		if (icon::ReadFlatIcon(bytes.data(), bytes.size(), &icon) != B_OK)
			state.SkipWithError("unreadable");
		benchmark::DoNotOptimize(icon);
	}
	state.SetBytesProcessed(state.iterations() * bytes.size());
}


void
ExportFlat(benchmark::State& state, const char* name)
{
	std::vector<uint8> bytes = Fixture(name);
	icon::Icon icon;
	if (icon::ReadMessageIcon(bytes.data(), bytes.size(), &icon) != B_OK) {
		state.SkipWithError("unreadable");
		return;
	}
	std::vector<uint8> out;
	for (auto _ : state) {
		icon::WriteFlatIcon(icon, &out);
		benchmark::DoNotOptimize(out);
	}
	state.SetBytesProcessed(state.iterations() * out.size());
}

} // namespace


BENCHMARK_CAPTURE(ReadDocument, native_Heidi, "App_Heidi.iom");
BENCHMARK_CAPTURE(ReadDocument, r5_CharacterMap, "App_CharacterMap.iom");
BENCHMARK_CAPTURE(ReadDocument, dano_NetSurf, "App_NetSurf_Original.iom");
BENCHMARK_CAPTURE(WriteDocument, Heidi, "App_Heidi.iom");
BENCHMARK_CAPTURE(ReadFlat, WebPositive,
	"src_apps_webpositive_WebPositive-rdef_788.hvif");
BENCHMARK_CAPTURE(ExportFlat, Heidi, "App_Heidi.iom");

BENCHMARK_MAIN();
