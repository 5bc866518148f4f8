#include "DisplayBackend.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <string>

#include "Headless.h"


namespace BPrivate {

static std::atomic<bool> sHeadlessSelected(false);
static std::once_flag sChosen;
static DisplayBackend* sBackend = NULL;
static std::mutex sApplicationIdLock;
static std::string sApplicationId;


void
headless::Select()
{
	sHeadlessSelected = true;
}


DisplayBackend*
DisplayBackend::Default()
{
	std::call_once(sChosen, [] {
		const char* display = getenv("TOLM_DISPLAY");
		bool headless = sHeadlessSelected
			|| (display != NULL && strcmp(display, "headless") == 0);
		DisplayBackend* backend = headless
			? CreateHeadlessBackend() : CreateSdlBackend();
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
