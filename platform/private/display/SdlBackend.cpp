#include "SdlBackend.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <SDL.h>

namespace BPrivate {

namespace {

enum {
	kWakeUp = 1,
	kCommands,
	kQuit
};

// Shown where no frame has reached yet (a fresh window, the strip that a
// growing window uncovers before the next frame): the panel grey.
const uint8 kFillRed = 216;
const uint8 kFillGreen = 216;
const uint8 kFillBlue = 216;

// Size limits the window system can take; the layouts ask at most 10000.
const int32 kMaxExtent = 16384;

const char*
program_name()
{
	return program_invocation_short_name;
}

int32
clamp_extent(int32 value)
{
	if (value < 1)
		return 1;
	if (value > kMaxExtent)
		return kMaxExtent;
	return value;
}

bool
is_set(const char* value)
{
	return value != NULL && value[0] != '\0';
}

}	// namespace


struct SdlBackend::Window {
	display_window_id	id = 0;
	std::string			title;
	int32				left = 0;
	int32				top = 0;
	int32				width = 1;
	int32				height = 1;
	bool				resizable = false;
	int32				minWidth = 1;
	int32				minHeight = 1;
	int32				maxWidth = kMaxExtent;
	int32				maxHeight = kMaxExtent;

	// guarded by fLock
	DisplayClient*		client = NULL;
	std::vector<uint8>	pending;
	int32				pendingWidth = 0;
	int32				pendingHeight = 0;
	bool				framePending = false;

	// loop thread only
	SDL_Window*			sdl = NULL;
	uint32				sdlId = 0;
	bool				visible = false;
	bool				placed = false;
	int32				reportedWidth = 0;
	int32				reportedHeight = 0;
	std::vector<uint8>	shown;
	int32				shownWidth = 0;
	int32				shownHeight = 0;
};


struct SdlBackend::Command {
	enum Kind {
		kCreate,
		kShow,
		kHide,
		kLimits,
		kPresent,
		kDestroy
	};

	Kind				kind;
	display_window_id	id;
	int32				minWidth = 0;
	int32				minHeight = 0;
	int32				maxWidth = 0;
	int32				maxHeight = 0;
};


SdlBackend::SdlBackend()
	:
	fNextId(1),
	fInitialized(false),
	fQuit(false),
	fWakePending(false),
	fCommandsPending(false),
	fLoopThread(std::thread::id()),
	fEventType(0),
	fButtons(0)
{
}


SdlBackend::~SdlBackend()
{
	if (!fInitialized)
		return;

	for (auto& entry : fWindows) {
		if (entry.second->sdl != NULL)
			SDL_DestroyWindow(entry.second->sdl);
	}
	fWindows.clear();
	fDead.clear();
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
}


status_t
SdlBackend::Init()
{
	if (fInitialized)
		return B_OK;

	const char* x11 = getenv("DISPLAY");
	const char* wayland = getenv("WAYLAND_DISPLAY");

	// Only the drivers that have a display to talk to: SDL would otherwise
	// fall back to its offscreen or dummy driver and run, unseen, forever.
	std::string drivers;
	if (is_set(x11))
		drivers = "x11";
	if (is_set(wayland))
		drivers += drivers.empty() ? "wayland" : ",wayland";
	if (drivers.empty()) {
		fprintf(stderr, "%s: no display available (DISPLAY is not set)\n",
			program_name());
		return B_NO_INIT;
	}

	SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(),
		SDL_HINT_OVERRIDE);
	// With acceleration SDL recreates the X window for its first surface,
	// which loses the window's position and size limits.
	SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
	// Signals are the kits' business, and a closed window is the kits'
	// decision: neither should turn into SDL_QUIT behind their back.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
	// A click that activates a window still reaches its views.
	SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
	SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");

	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
		if (is_set(x11))
			fprintf(stderr, "%s: cannot open display %s\n", program_name(),
				x11);
		else {
			fprintf(stderr, "%s: cannot open Wayland display %s\n",
				program_name(), wayland);
		}
		return B_NO_INIT;
	}

	const char* driver = SDL_GetCurrentVideoDriver();
	if (driver == NULL
		|| (strcmp(driver, "x11") != 0 && strcmp(driver, "wayland") != 0)) {
		fprintf(stderr, "%s: no display available (video driver %s)\n",
			program_name(), driver != NULL ? driver : "none");
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		return B_NO_INIT;
	}

	fEventType = SDL_RegisterEvents(1);
	if (fEventType == (uint32)-1) {
		fprintf(stderr, "%s: cannot register display events: %s\n",
			program_name(), SDL_GetError());
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		return B_NO_INIT;
	}

	fLoopThread = std::this_thread::get_id();
	fInitialized = true;
	return B_OK;
}


