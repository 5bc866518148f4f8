/*
 * Runs a window between the display and its views. Display events arrive on the display's loop
 * thread, where the client only posts them as messages; DispatchMessage takes them up on the
 * window's thread and passes them on to the resize, mouse, key and activation code. Show creates
 * the display window and starts that thread. Later changes go through _RequestUpdate, which keeps
 * one _UPDATE_ message pending at a time, and its handler lays out if needed and draws the whole
 * view tree into one buffer for the display. A negative displayWindow in fData means that there is
 * no display window to talk to.
 */
#include <Window.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <memory>
#include <mutex>
#include <vector>

#include <Application.h>
#include <Bitmap.h>
#include <IconUtils.h>
#include <Layout.h>
#include <Message.h>
#include <Resources.h>
#include <View.h>

#include "app/LooperPrivate.h"
#include "display/DisplayBackend.h"
#include "interface/ViewPrivate.h"

using BPrivate::DisplayBackend;
using BPrivate::display_window_id;


enum {
	// the first Show: lay out, render, then let the display show it
	kMsgFirstShow = '_SHW'
};

// Window sizes beyond what a display can take are capped there.
static const int32 kMaxPixels = 1 << 20;

// A press this soon after the window became active is the click that
// activated it: a window manager activates a window on the press and only
// then lets the press through, so both arrive together.
static const int64 kActivationClickTime = 100000;	// microseconds


// The clock is monotonic, so setting the system time does not disturb differences. _Mouse
// subtracts the time of activation from the time of a press, so both stamps have to come from
// here.
static int64
now_microseconds()
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (int64)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}


// The toolkit measure (w spans w + 1 pixels) to whole pixels.
static int32
to_pixels(float extent)
{
	// An extent of 99 gives 100 pixels and 99.5 gives 101. The sum stays a double until it has
	// been held to its range, because converting an out-of-range value to int32 is undefined.
	double pixels = floor((double)extent + 0.5) + 1;
	if (pixels < 1)
		return 1;
	if (pixels > kMaxPixels)
		return kMaxPixels;
	return (int32)pixels;
}


// The application's icon (its 'VICN' resource) at the sizes taskbars and
// window switchers show, as the display takes it: 0xAARRGGBB pixels.
// Rendered once for the process; empty sizes where there is none.
static const std::vector<std::vector<uint32> >&
application_icons()
{
	static const int32 kSizes[] = { 16, 32, 48, 64, 128 };
	// Each window runs its own thread and may ask at the same time. call_once makes the others
	// wait until the list is filled; after that it does not change, so it can be read without a
	// lock and pointers into it stay valid.
	static std::once_flag sOnce;
	static std::vector<std::vector<uint32> > sIcons;
	std::call_once(sOnce, [] {
		BResources* resources = BApplication::AppResources();
		size_t size = 0;
		const void* data = resources != NULL
			? resources->LoadResource('VICN', "BEOS:ICON", &size) : NULL;
		// Returning here still counts as the one run, so an application without an icon is not
		// searched again for its next window.
		if (data == NULL)
			return;
		for (int32 pixels : kSizes) {
			BBitmap bitmap(BRect(0, 0, pixels - 1, pixels - 1), B_RGBA32);
			// A size that fails is left out, so the list can be shorter than kSizes and an index
			// into one does not fit the other. _SetIcon therefore works out each size from the
			// number of pixels.
			if (bitmap.InitCheck() != B_OK
				|| BIconUtils::GetVectorIcon((const uint8*)data, size,
					&bitmap) != B_OK)
				continue;
			std::vector<uint32> icon((size_t)pixels * pixels);
			for (int32 y = 0; y < pixels; y++) {
				const uint8* row = (const uint8*)bitmap.Bits()
					+ (size_t)y * bitmap.BytesPerRow();
				for (int32 x = 0; x < pixels; x++) {
					const uint8* pixel = row + x * 4;
					// B_RGBA32 holds blue, green, red, alpha in memory order. The bytes 10 20 30
					// FF (hex) become 0xFF302010.
					icon[(size_t)y * pixels + x] = (uint32)pixel[3] << 24
						| (uint32)pixel[2] << 16 | (uint32)pixel[1] << 8
						| pixel[0];
				}
			}
			sIcons.push_back(std::move(icon));
		}
	});
	return sIcons;
}


