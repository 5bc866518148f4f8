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

// Times decoding and encoding of icon files that are loaded into memory first, so disk access
// stays outside the measured loops. Read and Write take the codec as a function pointer, and the
// captures at the end pair it with a fixture name. Write decodes its fixture through
// ReadMessageIcon before timing, so it needs a message document even when it produces a flat icon.
// A file that cannot be opened gives an empty vector here, not an error.
std::vector<uint8>
Fixture(const char* name)
{
	std::ifstream file(std::string(TOLM_FIXTURES) + "/" + name,
		std::ios::binary);
	return std::vector<uint8>(std::istreambuf_iterator<char>(file),
		std::istreambuf_iterator<char>());
}


typedef status_t (*Reader)(const uint8*, size_t, icon::Icon*);
typedef status_t (*Writer)(const icon::Icon&, std::vector<uint8>*);


void
Read(benchmark::State& state, Reader read, const char* name)
{
	std::vector<uint8> bytes = Fixture(name);
	for (auto _ : state) {
		// A new icon each round keeps one round's result out of the next; building and destroying
		// it is part of the measured time.
		icon::Icon icon;
		if (read(bytes.data(), bytes.size(), &icon) != B_OK)
			state.SkipWithError("unreadable");
		benchmark::DoNotOptimize(icon);
	}
	state.SetBytesProcessed(state.iterations() * bytes.size());
}


// Writes the icon of a document with the given writer.
void
Write(benchmark::State& state, Writer write, const char* name)
{
	std::vector<uint8> bytes = Fixture(name);
	icon::Icon icon;
	if (icon::ReadMessageIcon(bytes.data(), bytes.size(), &icon) != B_OK) {
		state.SkipWithError("unreadable");
		return;
	}
	std::vector<uint8> out;
	for (auto _ : state) {
		write(icon, &out);
		benchmark::DoNotOptimize(out);
	}
	// The rate counts the bytes in out after the last round, so it describes the encoded result
	// and not the size of the fixture.
	state.SetBytesProcessed(state.iterations() * out.size());
}

} // namespace


BENCHMARK_CAPTURE(Read, Document_native_Heidi, icon::ReadMessageIcon,
	"App_Heidi.iom");
BENCHMARK_CAPTURE(Read, Document_r5_CharacterMap, icon::ReadMessageIcon,
	"App_CharacterMap.iom");
BENCHMARK_CAPTURE(Read, Document_dano_NetSurf, icon::ReadMessageIcon,
	"App_NetSurf_Original.iom");
BENCHMARK_CAPTURE(Write, Document_Heidi, icon::WriteMessageIcon,
	"App_Heidi.iom");
BENCHMARK_CAPTURE(Read, Flat_WebPositive, icon::ReadFlatIcon,
	"src_apps_webpositive_WebPositive-rdef_788.hvif");
BENCHMARK_CAPTURE(Write, Flat_Heidi, icon::WriteFlatIcon, "App_Heidi.iom");

BENCHMARK_MAIN();
