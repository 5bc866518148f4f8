#ifndef ICON_BAND_POOL_H
#define ICON_BAND_POOL_H

#include <SupportDefs.h>

#include <functional>

namespace icon {

// A small pool of threads for rendering large bitmaps in bands. Run()
// hands out the jobs 0 ... count - 1 to the workers and to the calling
// thread, and returns when all are done; calls from several threads take
// turns. The workers start on first use and live as long as the process.
class BandPool {
public:
	static	BandPool&			Default();

	// The threads a Run() may use, the caller's included.
			int32				CountThreads() const { return fWorkers + 1; }

			void				Run(int32 count,
									const std::function<void(int32)>& job);

private:
								BandPool(int32 workers);

			void				_Work();

			struct Shared;

			int32				fWorkers;
			Shared*				fShared;
};

} // namespace icon

#endif // ICON_BAND_POOL_H