void
SdlBackend::RunLoop(DisplayLoopHandler* handler)
{
	if (!fInitialized)
		return;

	fLoopThread = std::this_thread::get_id();
	_RunCommands();

	while (!fQuit) {
		SDL_Event event;
		if (SDL_WaitEvent(&event) == 0) {
			fprintf(stderr, "%s: lost the display: %s\n", program_name(),
				SDL_GetError());
			break;
		}
		_Dispatch(event, handler);
		_PurgeDead();
	}
	fQuit = false;
}


void
SdlBackend::WakeUp()
{
	if (!fInitialized || fWakePending.exchange(true))
		return;

	SDL_Event event;
	memset(&event, 0, sizeof(event));
	event.type = fEventType;
	event.user.code = kWakeUp;
	if (SDL_PushEvent(&event) != 1)
		fWakePending = false;
}


void
SdlBackend::QuitLoop()
{
	fQuit = true;
	if (!fInitialized)
		return;

	SDL_Event event;
	memset(&event, 0, sizeof(event));
	event.type = fEventType;
	event.user.code = kQuit;
	SDL_PushEvent(&event);
}


display_window_id
SdlBackend::CreateWindow(const display_window_setup& setup,
	DisplayClient* client)
{
	std::unique_ptr<Window> window(new Window);
	window->title = setup.title != NULL ? setup.title : "";
	window->left = setup.left;
	window->top = setup.top;
	window->width = clamp_extent(setup.width);
	window->height = clamp_extent(setup.height);
	window->resizable = (setup.flags & DISPLAY_WINDOW_RESIZABLE) != 0;
	window->minWidth = setup.minWidth;
	window->minHeight = setup.minHeight;
	window->maxWidth = setup.maxWidth;
	window->maxHeight = setup.maxHeight;
	window->client = client;

	display_window_id id;
	{
		std::lock_guard<std::mutex> lock(fLock);
		id = fNextId++;
		window->id = id;
		fWindows[id] = std::move(window);
	}

	Command command = { Command::kCreate, id };
	_Post(command);
	return id;
}


void
SdlBackend::ShowWindow(display_window_id id)
{
	Command command = { Command::kShow, id };
	_Post(command);
}


void
SdlBackend::HideWindow(display_window_id id)
{
	Command command = { Command::kHide, id };
	_Post(command);
}


void
SdlBackend::SetWindowSizeLimits(display_window_id id, int32 minWidth,
	int32 minHeight, int32 maxWidth, int32 maxHeight)
{
	Command command = { Command::kLimits, id, minWidth, minHeight, maxWidth,
		maxHeight };
	_Post(command);
}


void
SdlBackend::PresentFrame(display_window_id id, const uint8* bits,
	int32 width, int32 height, int32 bytesPerRow)
{
	if (bits == NULL || width <= 0 || height <= 0 || width > kMaxExtent
		|| height > kMaxExtent || bytesPerRow < width * 4) {
		return;
	}

	bool queue;
	{
		std::lock_guard<std::mutex> lock(fLock);
		auto found = fWindows.find(id);
		if (found == fWindows.end() || found->second->client == NULL)
			return;

		Window& window = *found->second;
		size_t rowBytes = (size_t)width * 4;
		window.pending.resize(rowBytes * height);
		for (int32 y = 0; y < height; y++) {
			memcpy(window.pending.data() + rowBytes * y,
				bits + (size_t)bytesPerRow * y, rowBytes);
		}
		window.pendingWidth = width;
		window.pendingHeight = height;
		// Frames that come faster than the loop shows them fold into the
		// newest: one present queued per window at a time.
		queue = !window.framePending;
		window.framePending = true;
	}

	if (queue) {
		Command command = { Command::kPresent, id };
		_Post(command);
	}
}