namespace BPrivate {

// Turns display events into the window's messages. Runs on the display's
// loop thread and only posts.
class WindowDisplayClient : public DisplayClient {
public:
								// The window is not owned. It creates this client in Show and
								// deletes it in its destructor, after the display window is gone.
								WindowDisplayClient(BWindow* window)
									: fWindow(window) {}

	virtual	void				DisplayResized(int32 width, int32 height)
									{
										BMessage message(B_WINDOW_RESIZED);
										message.AddInt64("when",
											now_microseconds());
										// Back from whole pixels to the toolkit measure: 640
										// pixels are a width of 639, which to_pixels turns into
										// 640 again.
										message.AddFloat("width", width - 1);
										message.AddFloat("height", height - 1);
										fWindow->PostMessage(&message);
									}
	virtual	void				DisplayMoved(int32 left, int32 top)
									{
										BMessage message(B_WINDOW_MOVED);
										message.AddInt64("when",
											now_microseconds());
										_AddPoint(&message, left, top);
										fWindow->PostMessage(&message);
									}
	virtual	void				DisplayMouseDown(int32 x, int32 y,
									uint32 buttons)
									{ _PostMouse(B_MOUSE_DOWN, x, y, buttons); }
	virtual	void				DisplayMouseUp(int32 x, int32 y,
									uint32 buttons)
									{ _PostMouse(B_MOUSE_UP, x, y, buttons); }
	virtual	void				DisplayMouseMoved(int32 x, int32 y,
									uint32 buttons)
									{ _PostMouse(B_MOUSE_MOVED, x, y,
										buttons); }
	virtual	void				DisplayCloseRequested()
									{ fWindow->PostMessage(B_QUIT_REQUESTED); }
	virtual	void				DisplayFocusChanged(bool focused)
									{
										BMessage message(B_WINDOW_ACTIVATED);
										message.AddInt64("when",
											now_microseconds());
										message.AddBool("active", focused);
										fWindow->PostMessage(&message);
									}
	virtual	void				DisplayKeyDown(const display_key& key)
									{ _PostKey(B_KEY_DOWN, key); }
	virtual	void				DisplayKeyUp(const display_key& key)
									{ _PostKey(B_KEY_UP, key); }

private:
			void				_AddPoint(BMessage* message, float x, float y)
									{
										// The point travels as raw bytes. find_point reads it
										// back, so name, type and size have to match there.
										BPoint where(x, y);
										message->AddData("where",
											B_POINT_TYPE, &where,
											sizeof(where));
									}
			void				_PostMouse(uint32 what, int32 x, int32 y,
									uint32 buttons)
									{
										BMessage message(what);
										message.AddInt64("when",
											now_microseconds());
										_AddPoint(&message, x, y);
										message.AddInt32("buttons",
											(int32)buttons);
										fWindow->PostMessage(&message);
									}

			void				_PostKey(uint32 what, const display_key& key)
									{
										BMessage message(what);
										message.AddInt64("when",
											now_microseconds());
										message.AddInt32("key",
											(int32)key.key);
										message.AddInt32("modifiers",
											(int32)key.modifiers);
										// One byte longer than the key's own array, so that the
										// text is terminated even when the key fills the array
										// completely.
										char bytes[sizeof(key.bytes) + 1];
										memcpy(bytes, key.bytes,
											sizeof(key.bytes));
										bytes[sizeof(key.bytes)] = '\0';
										message.AddString("bytes", bytes);
										// One "byte" entry for each byte of the UTF-8 text,
										// without the terminator. A key that types nothing adds
										// none.
										for (const char* byte = bytes;
												*byte != '\0'; byte++)
											message.AddInt8("byte", *byte);
										// The cast keeps bytes above 127 positive: a first byte of
										// 0xC3 is stored as 195, not as -61.
										message.AddInt32("raw_char",
											(uint8)bytes[0]);
										// The field exists just for repeats, so its presence alone
										// tells a held key from a fresh press.
										if ((key.flags & DISPLAY_KEY_REPEAT)
												!= 0)
											message.AddInt32("be:key_repeat",
												1);
										fWindow->PostMessage(&message);
									}

