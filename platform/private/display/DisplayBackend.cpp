#include "DisplayBackend.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <mutex>

#include "Headless.h"


namespace BPrivate {

static std::atomic<bool> sHeadlessSelected(false);
static std::once_flag sChosen;
static DisplayBackend* sBackend = NULL;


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
		if (backend->Init() != B_OK)
			exit(1);
		// Kept for the life of the process: window threads may still hand
		// over frames while static objects go away.
		sBackend = backend;
	});
	return sBackend;
}

}	// namespace BPrivate
