// The resource paths the program takes: opening its resources once, then
// loading and releasing the icon "next" on every resize of its button.

#include <Resources.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>


static void
BM_OpenResourceFile(benchmark::State& state)
{
	// The object lives for one pass, so its destruction is timed along with the opening and the
	// count.
	for (auto _ : state) {
		BResources resources(TOLM_RSRC_FILE);
		if (resources.InitCheck() != B_OK) {
			state.SkipWithError("cannot read the resource file");
			return;
		}
		benchmark::DoNotOptimize(resources.CountResources());
	}
}
BENCHMARK(BM_OpenResourceFile);


static void
BM_OpenExecutable(benchmark::State& state)
{
	// An empty path leaves nothing to open, so the benchmark is reported as skipped with its
	// reason.
	if (TOLM_EXECUTABLE[0] == '\0') {
		state.SkipWithError("no executable built");
		return;
	}
	for (auto _ : state) {
		BResources resources(TOLM_EXECUTABLE);
		if (resources.InitCheck() != B_OK) {
			state.SkipWithError("cannot read the executable");
			return;
		}
		benchmark::DoNotOptimize(resources.CountResources());
	}
}
BENCHMARK(BM_OpenExecutable);


static void
BM_LoadAndRemoveByName(benchmark::State& state)
{
	BResources resources(TOLM_RSRC_FILE);
	// The benchmark's argument is the index into this table, without a range check: a new name
	// needs its own Arg() below, and an argument must stay within 0 to 2.
	const char* names[] = {"next", "board", "bB"};
	const char* name = names[state.range(0)];
	size_t size = 0;
	for (auto _ : state) {
		const void* data = resources.LoadResource('HVIF', name, &size);
		if (data == NULL) {
			state.SkipWithError("icon not found");
			return;
		}
		benchmark::DoNotOptimize(data);
		// The next pass asks for the same name again, so the loop depends on the icon still being
		// found after this call. If it were not, LoadResource() would return NULL and end the run.
		resources.RemoveResource(data);
	}
	// The size is the one the last load stored; each pass loads the same icon, so it is multiplied
	// by the passes.
	state.SetBytesProcessed(state.iterations() * size);
	state.SetLabel(name);
}
BENCHMARK(BM_LoadAndRemoveByName)->Arg(0)->Arg(1)->Arg(2);


static void
BM_FlattenContainer(benchmark::State& state)
{
	BResources resources(TOLM_RSRC_FILE);
	for (auto _ : state) {
		void* flat;
		size_t size;
		if (resources.Flatten(&flat, &size) != B_OK) {
			state.SkipWithError("cannot flatten");
			return;
		}
		benchmark::DoNotOptimize(flat);
		// Each pass gets a buffer of its own and must free it, or memory would grow with the
		// iterations. The free is part of the time measured.
		free(flat);
	}
}
BENCHMARK(BM_FlattenContainer);
