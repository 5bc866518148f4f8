/*
 * Runs the application object: its start, its message loop, its list of windows and its end. Run()
 * gives the calling thread to the display backend's loop, which wakes the handler to drain the
 * message queue, and DispatchMessage() turns system codes into hook calls. Quitting takes several
 * steps: Quit() tells the windows to go, a window leaving the list posts kMsgWindowGone, and the
 * loop stops once the list is empty. The window list and the resources have locks of their own,
 * because other threads reach them too.
 */
#include <Application.h>

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <Entry.h>
#include <Message.h>
#include <Resources.h>
#include <Roster.h>
#include <Window.h>

#include "app/AppPrivate.h"
#include "app/LooperPrivate.h"
#include "app/QuitSignals.h"
#include "display/DisplayBackend.h"

using BPrivate::DisplayBackend;


BApplication* be_app = NULL;


namespace BPrivate {

// Links the display loop to the application. A quit request is posted, not carried out, so it
// waits its turn behind messages already queued.
class ApplicationDisplayHandler : public DisplayLoopHandler {
public:
								ApplicationDisplayHandler(BApplication* app)
									: fApplication(app) {}

	virtual	void				DisplayWakeUp()
									{ fApplication->_DrainQueue(); }
	virtual	void				DisplayQuitRequested()
									{ fApplication->PostMessage(
										B_QUIT_REQUESTED); }

private:
			BApplication*		fApplication;
};

}	// namespace BPrivate


// Windows register from whatever thread builds them and leave from their
// own thread; the application reads the list from its thread.
static std::mutex sWindowsLock;
static std::vector<BWindow*> sWindows;

static std::mutex sResourcesLock;
static std::unique_ptr<BResources> sResources;
// Kept apart from the pointer, which also stays null when there are no resources; a failed opening
// is thus not tried again.
static bool sResourcesOpened = false;


static bool
is_valid_app_signature(const char* signature)
{
	static const char kPrefix[] = "application/";
	if (signature == NULL)
		return false;
	size_t length = strlen(signature);
	// Something must follow the prefix, and the whole with its final null must fit a buffer of
	// B_MIME_TYPE_LENGTH.
	return length > sizeof(kPrefix) - 1 && length < B_MIME_TYPE_LENGTH
		&& strncasecmp(signature, kPrefix, sizeof(kPrefix) - 1) == 0;
}


// The name of the program's desktop file, which desktops match its windows
// by: the signature without its "application/x-" ("application/") prefix.
static std::string
desktop_id_for(const char* signature)
{
	// The longer prefix comes first, or "application/x-Clock" would give "x-Clock" instead of
	// "Clock".
	static const char* const kPrefixes[] = { "application/x-", "application/" };
	for (const char* prefix : kPrefixes) {
		size_t length = strlen(prefix);
		if (strncasecmp(signature, prefix, length) == 0)
			return signature + length;
	}
	return signature;
}


// The launch flags the executable's own 'APPF' resource holds (a
// little-endian uint32), or the platform's default for an application that
// states none. Read once: the file does not change while it runs.
static uint32
read_app_flags()
{
	BResources* resources = BApplication::AppResources();
	if (resources == NULL)
		return B_MULTIPLE_LAUNCH;

	size_t size = 0;
	const void* data = resources->LoadResource('APPF', "BEOS:APP_FLAGS",
		&size);
	if (data == NULL)
		data = resources->LoadResource('APPF', 1, &size);
	uint32 flags = B_MULTIPLE_LAUNCH;
	// Data of another size is ignored and the default stays.
	if (data != NULL && size == sizeof(uint32)) {
		const uint8* bytes = (const uint8*)data;
		// Put together byte by byte, so the result depends on neither the machine's byte order nor
		// the data's alignment.
		flags = (uint32)bytes[0] | (uint32)bytes[1] << 8
			| (uint32)bytes[2] << 16 | (uint32)bytes[3] << 24;
	}
	if (data != NULL)
		resources->RemoveResource(data);
	return flags;
}


static uint32
executable_app_flags()
{
	static std::once_flag sOnce;
	static uint32 sFlags;
	// Threads that ask at the same time wait here until the first has read the flags.
	std::call_once(sOnce, [] { sFlags = read_app_flags(); });
	return sFlags;
}


// Offers no way to report an error, so _Init() ends the program if the start fails.
BApplication::BApplication(const char* signature)
	:
	BLooper("application"),
	fSignature(NULL),
	fInitError(B_NO_INIT),
	fDisplayHandler(new BPrivate::ApplicationDisplayHandler(this)),
	fReadyToRunCalled(false),
	fQuitting(false),
	fRunning(false)
{
	_Init(signature, NULL);
}