			BWindow*			fWindow;
};


struct window_data {
			DisplayBackend*		backend = NULL;
			display_window_id	displayWindow = -1;
			WindowDisplayClient* client = NULL;
			// The pixels of a frame, kept between renders so that the memory can be used again.
			// _Render exchanges it with the display.
			std::vector<uint8>	frame;
			// Set once Quit has started on the window's own thread, so that a second call does not
			// post the application's quit request again.
			bool				quitting = false;
			// The limits last given to the display, in pixels: minimum width, minimum height,
			// maximum width, maximum height. SetSizeLimits takes its arguments in another order.
			int32				limits[4] = {0, 0, 0, 0};
};

}	// namespace BPrivate


// Copies the position out of a message. If the field is missing or has the wrong size, it returns
// false and leaves the point as it was.
static bool
find_point(const BMessage* message, BPoint* point)
{
	const void* data;
	ssize_t size;
	if (message->FindData("where", B_POINT_TYPE, &data, &size) != B_OK
		|| size != (ssize_t)sizeof(BPoint))
		return false;
	memcpy(point, data, sizeof(BPoint));
	return true;
}


// The window starts hidden, with a show level of 1 that the first Show brings down to 0. An
// fActivatedAt of -1 means that it has not been active yet. The top view is created here and stays
// until the destructor, so the methods that pass calls on to it do not check for NULL.
BWindow::BWindow(BRect frame, const char* title, window_type type,
	uint32 flags, uint32 workspace)
	:
	BLooper(title),
	fTitle(strdup(title != NULL ? title : "")),
	fFrame(frame),
	fType(type),
	fFlags(flags),
	fWorkspaces(workspace),
	fTopView(NULL),
	fFocus(NULL),
	fMouseTarget(NULL),
	fActivatedAt(-1),
	fClickedSinceActivation(false),
	fSwallowingClick(false),
	fShown(false),
	fShowLevel(1),
	fActive(false),
	fUpdatePending(false),
	fLayoutValid(false),
	fMinWidth(0),
	fMaxWidth(32768),
	fMinHeight(0),
	fMaxHeight(32768),
	fData(new BPrivate::window_data)
{
	_Data()->joinWithApplication = true;
	fTopView = new BView(Bounds(), "top view", B_FOLLOW_ALL, 0);
	fTopView->_Attach(this);
	if (be_app != NULL)
		be_app->_AddWindow(this);
}


BWindow::~BWindow()
{
	if (be_app != NULL)
		be_app->_RemoveWindow(this);

	// The display window goes first because the backend was given the client and could still call
	// it. Quit may have destroyed the window already, in which case the id is -1.
	if (fData->displayWindow >= 0) {
		fData->backend->DestroyWindow(fData->displayWindow);
		fData->displayWindow = -1;
	}
	delete fData->client;
	fData->client = NULL;

	BView* topView = fTopView;
	delete topView;
	fTopView = NULL;

	free(fTitle);
	delete fData;
}


// #pragma mark - hooks