void
SdlBackend::DestroyWindow(display_window_id id)
{
	{
		// Waits for a callback of this client under way on the loop
		// thread; from the loop thread itself the lock is ours already.
		std::lock_guard<std::recursive_mutex> callbacks(fCallbackLock);
		std::lock_guard<std::mutex> lock(fLock);
		auto found = fWindows.find(id);
		if (found == fWindows.end())
			return;
		found->second->client = NULL;
	}

	Command command = { Command::kDestroy, id };
	_Post(command);
}


bool
SdlBackend::_OnLoopThread() const
{
	return fLoopThread.load() == std::this_thread::get_id();
}


void
SdlBackend::_Post(const Command& command)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fCommands.push_back(command);
	}

	if (_OnLoopThread()) {
		_RunCommands();
		return;
	}

	if (!fInitialized || fCommandsPending.exchange(true))
		return;

	SDL_Event event;
	memset(&event, 0, sizeof(event));
	event.type = fEventType;
	event.user.code = kCommands;
	if (SDL_PushEvent(&event) != 1)
		fCommandsPending = false;
}


void
SdlBackend::_RunCommands()
{
	if (!fInitialized)
		return;

	fCommandsPending = false;
	while (true) {
		Command command;
		{
			std::lock_guard<std::mutex> lock(fLock);
			if (fCommands.empty())
				return;
			command = fCommands.front();
			fCommands.pop_front();
		}
		_Execute(command);
	}
}


void
SdlBackend::_Execute(const Command& command)
{
	Window* window = _Find(command.id);
	if (window == NULL)
		return;

	switch (command.kind) {
		case Command::kCreate:
			_Create(*window);
			break;

		case Command::kShow:
			if (window->sdl == NULL || window->visible)
				break;
			window->visible = true;
			SDL_ShowWindow(window->sdl);
			_Blit(*window);
			break;

		case Command::kHide:
			if (window->sdl == NULL || !window->visible)
				break;
			window->visible = false;
			SDL_HideWindow(window->sdl);
			break;

		case Command::kLimits:
			window->minWidth = command.minWidth;
			window->minHeight = command.minHeight;
			window->maxWidth = command.maxWidth;
			window->maxHeight = command.maxHeight;
			_ApplyLimits(*window);
			break;

		case Command::kPresent:
			_TakeFrame(*window);
			if (window->visible)
				_Blit(*window);
			break;

		case Command::kDestroy:
		{
			if (window->sdl != NULL)
				SDL_DestroyWindow(window->sdl);
			window->sdl = NULL;
			window->sdlId = 0;

			// Events already under way may still point at the entry, so
			// it goes once the current event is through.
			std::lock_guard<std::mutex> lock(fLock);
			auto found = fWindows.find(command.id);
			fDead.push_back(std::move(found->second));
			fWindows.erase(found);
			break;
		}
	}
}


void
SdlBackend::_Create(Window& window)
{
	if (window.sdl != NULL)
		return;

	uint32 flags = SDL_WINDOW_HIDDEN;
	if (window.resizable)
		flags |= SDL_WINDOW_RESIZABLE;

	window.sdl = SDL_CreateWindow(window.title.c_str(), window.left,
		window.top, window.width, window.height, flags);
	if (window.sdl == NULL) {
		fprintf(stderr, "%s: cannot create window \"%s\": %s\n",
			program_name(), window.title.c_str(), SDL_GetError());
		return;
	}
	window.sdlId = SDL_GetWindowID(window.sdl);
	window.reportedWidth = window.width;
	window.reportedHeight = window.height;
	_ApplyLimits(window);
}


