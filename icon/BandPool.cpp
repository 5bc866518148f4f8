#include "icon/BandPool.h"

#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace icon {

// Past eight, threads win little at the sizes icons are drawn at, and
// the machine is rarely the renderer's alone.
static const int32 kMaxThreads = 8;


struct BandPool::Shared {
	std::mutex						runLock;	// one Run() at a time
	std::mutex						lock;
	std::condition_variable			wake;
	std::condition_variable			done;
	uint64							generation = 0;
	const std::function<void(int32)>* job = nullptr;
	int32							count = 0;
	std::atomic<int32>				next{0};
	int32							remaining = 0;	// jobs not yet done
	int32							active = 0;		// workers holding `job`
};


BandPool&
BandPool::Default()
{
	// Never destroyed: its workers wait until the process ends.
	static BandPool* pool = [] {
		// The cores this process may run on (taskset, cgroups), not all
		// the machine has: more bands than cores only repeat rasterizing.
		cpu_set_t set;
		int32 threads = 1;
		if (sched_getaffinity(0, sizeof(set), &set) == 0)
			threads = CPU_COUNT(&set);
		else
			threads = (int32)std::thread::hardware_concurrency();
		if (threads < 1)
			threads = 1;
		if (threads > kMaxThreads)
			threads = kMaxThreads;
		return new BandPool(threads - 1);
	}();
	return *pool;
}


BandPool::BandPool(int32 workers)
	:
	fWorkers(0),
	fShared(new Shared)
{
	for (int32 i = 0; i < workers; i++) {
		try {
			std::thread(&BandPool::_Work, this).detach();
			fWorkers++;
		} catch (...) {
			// Fewer threads then; the caller's is always there.
			break;
		}
	}
}


void
BandPool::Run(int32 count, const std::function<void(int32)>& job)
{
	if (count <= 0)
		return;
	if (fWorkers == 0 || count == 1) {
		for (int32 i = 0; i < count; i++)
			job(i);
		return;
	}

	Shared& shared = *fShared;
	std::lock_guard<std::mutex> turn(shared.runLock);
	{
		std::lock_guard<std::mutex> locker(shared.lock);
		shared.job = &job;
		shared.count = count;
		shared.next.store(0);
		shared.remaining = count;
		shared.generation++;
	}
	shared.wake.notify_all();

	int32 finished = 0;
	for (int32 i; (i = shared.next.fetch_add(1)) < count; finished++)
		job(i);

	std::unique_lock<std::mutex> locker(shared.lock);
	shared.remaining -= finished;
	// Until no worker holds the job, none may see the next one's counter.
	shared.done.wait(locker, [&] {
		return shared.remaining == 0 && shared.active == 0;
	});
	shared.job = nullptr;
}


void
BandPool::_Work()
{
	Shared& shared = *fShared;
	uint64 seen = 0;
	for (;;) {
		const std::function<void(int32)>* job;
		int32 count;
		{
			std::unique_lock<std::mutex> locker(shared.lock);
			shared.wake.wait(locker, [&] {
				return shared.generation != seen && shared.job != nullptr;
			});
			seen = shared.generation;
			job = shared.job;
			count = shared.count;
			shared.active++;
		}
		int32 finished = 0;
		for (int32 i; (i = shared.next.fetch_add(1)) < count; finished++)
			(*job)(i);
		std::lock_guard<std::mutex> locker(shared.lock);
		shared.remaining -= finished;
		shared.active--;
		if (shared.remaining == 0 && shared.active == 0)
			shared.done.notify_all();
	}
}

} // namespace icon