void
BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	// The cases below are for messages to the window itself. Those for a view or another handler
	// take the ordinary looper path.
	if (handler != this) {
		BLooper::DispatchMessage(message, handler);
		return;
	}

	switch (message->what) {
		case kMsgFirstShow:
			// This render covers what the layout invalidates.
			fUpdatePending = true;
			_Layout();
			_Render();
			fUpdatePending = false;
			_SetIcon();
			fData->backend->ShowWindow(fData->displayWindow);
			break;

		case B_WINDOW_RESIZED:
			// Only the last of a burst reaches the views.
			if (!_HasQueued(B_WINDOW_RESIZED))
				_Resized(message);
			break;

		case B_WINDOW_MOVED:
		{
			BPoint where;
			if (find_point(message, &where)) {
				fFrame.OffsetTo(where);
				FrameMoved(where);
			}
			break;
		}

		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
			_Mouse(message);
			break;

		case B_KEY_DOWN:
		case B_KEY_UP:
			_Key(message);
			break;

		case B_WINDOW_ACTIVATED:
		{
			bool active;
			if (message->FindBool("active", &active) != B_OK)
				break;
			// Only the change from inactive to active starts the time for the activating click. A
			// repeated activation message neither restarts it nor forgets a click already seen.
			if (active && !fActive) {
				int64 when;
				fActivatedAt = message->FindInt64("when", &when) == B_OK
					? when : now_microseconds();
				fClickedSinceActivation = false;
			}
			fActive = active;
			WindowActivated(active);
			if (fFocus != NULL)
				fFocus->WindowActivated(active);
			_RequestUpdate();
			break;
		}

		case _UPDATE_:
			// Cleared before the work, so that an invalidation made during layout or drawing posts
			// a new message and is not lost.
			fUpdatePending = false;
			// A resize has already laid out the views in _ApplySize, so then just the drawing is
			// left.
			if (!fLayoutValid)
				_Layout();
			_Render();
			break;

		default:
			BLooper::DispatchMessage(message, handler);
			break;
	}
}


void
BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}


void
BWindow::FrameMoved(BPoint)
{
}


void
BWindow::FrameResized(float, float)
{
}


void
BWindow::WindowActivated(bool)
{
}


bool
BWindow::QuitRequested()
{
	return true;
}


void
BWindow::Quit()
{
	if (IsRunning() && Thread() == BPrivate::current_thread_id()
		&& !fData->quitting) {
		fData->quitting = true;
		if (fData->displayWindow >= 0) {
			// Takes the window off the display before the looper winds down. The id of -1 keeps
			// the destructor from destroying it a second time and makes _Render return early.
			fData->backend->DestroyWindow(fData->displayWindow);
			fData->displayWindow = -1;
		}
		if ((fFlags & B_QUIT_ON_WINDOW_CLOSE) != 0 && be_app != NULL)
			be_app->PostMessage(B_QUIT_REQUESTED);
	}
	BLooper::Quit();
}


void
BWindow::Show()
{
	Lock();
	// Show and Hide nest. After two calls of Hide on a visible window the level is 2, and one Show
	// brings it to 1, which is still hidden. The same holds before the first showing: Hide, then
	// Show leaves the level at 1, and the next Show creates the window.
	fShowLevel--;
	if (fShowLevel != 0 || fShown) {
		if (fShowLevel == 0 && fData->displayWindow >= 0)
			fData->backend->ShowWindow(fData->displayWindow);
		Unlock();
		return;
	}

	// First showing: the window gets its place on the display and its
	// thread, which lays it out and draws it before it becomes visible.
	fShown = true;
	fData->backend = DisplayBackend::Default();
	// Comes before the frame is clamped, so that the first size already respects what the layout
	// needs. There is no display window yet, so the limits are just stored here and go out with
	// the setup below.
	_UpdateSizeLimits();
	float width = min_c(max_c(fFrame.Width(), fMinWidth), fMaxWidth);
	float height = min_c(max_c(fFrame.Height(), fMinHeight), fMaxHeight);
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;

	BPrivate::display_window_setup setup;
	setup.title = fTitle;
	// Rounds to the nearest pixel with halves going up, also left of zero: -10.7 becomes -11,
	// where a plain cast would give -10.
	setup.left = (int32)floorf(fFrame.left + 0.5f);
	setup.top = (int32)floorf(fFrame.top + 0.5f);
	setup.width = to_pixels(fFrame.Width());
	setup.height = to_pixels(fFrame.Height());
	setup.flags = 0;
	if ((fFlags & B_NOT_RESIZABLE) == 0)
		setup.flags |= BPrivate::DISPLAY_WINDOW_RESIZABLE;
	if ((fFlags & B_OUTLINE_RESIZE) != 0)
		setup.flags |= BPrivate::DISPLAY_WINDOW_OUTLINE_RESIZE;
	// The display needs a real colour to fill with, so a transparent top view is replaced by the
	// panel background.
	rgb_color background = fTopView->ViewColor();
	if (background == B_TRANSPARENT_32_BIT)
		background = ui_color(B_PANEL_BACKGROUND_COLOR);
	setup.background[0] = background.red;
	setup.background[1] = background.green;
	setup.background[2] = background.blue;
	setup.minWidth = to_pixels(fMinWidth);
	setup.minHeight = to_pixels(fMinHeight);
	setup.maxWidth = to_pixels(fMaxWidth);
	setup.maxHeight = to_pixels(fMaxHeight);
	// Remembered so that SetSizeLimits can tell later whether anything changed for the display.
	fData->limits[0] = setup.minWidth;
	fData->limits[1] = setup.minHeight;
	fData->limits[2] = setup.maxWidth;
	fData->limits[3] = setup.maxHeight;

	fData->client = new BPrivate::WindowDisplayClient(this);
	fData->displayWindow = fData->backend->CreateWindow(setup, fData->client);

	PostMessage(kMsgFirstShow);
	Unlock();
	Run();
}


