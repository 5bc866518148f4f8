/*
 * Keeps windows as entries in a map, each with its state and the last frame presented, and turns a
 * test's actions into queued events. RunLoop() takes the events out in order and calls the
 * window's client from the thread that runs it, while windows and tests call in from other
 * threads. One mutex, fLock, guards this shared state and is released during the calls to clients.
 * fLoopCondition wakes the loop when there is work; fStateCondition wakes those who wait for a
 * window, a frame or the end of a dispatch. The free functions at the end pass their calls on to
 * the single instance.
 */
#include "HeadlessBackend.h"

#include <string.h>

#include <algorithm>
#include <chrono>


namespace BPrivate {


// A fixed point on the steady clock: a wait woken early goes on to the same deadline, and a change
// of the system time does not move it.
static std::chrono::steady_clock::time_point
deadline_after(int timeoutMs)
{
	return std::chrono::steady_clock::now()
		+ std::chrono::milliseconds(timeoutMs);
}


// Expects min <= max. With limits of 100 and 4000, 5000 becomes 4000 and 20 becomes 100.
static int32
clamp(int32 value, int32 min, int32 max)
{
	return value < min ? min : value > max ? max : value;
}


// Ids count up from 1, so none equals the -1 in fDispatching that stands for no client being
// called.
HeadlessBackend::HeadlessBackend()
	:
	fNextId(1),
	fWakePending(false),
	fQuit(false),
	fInLoop(false),
	fDispatching(-1)
{
}


HeadlessBackend::~HeadlessBackend()
{
}


// The first call creates the object; the language makes that happen once even when several threads
// call at the same time.
HeadlessBackend*
HeadlessBackend::Instance()
{
	// Never deleted: window threads may outlive static destruction.
	static HeadlessBackend* sInstance = new HeadlessBackend;
	return sInstance;
}


status_t
HeadlessBackend::Init()
{
	return B_OK;
}


// Each turn does one thing, in this order: quit, wake-up, one event. The lock is open during every
// callback, because a client may call back into the backend, whose methods take the same
// non-recursive mutex.
void
HeadlessBackend::RunLoop(DisplayLoopHandler* handler)
{
	std::unique_lock<std::mutex> locker(fLock);
	fInLoop = true;
	fLoopThread = std::this_thread::get_id();

	while (!fQuit) {
		// Comes before the test for an empty queue, since a resize that has settled by now becomes
		// an event here.
		std::chrono::steady_clock::time_point due = _QueueSettled();
		if (!fQuit && !fWakePending && fEvents.empty()) {
			// Woken by anything: a new resize may be due sooner.
			if (due == std::chrono::steady_clock::time_point::max())
				fLoopCondition.wait(locker);
			else
				fLoopCondition.wait_until(locker, due);
			continue;
		}
		if (fQuit)
			break;

		if (fWakePending) {
			// Cleared before the handler runs, so a WakeUp() during the call earns another turn.
			// Several before it are merged into one call.
			fWakePending = false;
			locker.unlock();
			handler->DisplayWakeUp();
			locker.lock();
			continue;
		}

		Event event = fEvents.front();
		fEvents.pop_front();
		auto found = fWindows.find(event.id);
		// The window was destroyed after the event was queued. The event is dropped, but Flush()
		// must still hear of it, as it may have been the last one.
		if (found == fWindows.end()) {
			fStateCondition.notify_all();
			continue;
		}
		DisplayClient* client = found->second.client;
		// Set before the lock opens, so that DestroyWindow() on another thread waits for this call
		// and the client stays valid throughout it. The iterator must not be used after the
		// unlock, as the entry may be erased meanwhile.
		fDispatching = event.id;
		locker.unlock();

		// What a and b mean depends on the kind: a size, a position or a point. c holds the
		// buttons, or the focus as 0 or 1.
		switch (event.kind) {
			case kResized:
				client->DisplayResized(event.a, event.b);
				break;
			case kMoved:
				client->DisplayMoved(event.a, event.b);
				break;
			case kMouseDown:
				client->DisplayMouseDown(event.a, event.b, event.c);
				break;
			case kMouseUp:
				client->DisplayMouseUp(event.a, event.b, event.c);
				break;
			case kMouseMoved:
				client->DisplayMouseMoved(event.a, event.b, event.c);
				break;
			case kCloseRequested:
				client->DisplayCloseRequested();
				break;
			case kFocusChanged:
				client->DisplayFocusChanged(event.c != 0);
				break;
			case kKeyDown:
				client->DisplayKeyDown(event.key);
				break;
			case kKeyUp:
				client->DisplayKeyUp(event.key);
				break;
		}

		locker.lock();
		fDispatching = -1;
		// Lets a DestroyWindow() that waits for this client go on, and Flush() look at the queue
		// again.
		fStateCondition.notify_all();
	}

	// Ready for the next run in this process.
	fQuit = false;
	fInLoop = false;
	fLoopThread = std::thread::id();
	// Flush() gives up once fInLoop is false. Events still queued are kept and go to the next run.
	fStateCondition.notify_all();
}


void
HeadlessBackend::WakeUp()
{
	std::lock_guard<std::mutex> locker(fLock);
	// The flag is set under the lock, so a wake-up that comes between the loop's test and its wait
	// is not lost.
	fWakePending = true;
	fLoopCondition.notify_all();
}


// The callback under way is finished, then the loop ends before the next event. A quit requested
// before RunLoop() starts ends that run at once.
void
HeadlessBackend::QuitLoop()
{
	std::lock_guard<std::mutex> locker(fLock);
	fQuit = true;
	fLoopCondition.notify_all();
}


// The client is kept as a plain pointer and must stay valid until DestroyWindow() has returned.
// The window starts hidden and without a frame.
display_window_id
HeadlessBackend::CreateWindow(const display_window_setup& setup,
	DisplayClient* client)
{
	std::lock_guard<std::mutex> locker(fLock);
	display_window_id id = fNextId++;
	Window& window = fWindows[id];
	window.client = client;
	headless::window_state& state = window.state;
	state.id = id;
	state.title = setup.title != NULL ? setup.title : "";
	state.left = setup.left;
	state.top = setup.top;
	state.width = setup.width;
	state.height = setup.height;
	state.visible = false;
	state.flags = setup.flags;
	state.minWidth = setup.minWidth;
	state.minHeight = setup.minHeight;
	state.maxWidth = setup.maxWidth;
	state.maxHeight = setup.maxHeight;
	state.frames = 0;
	fStateCondition.notify_all();
	return id;
}


void
HeadlessBackend::ShowWindow(display_window_id id)
{
	std::lock_guard<std::mutex> locker(fLock);
	auto found = fWindows.find(id);
	if (found == fWindows.end())
		return;
	found->second.state.visible = true;
	fStateCondition.notify_all();
}


void
HeadlessBackend::HideWindow(display_window_id id)
{
	std::lock_guard<std::mutex> locker(fLock);
	auto found = fWindows.find(id);
	if (found == fWindows.end())
		return;
	found->second.state.visible = false;
	fStateCondition.notify_all();
}


// The limits apply to later calls of Resize(); the present size is left as it is, even if it now
// lies outside them.
void
HeadlessBackend::SetWindowSizeLimits(display_window_id id, int32 minWidth,
	int32 minHeight, int32 maxWidth, int32 maxHeight)
{
	std::lock_guard<std::mutex> locker(fLock);
	auto found = fWindows.find(id);
	if (found == fWindows.end())
		return;
	headless::window_state& state = found->second.state;
	state.minWidth = minWidth;
	state.minHeight = minHeight;
	state.maxWidth = maxWidth;
	state.maxHeight = maxHeight;
}


// The program's own resize: it queues no event and does not look at the size limits, but keeps
// each side at 1 or more.
void
HeadlessBackend::SetWindowSize(display_window_id id, int32 width,
	int32 height)
{
	std::lock_guard<std::mutex> locker(fLock);
	auto found = fWindows.find(id);
	if (found == fWindows.end())
		return;
	headless::window_state& state = found->second.state;
	state.width = max_c(width, 1);
	state.height = max_c(height, 1);
	// A user's resize still settling is dropped. It would be reported with the size current at
	// that time, which is now the program's own.
	found->second.resizePending = false;
}


// Copies the pixels, so the caller may reuse its memory on return. Empty frames and rows shorter
// than four bytes per pixel are ignored.
void
HeadlessBackend::PresentFrame(display_window_id id, const uint8* bits,
	int32 width, int32 height, int32 bytesPerRow)
{
	if (bits == NULL || width <= 0 || height <= 0 || bytesPerRow < width * 4)
		return;

	std::lock_guard<std::mutex> locker(fLock);
	auto found = fWindows.find(id);
	if (found == fWindows.end())
		return;
	Window& window = found->second;
	headless::frame& frame = window.frame;
	frame.width = width;
	frame.height = height;
	frame.bytesPerRow = width * 4;
	frame.bits.resize((size_t)frame.bytesPerRow * height);
	// Rows are stored without padding: at a width of 3 and 16 bytes per row, 12 bytes of each are
	// kept.
	for (int32 y = 0; y < height; y++) {
		memcpy(frame.bits.data() + (size_t)y * frame.bytesPerRow,
			bits + (size_t)y * bytesPerRow, frame.bytesPerRow);
	}
	// The first frame gets serial 1, which leaves 0 to mean that none was presented.
	frame.serial = ++window.state.frames;
	fStateCondition.notify_all();
}


// Takes the pixels over by a swap instead of a copy. The caller gets the previous frame's buffer
// in return, which is empty the first time and may have another size, so it must be resized before
// drawing. A buffer with padding or of another length is copied and stays with the caller.
void
HeadlessBackend::PresentFrameBuffer(display_window_id id,
	std::vector<uint8>& buffer, int32 width, int32 height, int32 bytesPerRow)
{
	if (width <= 0 || height <= 0 || bytesPerRow != width * 4
		|| buffer.size() != (size_t)bytesPerRow * height) {
		PresentFrame(id, buffer.data(), width, height, bytesPerRow);
		return;
	}

	std::lock_guard<std::mutex> locker(fLock);
	auto found = fWindows.find(id);
	if (found == fWindows.end())
		return;
	Window& window = found->second;
	headless::frame& frame = window.frame;
	frame.bits.swap(buffer);
	frame.width = width;
	frame.height = height;
	frame.bytesPerRow = bytesPerRow;
	frame.serial = ++window.state.frames;
	fStateCondition.notify_all();
}


void
HeadlessBackend::DestroyWindow(display_window_id id)
{
	std::unique_lock<std::mutex> locker(fLock);
	// Erased first, so the loop can start no further call for this id; then the call under way is
	// waited for. On the loop thread that wait would be for itself and never end, so a client may
	// destroy its window from its own callback.
	fWindows.erase(id);
	if (!_OnLoopThread()) {
		fStateCondition.wait(locker, [this, id] {
			return fDispatching != id;
		});
	}
	fStateCondition.notify_all();
}


// #pragma mark - test side


std::vector<display_window_id>
HeadlessBackend::Windows()
{
	std::lock_guard<std::mutex> locker(fLock);
	std::vector<display_window_id> ids;
	// The map is sorted by id and ids only grow, so the oldest window comes first.
	for (auto& entry : fWindows)
		ids.push_back(entry.first);
	return ids;
}


bool
HeadlessBackend::GetState(display_window_id id,
	headless::window_state* state)
{
	std::lock_guard<std::mutex> locker(fLock);
	auto found = fWindows.find(id);
	if (found == fWindows.end())
		return false;
	*state = found->second.state;
	return true;
}


bool
HeadlessBackend::WaitForVisible(display_window_id* id, int timeoutMs)
{
	std::unique_lock<std::mutex> locker(fLock);
	return fStateCondition.wait_until(locker, deadline_after(timeoutMs),
		[this, id] {
			// From the highest id down, so the newest visible window wins. The caller's id is
			// written only on success.
			for (auto it = fWindows.rbegin(); it != fWindows.rend(); ++it) {
				if (it->second.state.visible) {
					*id = it->first;
					return true;
				}
			}
			return false;
		});
}


// An id that never existed counts as gone and returns true at once.
bool
HeadlessBackend::WaitForGone(display_window_id id, int timeoutMs)
{
	std::unique_lock<std::mutex> locker(fLock);
	return fStateCondition.wait_until(locker, deadline_after(timeoutMs),
		[this, id] { return fWindows.find(id) == fWindows.end(); });
}


// The state takes the new size at once; the client hears of it later from the loop. For an unknown
// window the applied sizes are not written.
void
HeadlessBackend::Resize(display_window_id id, int32 width, int32 height,
	int32* appliedWidth, int32* appliedHeight)
{
	bool outline;
	{
		// The block ends before _Queue(), which takes the same lock.
		std::lock_guard<std::mutex> locker(fLock);
		auto found = fWindows.find(id);
		if (found == fWindows.end())
			return;
		headless::window_state& state = found->second.state;
		state.width = clamp(width, state.minWidth, state.maxWidth);
		state.height = clamp(height, state.minHeight, state.maxHeight);
		width = state.width;
		height = state.height;
		outline = (state.flags & DISPLAY_WINDOW_OUTLINE_RESIZE) != 0;
		if (outline) {
			// Reported once the drag has settled, with the size then.
			found->second.resizePending = true;
			// Each further resize moves this time on, so a quick run of 50 sizes ends in one event
			// with the last of them.
			found->second.settleAt = std::chrono::steady_clock::now()
				+ std::chrono::milliseconds(kDisplaySettleTime);
			// The loop may be waiting without a time limit and has to work out the new one.
			fLoopCondition.notify_all();
		}
	}
	if (appliedWidth != NULL)
		*appliedWidth = width;
	if (appliedHeight != NULL)
		*appliedHeight = height;
	if (!outline)
		_Queue(Event{kResized, id, width, height, 0});
}


void
HeadlessBackend::Move(display_window_id id, int32 left, int32 top)
{
	{
		std::lock_guard<std::mutex> locker(fLock);
		auto found = fWindows.find(id);
		if (found == fWindows.end())
			return;
		found->second.state.left = left;
		found->second.state.top = top;
	}
	_Queue(Event{kMoved, id, left, top, 0});
}


// The id is not checked here: an event for an unknown window is dropped when the loop reaches it.
void
HeadlessBackend::Mouse(display_window_id id, int kind, int32 x, int32 y,
	uint32 buttons)
{
	_Queue(Event{kind, id, x, y, buttons});
}


void
HeadlessBackend::Close(display_window_id id)
{
	_Queue(Event{kCloseRequested, id, 0, 0, 0});
}


void
HeadlessBackend::Focus(display_window_id id, bool focused)
{
	_Queue(Event{kFocusChanged, id, 0, 0, focused ? 1u : 0u});
}


void
HeadlessBackend::Key(display_window_id id, bool down, const display_key& key)
{
	Event event{down ? kKeyDown : kKeyUp, id, 0, 0, 0};
	event.key = key;
	_Queue(event);
}


bool
HeadlessBackend::WaitForFrame(display_window_id id, uint64 afterSerial,
	int32 width, int32 height, headless::frame* result, int timeoutMs)
{
	std::unique_lock<std::mutex> locker(fLock);
	bool found = fStateCondition.wait_until(locker, deadline_after(timeoutMs),
		[&] {
			// Only the latest frame is looked at. After serial 3, waiting for 851 x 601, a frame 4
			// of 700 x 500 does not end the wait but a frame 5 of 851 x 601 does. A missing window
			// fails only when the time is up.
			auto it = fWindows.find(id);
			if (it == fWindows.end())
				return false;
			const headless::frame& frame = it->second.frame;
			return frame.serial > afterSerial
				&& (width < 0 || frame.width == width)
				&& (height < 0 || frame.height == height);
		});
	// The lock has been held since the match, so the entry exists and still holds the frame that
	// was found.
	if (found && result != NULL)
		*result = fWindows[id].frame;
	return found;
}


void
HeadlessBackend::Flush()
{
	std::unique_lock<std::mutex> locker(fLock);
	// An empty queue is not enough: the last event has left it while its client is still being
	// called. There is no time limit, but the wait ends if no loop is running.
	fStateCondition.wait(locker, [this] {
		return (fEvents.empty() && fDispatching < 0) || !fInLoop;
	});
}


bool
HeadlessBackend::Capture(display_window_id id, headless::frame* result)
{
	std::lock_guard<std::mutex> locker(fLock);
	auto found = fWindows.find(id);
	if (found == fWindows.end() || found->second.frame.serial == 0)
		return false;
	*result = found->second.frame;
	return true;
}


// Takes the lock itself, so callers must have released it.
void
HeadlessBackend::_Queue(const Event& event)
{
	std::lock_guard<std::mutex> locker(fLock);
	fEvents.push_back(event);
	fLoopCondition.notify_all();
}


// Must be called with the lock held, which is why it adds to fEvents directly. Returns when the
// next resize is due, or the maximum for none. With two due at 40 and 90 ms and the time at 50,
// the first is queued and 90 is returned.
std::chrono::steady_clock::time_point
HeadlessBackend::_QueueSettled()
{
	std::chrono::steady_clock::time_point now
		= std::chrono::steady_clock::now();
	std::chrono::steady_clock::time_point next
		= std::chrono::steady_clock::time_point::max();
	for (auto& entry : fWindows) {
		Window& window = entry.second;
		if (!window.resizePending)
			continue;
		if (window.settleAt > now) {
			next = std::min(next, window.settleAt);
			continue;
		}
		window.resizePending = false;
		fEvents.push_back(Event{kResized, entry.first, window.state.width,
			window.state.height, 0});
	}
	return next;
}


// Reads the loop's fields without locking, so the caller holds the lock.
bool
HeadlessBackend::_OnLoopThread() const
{
	return fInLoop && fLoopThread == std::this_thread::get_id();
}


// #pragma mark - the test API


namespace headless {


void
Select()
{
	DisplayBackend::SetDefault(HeadlessBackend::Instance());
}


std::vector<display_window_id>
Windows()
{
	return HeadlessBackend::Instance()->Windows();
}


bool
GetWindowState(display_window_id id, window_state* state)
{
	return HeadlessBackend::Instance()->GetState(id, state);
}


bool
WaitForVisibleWindow(display_window_id* id, int timeoutMs)
{
	return HeadlessBackend::Instance()->WaitForVisible(id, timeoutMs);
}


bool
WaitForWindowGone(display_window_id id, int timeoutMs)
{
	return HeadlessBackend::Instance()->WaitForGone(id, timeoutMs);
}


void
InjectResize(display_window_id id, int32 width, int32 height,
	int32* appliedWidth, int32* appliedHeight)
{
	HeadlessBackend::Instance()->Resize(id, width, height, appliedWidth,
		appliedHeight);
}


void
InjectMove(display_window_id id, int32 left, int32 top)
{
	HeadlessBackend::Instance()->Move(id, left, top);
}


void
InjectMouseDown(display_window_id id, int32 x, int32 y, uint32 buttons)
{
	HeadlessBackend::Instance()->Mouse(id, HeadlessBackend::kMouseDown, x, y,
		buttons);
}


void
InjectMouseUp(display_window_id id, int32 x, int32 y, uint32 buttons)
{
	HeadlessBackend::Instance()->Mouse(id, HeadlessBackend::kMouseUp, x, y,
		buttons);
}


void
InjectMouseMoved(display_window_id id, int32 x, int32 y, uint32 buttons)
{
	HeadlessBackend::Instance()->Mouse(id, HeadlessBackend::kMouseMoved, x, y,
		buttons);
}


void
InjectClose(display_window_id id)
{
	HeadlessBackend::Instance()->Close(id);
}


void
InjectFocus(display_window_id id, bool focused)
{
	HeadlessBackend::Instance()->Focus(id, focused);
}


static display_key
make_key(uint32 key, uint32 modifiers, const char* bytes, bool repeat)
{
	// Zeroed first: as at most one byte less than the array is copied, the text stays terminated.
	// Longer text is cut, and NULL leaves it empty.
	display_key result = {};
	result.key = key;
	result.modifiers = modifiers;
	result.flags = repeat ? DISPLAY_KEY_REPEAT : 0;
	if (bytes != NULL)
		strncpy(result.bytes, bytes, sizeof(result.bytes) - 1);
	return result;
}


void
InjectKeyDown(display_window_id id, uint32 key, uint32 modifiers,
	const char* bytes, bool repeat)
{
	HeadlessBackend::Instance()->Key(id, true,
		make_key(key, modifiers, bytes, repeat));
}


void
InjectKeyUp(display_window_id id, uint32 key, uint32 modifiers,
	const char* bytes)
{
	HeadlessBackend::Instance()->Key(id, false,
		make_key(key, modifiers, bytes, false));
}


bool
WaitForFrame(display_window_id id, uint64 afterSerial, int32 width,
	int32 height, frame* result, int timeoutMs)
{
	return HeadlessBackend::Instance()->WaitForFrame(id, afterSerial, width,
		height, result, timeoutMs);
}


void
Flush()
{
	HeadlessBackend::Instance()->Flush();
}


bool
CaptureFrame(display_window_id id, frame* result)
{
	return HeadlessBackend::Instance()->Capture(id, result);
}


}	// namespace headless

}	// namespace BPrivate
