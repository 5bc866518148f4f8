// Unflatten, Flatten and a full walk of real icon documents in each of the
// three formats, and building a message field by field.

#include <Message.h>

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>


// Times reading, writing, walking and building messages, with documents loaded and names prepared
// before the measured loops. The loader returns the file without its first four bytes, which stand
// before the flattened message; a shorter file comes back unchanged. The benchmark argument is an
// index into kDocuments for the reading runs and a number of fields for the building run.
static std::vector<char>
load_document(const char* name)
{
	std::ifstream file(std::string(TOLM_FIXTURES) + "/" + name,
		std::ios::binary);
	std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
		std::istreambuf_iterator<char>());
	if (bytes.size() >= 4)
		bytes.erase(bytes.begin(), bytes.begin() + 4);
	return bytes;
}


// DenseRange(0, 2) includes both ends and covers exactly these three entries, so a new document
// needs a wider range. BM_Flatten uses the first entry.
static const char* const kDocuments[] = {
	"App_Heidi.iom",			// native, 30 KB
	"App_CharacterMap.iom",		// R5, 10 KB
	"App_NetSurf_Original.iom",	// Dano, 20 KB
};


static void
BM_Unflatten(benchmark::State& state)
{
	std::vector<char> bytes = load_document(kDocuments[state.range(0)]);
	state.SetLabel(kDocuments[state.range(0)]);
	for (auto _ : state) {
		BMessage message;
		if (message.Unflatten(bytes.data(), (ssize_t)bytes.size()) != B_OK)
			state.SkipWithError("unflatten failed");
		benchmark::DoNotOptimize(message);
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_Unflatten)->DenseRange(0, 2);


static void
BM_Flatten(benchmark::State& state)
{
	std::vector<char> bytes = load_document(kDocuments[0]);
	BMessage message;
	message.Unflatten(bytes.data(), (ssize_t)bytes.size());
	// Sized once before the loop, so neither the allocation nor FlattenedSize is measured.
	std::vector<char> out((size_t)message.FlattenedSize());
	for (auto _ : state) {
		message.Flatten(out.data(), (ssize_t)out.size());
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)out.size());
}
BENCHMARK(BM_Flatten);


// Counts each item once and adds the items inside nested messages: two integers beside one message
// that holds three integers give 3 + 3 = 6.
static int32
walk(const BMessage& message)
{
	int32 count = 0;
	char* name;
	type_code type;
	int32 items;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &items)
			== B_OK; i++) {
		for (int32 j = 0; j < items; j++) {
			count++;
			BMessage child;
			if (type == B_MESSAGE_TYPE
				&& message.FindMessage(name, j, &child) == B_OK)
				count += walk(child);
		}
	}
	return count;
}


// Reading a whole document the way the icon reader does: every nested
// message found and read in turn.
static void
BM_UnflattenAndWalk(benchmark::State& state)
{
	std::vector<char> bytes = load_document(kDocuments[state.range(0)]);
	state.SetLabel(kDocuments[state.range(0)]);
	for (auto _ : state) {
		BMessage message;
		message.Unflatten(bytes.data(), (ssize_t)bytes.size());
		// Handing the count to DoNotOptimize keeps the compiler from dropping the walk as unused
		// work.
		benchmark::DoNotOptimize(walk(message));
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_UnflattenAndWalk)->DenseRange(0, 2);


static void
BM_AddFields(benchmark::State& state)
{
	std::vector<std::string> names;
	for (int64_t i = 0; i < state.range(0); i++)
		names.push_back("field " + std::to_string(i));
	for (auto _ : state) {
		BMessage message;
		// The names are all different, so each call adds a new field instead of another item to an
		// existing one.
		for (const std::string& name : names)
			message.AddInt32(name.c_str(), 1);
		benchmark::DoNotOptimize(message);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The counts span 10 to 100000 so that a cost per field that grows with the size of the message
// shows up in the item rate.
BENCHMARK(BM_AddFields)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)
	->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);