void
BWindow::Hide()
{
	Lock();
	fShowLevel++;
	// Just the step from 0 to 1 hides the window; deeper calls only count.
	if (fShowLevel == 1 && fData->displayWindow >= 0)
		fData->backend->HideWindow(fData->displayWindow);
	Unlock();
}


bool
BWindow::IsHidden() const
{
	return fShowLevel > 0;
}


// Layout and children belong to the top view. This method and the child methods below hand their
// calls on to it.
void
BWindow::SetLayout(BLayout* layout)
{
	fTopView->SetLayout(layout);
}


BLayout*
BWindow::GetLayout() const
{
	return fTopView->GetLayout();
}


void
BWindow::AddChild(BView* child, BView* before)
{
	fTopView->AddChild(child, before);
}


bool
BWindow::RemoveChild(BView* child)
{
	return fTopView->RemoveChild(child);
}


int32
BWindow::CountChildren() const
{
	return fTopView->CountChildren();
}


BView*
BWindow::ChildAt(int32 index) const
{
	return fTopView->ChildAt(index);
}


BView*
BWindow::FindView(const char* name) const
{
	return fTopView->FindView(name);
}


BView*
BWindow::CurrentFocus() const
{
	return fFocus;
}


BRect
BWindow::Frame() const
{
	return fFrame;
}


BRect
BWindow::Bounds() const
{
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}


const char*
BWindow::Title() const
{
	return fTitle;
}


void
BWindow::SetTitle(const char* title)
{
	free(fTitle);
	fTitle = strdup(title != NULL ? title : "");
}


window_type
BWindow::Type() const
{
	return fType;
}


uint32
BWindow::Flags() const
{
	return fFlags;
}


uint32
BWindow::Workspaces() const
{
	return fWorkspaces;
}


bool
BWindow::IsActive() const
{
	return fActive;
}


void
BWindow::ResizeTo(float width, float height)
{
	width = min_c(max_c(width, fMinWidth), fMaxWidth);
	height = min_c(max_c(height, fMinHeight), fMaxHeight);
	if (width == fFrame.Width() && height == fFrame.Height())
		return;

	if (fData->displayWindow >= 0) {
		fData->backend->SetWindowSize(fData->displayWindow, to_pixels(width),
			to_pixels(height));
	}
	// Before the first Show there is nothing to lay out, so the new frame is enough. Afterwards
	// the views are resized at once, without waiting for the display to report the size.
	if (!fShown) {
		fFrame.right = fFrame.left + width;
		fFrame.bottom = fFrame.top + height;
		return;
	}
	_ApplySize(width, height);
}


void
BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}