// Reports failure through error and InitCheck() instead; with a null error it behaves like the
// other constructor.
BApplication::BApplication(const char* signature, status_t* error)
	:
	BLooper("application"),
	fSignature(NULL),
	fInitError(B_NO_INIT),
	fDisplayHandler(new BPrivate::ApplicationDisplayHandler(this)),
	fReadyToRunCalled(false),
	fQuitting(false),
	fRunning(false)
{
	_Init(signature, error);
}


BApplication::~BApplication()
{
	// Windows that never ran still belong to the application.
	std::vector<BWindow*> windows;
	{
		std::lock_guard<std::mutex> locker(sWindowsLock);
		// A copy lets the lock go before any window quits: _RemoveWindow() takes the same lock,
		// and a std::mutex cannot be locked twice by one thread.
		windows = sWindows;
	}
	for (BWindow* window : windows) {
		if (!window->IsRunning()) {
			window->Lock();
			window->Quit();
		}
	}
	// Threads still running may use be_app, so they must end before it is cleared.
	BPrivate::join_looper_threads();

	// A second object that was refused must not clear the pointer to the first.
	if (be_app == this)
		be_app = NULL;
	delete fDisplayHandler;
	free(fSignature);
}


void
BApplication::ReadyToRun()
{
}


void
BApplication::ArgvReceived(int32, char**)
{
}


void
BApplication::RefsReceived(BMessage*)
{
}


void
BApplication::AboutRequested()
{
}


void
BApplication::Pulse()
{
}


void
BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}


void
BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	// The codes below have their special meaning only when addressed to the application itself.
	if (handler != this) {
		BLooper::DispatchMessage(message, handler);
		return;
	}

	switch (message->what) {
		case B_READY_TO_RUN:
			// Every Run() posts this code, but the hook is called once in the object's life.
			if (!fReadyToRunCalled) {
				fReadyToRunCalled = true;
				ReadyToRun();
			}
			break;
		case B_QUIT_REQUESTED:
			// The hook may refuse here, while _QUIT_ goes ahead without asking.
			if (QuitRequested())
				Quit();
			break;
		case _QUIT_:
			Quit();
			break;
		case BPrivate::kMsgWindowGone:
			_QuitIfDone();
			break;
		case B_ABOUT_REQUESTED:
			AboutRequested();
			break;
		case B_PULSE:
			Pulse();
			break;
		case B_REFS_RECEIVED:
			RefsReceived(message);
			break;
		default:
			MessageReceived(message);
			break;
	}
}


bool
BApplication::QuitRequested()
{
	return true;
}


// Blocks until the loop ends, and can be called again afterwards. A call while running returns
// B_BAD_VALUE.
thread_id
BApplication::Run()
{
	if (fRunning)
		return B_BAD_VALUE;

	BPrivate::looper_data* data = _Data();
	{
		std::lock_guard<std::mutex> locker(data->lock);
		// The thread that calls Run() becomes the application's own; Quit() compares against it.
		data->thread = BPrivate::current_thread_id();
		data->running = true;
	}
	fRunning = true;
	fQuitting = false;

	DisplayBackend* backend = DisplayBackend::Default();
	// The waker must be in place before the first post, so that the post can wake the loop.
	// Messages queued earlier are drained along with it.
	data->queue.SetWaker([backend] { backend->WakeUp(); });
	PostMessage(B_READY_TO_RUN);

	BPrivate::QuitSignals signals;
	signals.Start(this);
	backend->RunLoop(fDisplayHandler);
	signals.Stop();

	data->queue.SetWaker(nullptr);
	BPrivate::join_looper_threads();

	fRunning = false;
	thread_id thread;
	{
		std::lock_guard<std::mutex> locker(data->lock);
		data->running = false;
		thread = data->thread;
	}
	return thread;
}


void
BApplication::Quit()
{
	if (!fRunning)
		return;
	// The steps below belong to the application's thread, so other threads hand the request over.
	if (Thread() != BPrivate::current_thread_id()) {
		PostMessage(_QUIT_);
		return;
	}

	// Set before the windows are told, because _QuitIfDone() ignores their leaving until then.
	fQuitting = true;
	std::vector<BWindow*> idle;
	{
		std::lock_guard<std::mutex> locker(sWindowsLock);
		for (BWindow* window : sWindows) {
			// A running window quits in its own thread and gets a message. The idle ones are only
			// collected, since quitting them must wait until the lock is free.
			if (window->IsRunning())
				window->PostMessage(_QUIT_);
			else
				idle.push_back(window);
		}
	}
	// Windows never shown have no thread to quit in: they go at once.
	for (BWindow* window : idle) {
		window->Lock();
		window->Quit();
	}
	// Without windows no kMsgWindowGone will come, so the loop has to be ended from here.
	_QuitIfDone();
}


