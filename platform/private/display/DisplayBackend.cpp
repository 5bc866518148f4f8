#include "DisplayBackend.h"

#include <stdlib.h>

#include <mutex>


namespace BPrivate {

static std::mutex sLock;
static DisplayBackend* sSet = NULL;
static bool sChosen = false;
static std::once_flag sChosenOnce;
static DisplayBackend* sBackend = NULL;


bool
DisplayBackend::SetDefault(DisplayBackend* backend)
{
	std::lock_guard<std::mutex> locker(sLock);
	if (sChosen)
		return false;
	sSet = backend;
	return true;
}


DisplayBackend*
DisplayBackend::Default()
{
	std::call_once(sChosenOnce, [] {
		DisplayBackend* backend;
		{
			std::lock_guard<std::mutex> locker(sLock);
			sChosen = true;
			backend = sSet;
		}
		if (backend == NULL)
			backend = CreateSdlBackend();
		if (backend->Init() != B_OK)
			exit(1);
		// Kept for the life of the process: window threads may still hand
		// over frames while static objects go away.
		sBackend = backend;
	});
	return sBackend;
}

}	// namespace BPrivate