void
BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight,
	float maxHeight)
{
	// The minimums are settled first and the maximums raised to them, so a request for minimum 200
	// and maximum 100 gives 200 for both. The clamping elsewhere relies on this order.
	fMinWidth = max_c(minWidth, 0.0f);
	fMinHeight = max_c(minHeight, 0.0f);
	fMaxWidth = max_c(maxWidth, fMinWidth);
	fMaxHeight = max_c(maxHeight, fMinHeight);

	if (fData->displayWindow < 0)
		return;
	int32 limits[4] = {to_pixels(fMinWidth), to_pixels(fMinHeight),
		to_pixels(fMaxWidth), to_pixels(fMaxHeight)};
	// _Layout may come here each time it runs, so unchanged limits are not sent again. The
	// comparison is in pixels: 99.6 and 99.9 both make 101, which is no change.
	if (memcmp(limits, fData->limits, sizeof(limits)) == 0)
		return;
	memcpy(fData->limits, limits, sizeof(limits));
	fData->backend->SetWindowSizeLimits(fData->displayWindow, limits[0],
		limits[1], limits[2], limits[3]);
}


void
BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
	float* maxHeight)
{
	if (minWidth != NULL)
		*minWidth = fMinWidth;
	if (maxWidth != NULL)
		*maxWidth = fMaxWidth;
	if (minHeight != NULL)
		*minHeight = fMinHeight;
	if (maxHeight != NULL)
		*maxHeight = fMaxHeight;
}


// Only marks the layout as stale. The work is done with the next _UPDATE_, so many calls in a row
// cost one layout. The argument makes no difference.
void
BWindow::InvalidateLayout(bool)
{
	fLayoutValid = false;
	_RequestUpdate();
}


// #pragma mark - private


void
BWindow::_Resized(BMessage* message)
{
	float width;
	float height;
	if (message->FindFloat("width", &width) != B_OK
		|| message->FindFloat("height", &height) != B_OK)
		return;
	// The display holds the window to its limits; a size from elsewhere
	// is held to them here.
	width = min_c(max_c(width, fMinWidth), fMaxWidth);
	height = min_c(max_c(height, fMinHeight), fMaxHeight);
	_ApplySize(width, height);
}


void
BWindow::_ApplySize(float width, float height)
{
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	// Laying out before the hook lets FrameResized find the views in their new places. It is done
	// here whether or not the layout was marked as stale.
	_Layout();
	FrameResized(width, height);
	_RequestUpdate();
}


void
BWindow::_Mouse(BMessage* message)
{
	BPoint where;
	if (!find_point(message, &where))
		return;

	// The click that activated the window stops there, up to its release.
	if (message->what == B_MOUSE_DOWN) {
		int64 when = 0;
		message->FindInt64("when", &when);
		// With activation at 5000000, a press at 5060000 is 60000 later and counts as the
		// activating click; one at 5200000 does not.
		bool activating = fActive && !fClickedSinceActivation
			&& fActivatedAt >= 0 && when - fActivatedAt <= kActivationClickTime;
		// Set on every press, so that at most the first one after an activation can be swallowed.
		fClickedSinceActivation = true;
		if (activating && (fFlags & B_WILL_ACCEPT_FIRST_CLICK) == 0) {
			fSwallowingClick = true;
			return;
		}
	}
	// Presses, releases and moves with a button down are dropped here. The release that leaves no
	// button down ends the swallowing and is dropped too. A move without buttons shows that the
	// release did not arrive, so it ends the swallowing and is delivered.
	if (fSwallowingClick) {
		int32 buttons = 0;
		message->FindInt32("buttons", &buttons);
		if (message->what == B_MOUSE_UP && buttons == 0)
			fSwallowingClick = false;
		if (message->what != B_MOUSE_MOVED || buttons != 0)
			return;
		fSwallowingClick = false;
	}

	// The view that took the press keeps the mouse until a release, even when the pointer leaves
	// it, so the local position can lie outside its bounds.
	BView* view = fMouseTarget;
	if (view == NULL)
		view = fTopView->_ViewAt(where);
	BPoint local = view->ConvertFromWindow(where);

	switch (message->what) {
		case B_MOUSE_DOWN:
			// Stored before the hook runs, so that _ViewGone can still clear it if MouseDown
			// removes the view. The view is not touched after the hook.
			fMouseTarget = view;
			view->MouseDown(local);
			break;
		case B_MOUSE_UP:
			fMouseTarget = NULL;
			view->MouseUp(local);
			break;
		case B_MOUSE_MOVED:
			// Only these two transits are reported from here. Entering and leaving are not told
			// apart from them.
			view->MouseMoved(local, view->Bounds().Contains(local)
				? B_INSIDE_VIEW : B_OUTSIDE_VIEW, NULL);
			break;
	}
}


