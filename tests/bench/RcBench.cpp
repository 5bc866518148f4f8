// rc on a message of n distinct fields: compiling the script and
// decompiling its resource; and on a user type of n fields. All should
// grow as O(n).

#include "Compiler.h"
#include "Decompiler.h"

#include <benchmark/benchmark.h>

#include <string>


static std::string
many_fields_script(int64_t count)
{
	// For a count of 2 this gives "field 0" = 0 with a comma, then "field 1" = 1 without one: the
	// comma goes between entries, not after the last.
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
	// The script is built before the loop, so only the compile is timed. Resources and compiler
	// are new in each pass, so no pass starts with the entries of the one before.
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


// A user type of n fields and a value of it, half by name, half by
// position.
static std::string
wide_type_script(int64_t count)
{
	std::string script = "type #'DATA' wide {";
	std::string value = "resource(1) wide {";
	// For a count of 5 the type has f0 to f4. The named values are f4 and f3, the last fields
	// first, so the names come in the reverse of their declared order. The first value has no
	// comma, which needs a count of at least 2.
	for (int64_t i = 0; i < count; i++) {
		script += (i > 0 ? ", uint8 f" : " uint8 f") + std::to_string(i);
		if (i < count / 2)
			value += (i > 0 ? ", f" : " f") + std::to_string(count - 1 - i)
				+ " = 2";
	}
	// The rest go by position. The subtraction rounds up for an odd count: 5 - 2 gives 3, which
	// with the 2 named ones makes a value for each field.
	for (int64_t i = 0; i < count - count / 2; i++)
		value += ", 1";
	return script + " };\n" + value + " };\n";
}


static void
BM_CompileUserTypeFields(benchmark::State& state)
{
	std::string script = wide_type_script(state.range(0));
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
BENCHMARK(BM_CompileUserTypeFields)->RangeMultiplier(4)->Range(2500, 160000)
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
