// How long the SVG compiler takes for the program's drawings (a build step
// per icon), and the writer for the compiled result.

#include "icon/SvgCompiler.h"
#include "icon/SvgWriter.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string
ReadArtwork(const char* name)
{
	std::ifstream file(std::string(TOLM_ARTWORK) + "/" + name + ".svg",
		std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(file)),
		std::istreambuf_iterator<char>());
}


// the shaded "new", the line-art queen and the 32-square board
void
BM_CompileSvg(benchmark::State& state, const char* name)
{
	std::string svg = ReadArtwork(name);
	if (svg.empty()) {
		state.SkipWithError("artwork missing");
		return;
	}
	for (auto _ : state) {
		icon::Icon icon;
		benchmark::DoNotOptimize(icon::CompileSvg(svg.data(), svg.size(),
			&icon));
		benchmark::DoNotOptimize(icon.paths.data());
	}
	state.SetBytesProcessed(state.iterations() * svg.size());
}
BENCHMARK_CAPTURE(BM_CompileSvg, new, "new");
BENCHMARK_CAPTURE(BM_CompileSvg, wQ, "wQ");
BENCHMARK_CAPTURE(BM_CompileSvg, board, "board");


void
BM_WriteSvg(benchmark::State& state)
{
	std::string svg = ReadArtwork("new");
	icon::Icon icon;
	if (icon::CompileSvg(svg.data(), svg.size(), &icon) != B_OK) {
		state.SkipWithError("artwork does not compile");
		return;
	}
	for (auto _ : state) {
		std::string out;
		benchmark::DoNotOptimize(icon::WriteSvg(icon, &out));
		benchmark::DoNotOptimize(out.data());
	}
}
BENCHMARK(BM_WriteSvg);

} // namespace