status_t
BApplication::InitCheck() const
{
	return fInitError;
}


const char*
BApplication::Signature() const
{
	return fSignature;
}


status_t
BApplication::GetAppInfo(app_info* info) const
{
	if (info == NULL)
		return B_BAD_VALUE;

	char path[PATH_MAX];
	// readlink() adds no final null, so one byte is kept back for it.
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return B_ENTRY_NOT_FOUND;
	path[length] = '\0';

	status_t status = get_ref_for_path(path, &info->ref);
	if (status != B_OK)
		return status;

	info->thread = Thread();
	info->team = (team_id)getpid();
	info->port = -1;
	info->flags = executable_app_flags();
	strncpy(info->signature, fSignature != NULL ? fSignature : "",
		B_MIME_TYPE_LENGTH - 1);
	// strncpy() leaves out the null when the text fills its limit.
	info->signature[B_MIME_TYPE_LENGTH - 1] = '\0';
	return B_OK;
}


// The object stays owned here and callers must not delete it. Null means the executable has no
// resources.
BResources*
BApplication::AppResources()
{
	std::lock_guard<std::mutex> locker(sResourcesLock);
	if (!sResourcesOpened) {
		sResourcesOpened = true;
		std::unique_ptr<BResources> resources(
			new BResources("/proc/self/exe"));
		// An executable without a container reads as an empty set.
		if (resources->InitCheck() == B_OK && resources->CountResources() > 0)
			sResources = std::move(resources);
	}
	return sResources.get();
}


int32
BApplication::CountWindows() const
{
	std::lock_guard<std::mutex> locker(sWindowsLock);
	return (int32)sWindows.size();
}


// An index holds only for the moment, since windows that leave shift the later ones down.
BWindow*
BApplication::WindowAt(int32 index) const
{
	std::lock_guard<std::mutex> locker(sWindowsLock);
	if (index < 0 || index >= (int32)sWindows.size())
		return NULL;
	return sWindows[index];
}


bool
BApplication::IsLaunching() const
{
	return !fReadyToRunCalled;
}


void
BApplication::_Init(const char* signature, status_t* error)
{
	status_t status = B_OK;
	// Checked first, so a second object gets B_NOT_ALLOWED even when its signature is bad too.
	if (be_app != NULL)
		status = B_NOT_ALLOWED;
	else if (!is_valid_app_signature(signature))
		status = B_BAD_VALUE;

	if (status == B_OK) {
		be_app = this;
		fSignature = strdup(signature);
		DisplayBackend::SetDefaultApplicationId(
			desktop_id_for(signature).c_str());
	}
	fInitError = status;

	if (error != NULL) {
		*error = status;
		return;
	}
	if (status != B_OK) {
		// Like the platform, a broken start without a way to report it
		// ends the program.
		fprintf(stderr, "BApplication: %s\n", status == B_NOT_ALLOWED
			? "only one application object is allowed"
			: "bad application signature");
		exit(1);
	}
}


void
BApplication::_DrainQueue()
{
	BPrivate::queued_message entry;
	// Empties the whole queue, as one wake-up may stand for several messages. Those posted during
	// a dispatch are taken in the same pass.
	while (_Data()->queue.TryPop(&entry))
		_DispatchOne(entry.message, entry.target);
}


void
BApplication::_AddWindow(BWindow* window)
{
	std::lock_guard<std::mutex> locker(sWindowsLock);
	sWindows.push_back(window);
}


void
BApplication::_RemoveWindow(BWindow* window)
{
	{
		std::lock_guard<std::mutex> locker(sWindowsLock);
		sWindows.erase(std::remove(sWindows.begin(), sWindows.end(), window),
			sWindows.end());
	}
	// Posted after the removal, so that CountWindows() no longer includes the window when the
	// message is handled.
	PostMessage(BPrivate::kMsgWindowGone);
}


void
BApplication::_QuitIfDone()
{
	// Closing the last window does not end the application unless Quit() came first.
	if (!fQuitting || CountWindows() > 0)
		return;
	DisplayBackend::Default()->QuitLoop();
}
