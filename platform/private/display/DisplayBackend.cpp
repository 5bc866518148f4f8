/*
 * Settles on one display backend for the whole process, at the first call of Default().
 * SetDefault() can supply one before that; otherwise the SDL backend is created. The application
 * id has to be set by then too, as it is handed over only once, just before Init().
 */
#include "DisplayBackend.h"

#include <stdlib.h>

#include <mutex>
#include <string>


namespace BPrivate {

static std::mutex sLock;
static DisplayBackend* sSet = NULL;
static bool sChosen = false;
static std::once_flag sChosenOnce;
static DisplayBackend* sBackend = NULL;
static std::mutex sApplicationIdLock;
static std::string sApplicationId;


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
			// Set under the lock that guards sSet, so a concurrent SetDefault() is either used
			// here or told false.
			sChosen = true;
			backend = sSet;
		}
		if (backend == NULL)
			backend = CreateSdlBackend();
		{
			std::lock_guard<std::mutex> lock(sApplicationIdLock);
			backend->SetApplicationId(sApplicationId.c_str());
		}
		if (backend->Init() != B_OK)
			exit(1);
		// Kept for the life of the process: window threads may still hand
		// over frames while static objects go away.
		sBackend = backend;
	});
	return sBackend;
}


void
DisplayBackend::SetDefaultApplicationId(const char* id)
{
	std::lock_guard<std::mutex> lock(sApplicationIdLock);
	sApplicationId = id != NULL ? id : "";
}

}	// namespace BPrivate
