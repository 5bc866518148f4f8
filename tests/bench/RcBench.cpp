// rc on a message of n distinct fields: compiling the script and
// decompiling its resource. Both should grow as O(n).

#include "Compiler.h"
#include "Decompiler.h"

#include <benchmark/benchmark.h>

#include <string>


static std::string
many_fields_script(int64_t count)
{
	std::string script = "resource(1) message {\n";
	for (int64_t i = 0; i < count; i++) {
		script += "\t\"field " + std::to_string(i) + "\" = "
			+ std::to_string(i) + (i + 1 < count ? ",\n" : "\n");
	}
	return script + "};\n";
}


static void
BM_CompileDistinctFields(benchmark::State& state)
{
	std::string script = many_fields_script(state.range(0));
	for (auto _ : state) {
		BResources resources;
		RdefCompiler compiler(resources, {});
		if (!compiler.Compile("bench.rdef", script, "")) {
			state.SkipWithError(compiler.Error().c_str());
			return;
		}
	}
	state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CompileDistinctFields)->RangeMultiplier(4)->Range(2500, 160000)
	->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);


static void
BM_DecompileDistinctFields(benchmark::State& state)
{
	BResources resources;
	RdefCompiler compiler(resources, {});
	if (!compiler.Compile("bench.rdef", many_fields_script(state.range(0)),
			"")) {
		state.SkipWithError(compiler.Error().c_str());
		return;
	}
	for (auto _ : state) {
		RdefDecompiler decompiler;
		decompiler.Add(resources);
		benchmark::DoNotOptimize(decompiler.Script("bench.rsrc", ""));
	}
	state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DecompileDistinctFields)->RangeMultiplier(4)
	->Range(2500, 160000)->Unit(benchmark::kMillisecond)
	->Complexity(benchmark::oN);