void
BWindow::_Key(BMessage* message)
{
	// A shortcut that was handled does not reach the focused view as a key press, but its release
	// still does.
	if (message->what == B_KEY_DOWN && _HandleShortcut(message))
		return;

	const char* bytes = "";
	message->FindString("bytes", &bytes);
	// The length is in bytes, not characters: an é in UTF-8 counts as 2.
	int32 length = (int32)strlen(bytes);
	if (fFocus == NULL) {
		// With nothing focused yet, Tab starts the navigation.
		if (message->what == B_KEY_DOWN)
			fTopView->BView::KeyDown(bytes, length);
		return;
	}
	if (message->what == B_KEY_DOWN)
		fFocus->KeyDown(bytes, length);
	else
		fFocus->KeyUp(bytes, length);
}


bool
BWindow::_HandleShortcut(BMessage* message)
{
	int32 modifiers = 0;
	message->FindInt32("modifiers", &modifiers);
	const char* bytes = "";
	message->FindString("bytes", &bytes);

	if ((modifiers & B_COMMAND_KEY) != 0 && bytes[0] != '\0'
		&& bytes[1] == '\0') {
		switch (bytes[0]) {
			case 'w':
			case 'W':
				// Returning false hands the key on to the focused view, as for other command keys
				// that mean nothing here.
				if ((fFlags & B_NOT_CLOSABLE) != 0)
					return false;
				PostMessage(B_QUIT_REQUESTED);
				return true;
			case 'q':
			case 'Q':
				if (be_app != NULL)
					be_app->PostMessage(B_QUIT_REQUESTED);
				return true;
		}
		return false;
	}
	// Escape closes the window only where the flag asks for it and with none of these three
	// modifiers held. Shift is not in the mask and makes no difference.
	if (bytes[0] == B_ESCAPE && bytes[1] == '\0'
		&& (fFlags & B_CLOSE_ON_ESCAPE) != 0
		&& (modifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY))
			== 0) {
		PostMessage(B_QUIT_REQUESTED);
		return true;
	}
	return false;
}


// Gathers the views in the order Tab visits them: a parent before its children, siblings by index.
// A hidden view is left out, but its children are still visited and tested on their own.
static void
collect_navigable(BView* view, std::vector<BView*>& views)
{
	if ((view->Flags() & B_NAVIGABLE) != 0 && !view->IsHidden())
		views.push_back(view);
	for (int32 i = 0; BView* child = view->ChildAt(i); i++)
		collect_navigable(child, views);
}


void
BWindow::_Navigate(bool forward)
{
	std::vector<BView*> views;
	collect_navigable(fTopView, views);
	if (views.empty())
		return;

	size_t count = views.size();
	// Used as it is when the focus is not in the list: forward starts at the first view, backward
	// at the last.
	size_t next = forward ? 0 : count - 1;
	for (size_t i = 0; i < count; i++) {
		if (views[i] != fFocus)
			continue;
		// Wraps around at both ends. Adding count before taking 1 away keeps the unsigned index
		// from underflowing: with 3 views, going back from 0 gives (0 + 3 - 1) % 3 = 2.
		next = forward ? (i + 1) % count : (i + count - 1) % count;
		break;
	}
	views[next]->MakeFocus(true);
}