void
SdlBackend::_ApplyLimits(Window& window)
{
	if (window.sdl == NULL)
		return;

	int32 minWidth = clamp_extent(window.minWidth);
	int32 minHeight = clamp_extent(window.minHeight);
	int32 maxWidth = max_c(clamp_extent(window.maxWidth), minWidth);
	int32 maxHeight = max_c(clamp_extent(window.maxHeight), minHeight);

	// SDL refuses a minimum above the current maximum, so widen the
	// maximum first.
	SDL_SetWindowMaximumSize(window.sdl, kMaxExtent, kMaxExtent);
	SDL_SetWindowMinimumSize(window.sdl, minWidth, minHeight);
	SDL_SetWindowMaximumSize(window.sdl, maxWidth, maxHeight);

	// New limits apply to the window as it is, not only to the next drag;
	// window managers leave a window that is already too large alone.
	int width = 0;
	int height = 0;
	SDL_GetWindowSize(window.sdl, &width, &height);
	int fitWidth = min_c(max_c(width, minWidth), maxWidth);
	int fitHeight = min_c(max_c(height, minHeight), maxHeight);
	if (fitWidth != width || fitHeight != height)
		SDL_SetWindowSize(window.sdl, fitWidth, fitHeight);
}


void
SdlBackend::_TakeFrame(Window& window)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (!window.framePending)
		return;
	window.shown.swap(window.pending);
	window.shownWidth = window.pendingWidth;
	window.shownHeight = window.pendingHeight;
	window.framePending = false;
}


void
SdlBackend::_Blit(Window& window)
{
	if (window.sdl == NULL)
		return;

	// The surface goes stale with every resize: fetch it for each present.
	SDL_Surface* target = SDL_GetWindowSurface(window.sdl);
	if (target == NULL)
		return;

	uint32 fill = SDL_MapRGB(target->format, kFillRed, kFillGreen,
		kFillBlue);
	int32 covered = 0;
	int32 coveredHeight = 0;
	if (!window.shown.empty()) {
		SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
			window.shown.data(), window.shownWidth, window.shownHeight, 32,
			window.shownWidth * 4, SDL_PIXELFORMAT_BGRA32);
		if (source != NULL) {
			// The window has no alpha of its own: copy, don't blend.
			SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
			SDL_Rect place = { 0, 0, window.shownWidth, window.shownHeight };
			SDL_BlitSurface(source, NULL, target, &place);
			SDL_FreeSurface(source);
			covered = window.shownWidth;
			coveredHeight = window.shownHeight;
		}
	}

	if (covered < target->w) {
		SDL_Rect strip = { covered, 0, target->w - covered, target->h };
		SDL_FillRect(target, &strip, fill);
	}
	if (coveredHeight < target->h) {
		SDL_Rect strip = { 0, coveredHeight, min_c(covered, target->w),
			target->h - coveredHeight };
		SDL_FillRect(target, &strip, fill);
	}

	SDL_UpdateWindowSurface(window.sdl);
}


void
SdlBackend::_PurgeDead()
{
	fDead.clear();
}


void
SdlBackend::_Dispatch(const SDL_Event& event, DisplayLoopHandler* handler)
{
	if (event.type == fEventType) {
		switch (event.user.code) {
			case kWakeUp:
				// Cleared first: a WakeUp during the handler gets its own
				// call.
				fWakePending = false;
				if (handler != NULL)
					handler->DisplayWakeUp();
				break;
			case kCommands:
				_RunCommands();
				break;
			case kQuit:
				break;
		}
		return;
	}

	switch (event.type) {
		case SDL_QUIT:
			if (handler != NULL)
				handler->DisplayQuitRequested();
			break;

		case SDL_WINDOWEVENT:
			_WindowEvent(event);
			break;

		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP:
		{
			uint32 bit = 0;
			switch (event.button.button) {
				case SDL_BUTTON_LEFT:
					bit = DISPLAY_PRIMARY_BUTTON;
					break;
				case SDL_BUTTON_RIGHT:
					bit = DISPLAY_SECONDARY_BUTTON;
					break;
				case SDL_BUTTON_MIDDLE:
					bit = DISPLAY_TERTIARY_BUTTON;
					break;
				default:
					return;
			}
			bool down = event.type == SDL_MOUSEBUTTONDOWN;
			if (down)
				fButtons |= bit;
			else
				fButtons &= ~bit;

			Window* window = _FindSdl(event.button.windowID);
			if (window == NULL)
				break;
			int32 x = event.button.x;
			int32 y = event.button.y;
			uint32 buttons = fButtons;
			_Notify(*window, [=](DisplayClient* client) {
				if (down)
					client->DisplayMouseDown(x, y, buttons);
				else
					client->DisplayMouseUp(x, y, buttons);
			});
			break;
		}

		case SDL_MOUSEMOTION:
		{
			Window* window = _FindSdl(event.motion.windowID);
			if (window == NULL)
				break;
			int32 x = event.motion.x;
			int32 y = event.motion.y;
			uint32 buttons = fButtons;
			_Notify(*window, [=](DisplayClient* client) {
				client->DisplayMouseMoved(x, y, buttons);
			});
			break;
		}
	}
}


void
SdlBackend::_WindowEvent(const SDL_Event& event)
{
	Window* window = _FindSdl(event.window.windowID);
	if (window == NULL)
		return;

	switch (event.window.event) {
		case SDL_WINDOWEVENT_EXPOSED:
			_Blit(*window);
			break;

		case SDL_WINDOWEVENT_RESIZED:
		case SDL_WINDOWEVENT_SIZE_CHANGED:
		{
			// Rapid resizes arrive merged; the current size is the truth.
			int width = 0;
			int height = 0;
			SDL_GetWindowSize(window->sdl, &width, &height);
			_Blit(*window);
			if (width == window->reportedWidth
				&& height == window->reportedHeight) {
				break;
			}
			window->reportedWidth = width;
			window->reportedHeight = height;
			_Notify(*window, [=](DisplayClient* client) {
				client->DisplayResized(width, height);
			});
			break;
		}

		case SDL_WINDOWEVENT_MOVED:
		{
			// A window manager places a new window as it likes, frame
			// and all; put the content area back where it was asked for.
			if (!window->placed) {
				window->placed = true;
				if (event.window.data1 != window->left
					|| event.window.data2 != window->top) {
					SDL_SetWindowPosition(window->sdl, window->left,
						window->top);
					break;
				}
			}
			int32 left = event.window.data1;
			int32 top = event.window.data2;
			_Notify(*window, [=](DisplayClient* client) {
				client->DisplayMoved(left, top);
			});
			break;
		}

		case SDL_WINDOWEVENT_FOCUS_GAINED:
		case SDL_WINDOWEVENT_FOCUS_LOST:
		{
			bool focused = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
			_Notify(*window, [=](DisplayClient* client) {
				client->DisplayFocusChanged(focused);
			});
			break;
		}

		case SDL_WINDOWEVENT_CLOSE:
			_Notify(*window, [](DisplayClient* client) {
				client->DisplayCloseRequested();
			});
			break;
	}
}


SdlBackend::Window*
SdlBackend::_FindSdl(uint32 sdlId)
{
	if (sdlId == 0)
		return NULL;

	std::lock_guard<std::mutex> lock(fLock);
	for (auto& entry : fWindows) {
		if (entry.second->sdlId == sdlId)
			return entry.second.get();
	}
	return NULL;
}


SdlBackend::Window*
SdlBackend::_Find(display_window_id id)
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fWindows.find(id);
	return found != fWindows.end() ? found->second.get() : NULL;
}


template<typename Callback>
void
SdlBackend::_Notify(Window& window, Callback callback)
{
	std::lock_guard<std::recursive_mutex> callbacks(fCallbackLock);
	DisplayClient* client;
	{
		std::lock_guard<std::mutex> lock(fLock);
		client = window.client;
	}
	if (client != NULL)
		callback(client);
}


DisplayBackend*
CreateSdlBackend()
{
	return new SdlBackend;
}

}	// namespace BPrivate