void
BWindow::_Layout()
{
	// Set before the work, so that an InvalidateLayout from a view being laid out clears it again
	// and the next _UPDATE_ lays out once more.
	fLayoutValid = true;
	fTopView->_SetFrame(Bounds(), true);
	fTopView->Relayout();
	_UpdateSizeLimits();
}


void
BWindow::_UpdateSizeLimits()
{
	// Without the flag or without a layout, the limits set by hand stay in force.
	if ((fFlags & B_AUTO_UPDATE_SIZE_LIMITS) == 0
		|| fTopView->GetLayout() == NULL)
		return;
	BSize min = fTopView->MinSize();
	BSize max = fTopView->MaxSize();
	SetSizeLimits(min.width, max.width, min.height, max.height);
}


void
BWindow::_Render()
{
	if (fData->displayWindow < 0)
		return;

	int32 width = to_pixels(fFrame.Width());
	int32 height = to_pixels(fFrame.Height());
	int32 bytesPerRow = width * 4;
	// Widened before multiplying: at the largest size, 4194304 bytes per row times 1048576 rows is
	// far beyond an int32.
	size_t size = (size_t)bytesPerRow * height;
	// Every frame is drawn over in full. The buffer goes to the display
	// with the frame, and one comes back; it keeps its memory across small
	// changes of size and gives it back when the window shrinks by half.
	std::vector<uint8>& frame = fData->frame;
	// Shrinking a vector with resize keeps its memory, so it is swapped with an empty one. After a
	// frame of 1920000 bytes, one of 800000 is below half and frees the buffer, while one of
	// 1000000 uses it again.
	if (size < frame.capacity() / 2)
		std::vector<uint8>().swap(frame);
	frame.resize(size);

	BPrivate::render_target target;
	target.bits = frame.data();
	target.width = width;
	target.height = height;
	target.bytesPerRow = bytesPerRow;
	fTopView->_Render(&target, B_ORIGIN, BRect(0, 0, width - 1, height - 1));

	fData->backend->PresentFrameBuffer(fData->displayWindow, frame, width,
		height, bytesPerRow);
	// What comes back may be an older frame of a larger size.
	if (frame.capacity() > size + size / 2)
		std::vector<uint8>().swap(frame);
}


void
BWindow::_SetIcon()
{
	std::vector<BPrivate::display_icon> icons;
	for (const std::vector<uint32>& icon : application_icons()) {
		BPrivate::display_icon entry;
		// The icons are square, so the side is the root of the pixel count: 2304 gives 48. Adding
		// 0.5 makes the cast round and not cut off.
		entry.size = (int32)(sqrt((double)icon.size()) + 0.5);
		// Points into the list kept for the whole process, so no copy is needed.
		entry.pixels = icon.data();
		icons.push_back(entry);
	}
	if (!icons.empty()) {
		fData->backend->SetWindowIcon(fData->displayWindow, icons.data(),
			(int32)icons.size());
	}
}


void
BWindow::_RequestUpdate()
{
	// Before the first Show the first showing draws everything anyway.
	if (!fShown || fUpdatePending)
		return;
	// Holds until the handler clears it, so ten requests in between cost one message and one
	// render.
	fUpdatePending = true;
	PostMessage(_UPDATE_);
}


// Moves the focus and has both the old and the new view drawn again, since their look may depend
// on it. NULL leaves no view focused.
void
BWindow::_SetFocus(BView* view)
{
	if (view == fFocus)
		return;
	if (fFocus != NULL) {
		fFocus->fIsFocus = false;
		fFocus->Invalidate();
	}
	fFocus = view;
	if (view != NULL) {
		view->fIsFocus = true;
		view->Invalidate();
	}
}


// Forgets a view that is going away. It only compares pointers and does not call the view, unlike
// _SetFocus. The next mouse event then goes to whatever lies under the pointer.
void
BWindow::_ViewGone(BView* view)
{
	if (fFocus == view)
		fFocus = NULL;
	if (fMouseTarget == view)
		fMouseTarget = NULL;
}
