/*
 * Drives BWindow, BView and BButton on a headless display and checks the outcome as pixels,
 * recorded messages, sizes and object lifetimes. Each run first calls headless::Select, then
 * creates a TestApplication whose ReadyToRun lambda builds the window, then hands a driver lambda
 * to run_with_driver, and finally deletes be_app. The driver injects input under a display window
 * id, waits for frames or for the window's message queue to settle, and compares. Where the two
 * lambdas share pointers, they do so through captured locals that ReadyToRun fills in, so the
 * driver waits for a visible window before it uses them. Window and view state is read from the
 * driver with the window locked.
 */
#include <Application.h>
#include <Bitmap.h>
#include <Button.h>
#include <GroupLayout.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "HeadlessRun.h"

using BPrivate::display_window_id;


namespace {

const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kGreen = {0, 160, 0, 255};
const rgb_color kRed = {200, 0, 0, 255};


// Builds its window in ReadyToRun, like the program.
class TestApplication : public BApplication {
public:
	// The BApplication constructor sets be_app, so tests drop the pointer returned by new and
	// later delete the object through be_app.
	TestApplication(std::function<void()> readyToRun)
		: BApplication("application/x-vnd.tolm-window-test"),
		  fReadyToRun(readyToRun) {}

	void ReadyToRun() override { fReadyToRun(); }

private:
	std::function<void()> fReadyToRun;
};


// Records every message that reaches the window's MessageReceived.
class RecordingWindow : public BWindow {
public:
	// The deleted flag must outlive the window, because the destructor writes through it. Pass
	// NULL when nobody needs to know.
	RecordingWindow(BRect frame, uint32 flags, bool* deleted = NULL)
		: BWindow(frame, "recording", B_DOCUMENT_WINDOW, flags),
		  fDeleted(deleted) {}
	~RecordingWindow() override
	{
		if (fDeleted != NULL)
			*fDeleted = true;
	}

	// The inner block releases fLock before the base class handles the message, so the driver can
	// call Received() meanwhile. A message counts as received once it is recorded, which is just
	// before its base handling.
	void MessageReceived(BMessage* message) override
	{
		{
			std::lock_guard<std::mutex> locker(fLock);
			fReceived.push_back(message->what);
		}
		BWindow::MessageReceived(message);
	}

	// Runs in the window's thread when a close or quit is requested. False keeps the window open,
	// true lets it go.
	bool QuitRequested() override { return fAgreeToQuit; }

	// Returns a copy, so the caller can go through it without holding fLock while the window keeps
	// recording.
	std::vector<uint32> Received()
	{
		std::lock_guard<std::mutex> locker(fLock);
		return fReceived;
	}

	// Waits until everything posted so far, and whatever that posts in
	// turn, has been handled.
	void Settle()
	{
		// One marker is not enough: a message handled before MRK1 may post another that lands
		// behind MRK1. That one is still ahead of MRK2, because MRK2 is posted only after MRK1 has
		// been seen. Call this from a thread other than the window's, which has to be free to
		// handle the markers.
		for (uint32 marker : {'MRK1', 'MRK2'}) {
			PostMessage(marker);
			// Gives up on a marker after 1000 naps of 2 ms, about two seconds, and carries on
			// without reporting a failure. The checks after Settle then work with whatever has
			// arrived.
			for (int i = 0; i < 1000; i++) {
				std::vector<uint32> received = Received();
				if (std::find(received.begin(), received.end(), marker)
						!= received.end())
					break;
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
			}
		}
		// Takes the markers out again, so tests can compare Received() with just the messages they
		// expect. Other entries keep their order.
		std::lock_guard<std::mutex> locker(fLock);
		std::vector<uint32> kept;
		for (uint32 what : fReceived) {
			if (what != 'MRK1' && what != 'MRK2')
				kept.push_back(what);
		}
		fReceived = kept;
	}

	void Clear()
	{
		std::lock_guard<std::mutex> locker(fLock);
		fReceived.clear();
	}

	// Changed from the driver only with the window locked, since QuitRequested reads it in the
	// window's thread.
	bool fAgreeToQuit = true;

private:
	std::mutex fLock;
	std::vector<uint32> fReceived;
	bool* fDeleted;
};


// Returns a new bitmap that the caller must delete. BRect edges are inclusive, so a width of 2
// needs a right edge of 1. B_RGBA32 stores blue, green, red, alpha in that byte order, and its
// four-byte pixels leave no padding at the end of a row, so one running index covers the whole
// bitmap.
BBitmap*
solid_bitmap(int32 width, int32 height, rgb_color color)
{
	BBitmap* bitmap = new BBitmap(BRect(0, 0, width - 1, height - 1),
		B_RGBA32);
	uint8* bits = (uint8*)bitmap->Bits();
	for (int32 i = 0; i < width * height; i++) {
		bits[i * 4 + 0] = color.blue;
		bits[i * 4 + 1] = color.green;
		bits[i * 4 + 2] = color.red;
		bits[i * 4 + 3] = color.alpha;
	}
	return bitmap;
}


// Frame pixels are stored blue first, so bytes 2, 1, 0 become red, green, blue. Alpha is kept, and
// comparisons with the result therefore include it.
rgb_color
pixel_color(const headless::frame& frame, int32 x, int32 y)
{
	const uint8* pixel = frame_pixel(frame, x, y);
	return make_color(pixel[2], pixel[1], pixel[0], pixel[3]);
}


// Moves from destination towards source by alpha/255 and rounds to nearest. The uint8 operands are
// promoted to int, so a darker source gives a proper negative difference: 255 towards 200 at alpha
// 64 is 255 - 55 * 64 / 255 = 241.2, hence 241.
uint8
expected_blend(uint8 destination, uint8 source, uint8 alpha)
{
	double value = destination + (source - destination) * alpha / 255.0;
	return (uint8)(value < 0 ? value - 0.5 : value + 0.5);
}


// Pairs a fractional drawing position with the pixel where the bitmap's top left corner must land,
// which is floor(value + 0.5) on each axis. So 30.5 goes to 31, while 40.49 stays at 40. The 2x2
// squares lie about ten pixels apart, which leaves white around each one for the neighbour checks.
const struct {
	BPoint	where;
	int32	x;
	int32	y;
} kPlacements[] = {
	{BPoint(20, 20), 20, 20},
	{BPoint(30.5f, 20.5f), 31, 21},
	{BPoint(40.49f, 20.49f), 40, 20},
	{BPoint(50.5f, 20.4f), 51, 20},
	{BPoint(60.6f, 19.6f), 61, 20},
};

// Covers both ends, their nearest neighbours and the middle, where rounding errors would show. The
// loops use sizeof as the element count, which holds only while the elements are single bytes.
const uint8 kAlphas[] = {0, 1, 64, 128, 254, 255};


// Draws what the drawing test checks, on white.
class DrawingView : public BView {
public:
	DrawingView()
		: BView(BRect(0, 0, 199, 99), "drawing", B_FOLLOW_NONE, B_WILL_DRAW)
	{
		SetViewColor(kWhite);
		fSquare = solid_bitmap(2, 2, kRed);
	}
	~DrawingView() override { delete fSquare; }

	void Draw(BRect) override
	{
		SetDrawingMode(B_OP_COPY);
		SetHighColor(kGreen);
		// Becomes pixels 11 to 12 on both axes: floor(10.5 + 0.5) is 11 and floor(12.4 + 0.5) is
		// 12.
		FillRect(BRect(10.5f, 10.5f, 12.4f, 12.4f));

		for (const auto& placement : kPlacements)
			DrawBitmap(fSquare, placement.where);
		// A missing bitmap must not stop Draw, since everything drawn after it is checked as well.
		DrawBitmap(NULL, BPoint(5, 5));
		// Half outside the view: clipped, not wrapped.
		DrawBitmap(fSquare, BPoint(-1, 98));

		SetDrawingMode(B_OP_ALPHA);
		// B_PIXEL_ALPHA takes the alpha from each bitmap pixel instead of from the high colour, so
		// every dot brings its own value from kAlphas.
		SetBlendingMode(B_PIXEL_ALPHA, B_ALPHA_OVERLAY);
		for (size_t i = 0; i < sizeof(kAlphas); i++) {
			BBitmap* dot = solid_bitmap(1, 1, make_color(200, 100, 0,
				kAlphas[i]));
			// The dots sit at x = 100, 102, up to 110, one white pixel apart, so each blends with
			// plain white and not with its neighbour.
			DrawBitmap(dot, BPoint(100 + i * 2, 50));
			delete dot;
		}
		// The same half-transparent colour once more, now in copy mode, to show that the drawing
		// mode decides whether alpha is applied.
		SetDrawingMode(B_OP_COPY);
		BBitmap* dot = solid_bitmap(1, 1, make_color(200, 100, 0, 64));
		DrawBitmap(dot, BPoint(100, 60));
		delete dot;
	}

private:
	BBitmap* fSquare;
};

}	// namespace


// Checks rounding, clipping, blending and view backgrounds in one 200x150 frame. DrawingView sits
// at the window's origin, so its coordinates are also frame coordinates.
TEST(WindowDrawing, PixelsLandWhereTheRulesSay)
{
	headless::Select();
	new TestApplication([] {
		BWindow* window = new BWindow(BRect(10, 10, 209, 159), "drawing",
			B_TITLED_WINDOW, B_QUIT_ON_WINDOW_CLOSE);
		BView* drawing = new DrawingView;
		window->AddChild(drawing);
		// Not erased: the green of the parent shows through.
		BView* parent = new BView(BRect(0, 110, 99, 149), "parent",
			B_FOLLOW_NONE, 0);
		parent->SetViewColor(kGreen);
		window->AddChild(parent);
		BView* clear = new BView(BRect(0, 0, 49, 39), "clear", B_FOLLOW_NONE,
			0);
		clear->SetViewColor(B_TRANSPARENT_32_BIT);
		parent->AddChild(clear);
		BView* red = new BView(BRect(50, 0, 99, 39), "red", B_FOLLOW_NONE, 0);
		red->SetViewColor(kRed);
		parent->AddChild(red);

		// Creating a BWindow and adding views must not put anything on the display; only Show
		// does.
		EXPECT_TRUE(headless::Windows().empty()) << "shown before Show";
		window->Show();
	});

	bool ended = run_with_driver([] {
		display_window_id id;
		ASSERT_TRUE(headless::WaitForVisibleWindow(&id));
		// A failed ASSERT leaves just this lambda, so the steps below it, including the close, are
		// then skipped.
		headless::frame frame;
		ASSERT_TRUE(headless::WaitForFrame(id, 0, 200, 150, &frame));

		// FillRect covers floor(edge + 0.5) on both ends.
		EXPECT_EQ(pixel_color(frame, 10, 10), kWhite);
		EXPECT_EQ(pixel_color(frame, 11, 11), kGreen);
		EXPECT_EQ(pixel_color(frame, 12, 12), kGreen);
		EXPECT_EQ(pixel_color(frame, 13, 13), kWhite);

		for (const auto& placement : kPlacements) {
			SCOPED_TRACE(testing::Message() << "bitmap at "
				<< placement.where.x << ", " << placement.where.y);
			int32 x = placement.x;
			int32 y = placement.y;
			// Two opposite corners must be red and the pixels just beyond all four sides white, so
			// a shift by one pixel or a wrong size is caught in either direction.
			EXPECT_EQ(pixel_color(frame, x, y), kRed);
			EXPECT_EQ(pixel_color(frame, x + 1, y + 1), kRed);
			EXPECT_EQ(pixel_color(frame, x - 1, y), kWhite);
			EXPECT_EQ(pixel_color(frame, x, y - 1), kWhite);
			EXPECT_EQ(pixel_color(frame, x + 2, y), kWhite);
			EXPECT_EQ(pixel_color(frame, x, y + 2), kWhite);
		}
		// The square was drawn at x = -1, so only its right column shows, at x = 0 in rows 98 and
		// 99.
		EXPECT_EQ(pixel_color(frame, 0, 98), kRed);
		EXPECT_EQ(pixel_color(frame, 0, 99), kRed);
		EXPECT_EQ(pixel_color(frame, 1, 98), kWhite);

		for (size_t i = 0; i < sizeof(kAlphas); i++) {
			SCOPED_TRACE(testing::Message() << "alpha " << (int)kAlphas[i]);
			rgb_color color = pixel_color(frame, 100 + i * 2, 50);
			EXPECT_EQ(color.red, expected_blend(255, 200, kAlphas[i]));
			EXPECT_EQ(color.green, expected_blend(255, 100, kAlphas[i]));
			EXPECT_EQ(color.blue, expected_blend(255, 0, kAlphas[i]));
			// Blending changes the colours, but the frame itself stays opaque.
			EXPECT_EQ(color.alpha, 255);
		}
		// B_OP_COPY takes the pixel as it is.
		EXPECT_EQ(pixel_color(frame, 100, 60), make_color(200, 100, 0));

		// The parent starts at y = 110. This point lies in its transparent child, which covers x 0
		// to 49, and the next one in the red child, which covers x 50 to 99.
		EXPECT_EQ(pixel_color(frame, 10, 120), kGreen);
		EXPECT_EQ(pixel_color(frame, 60, 120), kRed);

		headless::InjectClose(id);
	});
	EXPECT_TRUE(ended);
	delete be_app;
}


// Clicks a button that has a message and one that has none, and looks at what reaches the window.
// Neither button gets a target of its own, so an invocation ends up in
// RecordingWindow::MessageReceived.
TEST(WindowButton, AClickSendsTheMessageOnlyWhenThereIsOne)
{
	headless::Select();
	RecordingWindow* window = NULL;
	BButton* silent = NULL;
	new TestApplication([&] {
		window = new RecordingWindow(BRect(0, 0, 199, 99),
			B_QUIT_ON_WINDOW_CLOSE | B_ASYNCHRONOUS_CONTROLS);
		BGroupLayout* layout = new BGroupLayout(B_HORIZONTAL, 0);
		window->SetLayout(layout);
		BButton* loud = new BButton("loud", "Loud", new BMessage('LOUD'));
		silent = new BButton("silent", "", NULL);
		for (BButton* button : {loud, silent}) {
			// Explicit limits replace those derived from the labels. Both buttons can then stretch
			// across the window, which puts x = 50 on the loud one and x = 150 on the silent one.
			button->SetExplicitMinSize(BSize(1, 1));
			button->SetExplicitMaxSize(BSize(10000, 10000));
			layout->AddView(button);
		}
		window->Show();
	});

	bool ended = run_with_driver([&] {
		display_window_id id;
		ASSERT_TRUE(headless::WaitForVisibleWindow(&id));
		ASSERT_TRUE(headless::WaitForFrame(id, 0, 200, 100, NULL));

		const struct {
			const char*	name;
			int32		downX;
			int32		upX;
			bool		sent;
		} clicks[] = {
			{"click on the button with a message", 50, 50, true},
			{"release outside cancels", 50, 150, false},
			{"click on the button without one", 150, 150, false},
		};
		for (const auto& click : clicks) {
			SCOPED_TRACE(click.name);
			headless::InjectMouseDown(id, click.downX, 50);
			// The move carries the held button, so for the cancelled click the button learns that
			// the pointer has left before the release comes.
			headless::InjectMouseMoved(id, click.upX, 50,
				BPrivate::DISPLAY_PRIMARY_BUTTON);
			headless::InjectMouseUp(id, click.upX, 50);
			// Flush has to come before Settle: Settle waits only for what is already queued at the
			// window, so the injected events must get there first.
			headless::Flush();
			window->Settle();
			std::vector<uint32> received = window->Received();
			if (click.sent) {
				ASSERT_EQ(received.size(), 1u);
				EXPECT_EQ(received[0], 'LOUD');
			} else
				EXPECT_TRUE(received.empty());
			// Each case counts only its own messages.
			window->Clear();
		}
		window->Lock();
		EXPECT_FALSE(silent->IsPressed());
		window->Unlock();

		headless::InjectClose(id);
	});
	EXPECT_TRUE(ended);
	delete be_app;
}


namespace {

// Notes each size passed to FrameResized. The view needs B_FRAME_EVENTS, without which that hook
// is not called.
class SizeRecordingView : public BView {
public:
	SizeRecordingView(bool* deleted)
		: BView("sizes", B_FRAME_EVENTS | B_WILL_DRAW), fDeleted(deleted) {}
	~SizeRecordingView() override { *fDeleted = true; }

	void FrameResized(float width, float height) override
	{
		sizes.push_back(BSize(width, height));
	}

	// read with the window locked
	std::vector<BSize> sizes;

private:
	bool* fDeleted;
};

}	// namespace


TEST(WindowResize, ABurstReachesTheViewsAsTheFinalSize)
{
	// Live, a burst coalesces to the sizes the window found queued; with
	// B_OUTLINE_RESIZE the views hear once, when the drag has settled,
	// and nothing is drawn until then.
	const struct {
		const char*	name;
		uint32		flags;
	} cases[] = {
		{"live", 0},
		{"outline", B_OUTLINE_RESIZE},
	};

	for (const auto& test : cases) {
		SCOPED_TRACE(test.name);
		headless::Select();
		bool viewDeleted = false;
		SizeRecordingView* view = NULL;
		BWindow* window = NULL;
		new TestApplication([&] {
			window = new BWindow(BRect(0, 0, 99, 99), "burst",
				B_DOCUMENT_WINDOW, test.flags | B_QUIT_ON_WINDOW_CLOSE);
			window->SetLayout(new BGroupLayout(B_VERTICAL));
			view = new SizeRecordingView(&viewDeleted);
			window->GetLayout()->AddView(view);
			window->Show();
		});

		bool ended = run_with_driver([&] {
			display_window_id id;
			ASSERT_TRUE(headless::WaitForVisibleWindow(&id));
			headless::frame frame;
			ASSERT_TRUE(headless::WaitForFrame(id, 0, 100, 100, &frame));
			// Sizes reported while the window was first laid out are dropped, so that only the
			// drag is counted.
			ASSERT_TRUE(window->Lock());
			view->sizes.clear();
			window->Unlock();

			// Integer division makes the height grow at every second step, so the burst ends at
			// 150x125 pixels. BSize and BRect count one less, hence 149 and 124 in the checks.
			for (int32 step = 1; step <= 50; step++)
				headless::InjectResize(id, 100 + step, 100 + step / 2);
			headless::Flush();
			if (test.flags == B_OUTLINE_RESIZE) {
				headless::window_state state;
				ASSERT_TRUE(headless::GetWindowState(id, &state));
				// The frame count must still equal the serial of the frame taken before the drag.
				EXPECT_EQ(state.frames, frame.serial) << "drawn mid-drag";
			}

			ASSERT_TRUE(headless::WaitForFrame(id, frame.serial, 150, 125,
				NULL));
			ASSERT_TRUE(window->Lock());
			ASSERT_FALSE(view->sizes.empty());
			// Only the last size is certain in the live case, since how many steps are merged
			// depends on timing. The outline case also fixes the number.
			EXPECT_EQ(view->sizes.back(), BSize(149, 124));
			if (test.flags == B_OUTLINE_RESIZE) {
				EXPECT_EQ(view->sizes.size(), 1u);
			}
			EXPECT_EQ(window->Frame(), BRect(0, 0, 149, 124));

			// The program's own resize applies at once, and the display
			// takes it.
			view->sizes.clear();
			window->ResizeTo(199, 49);
			// The lock is held across ResizeTo, so the window's thread cannot deliver the size in
			// between. The entry shows that FrameResized ran inside the call.
			ASSERT_EQ(view->sizes.size(), 1u);
			EXPECT_EQ(view->sizes[0], BSize(199, 49));
			EXPECT_EQ(window->Frame(), BRect(0, 0, 199, 49));
			// The window's thread needs this lock to draw, so it has to be released before waiting
			// for the new frame.
			window->Unlock();
			EXPECT_TRUE(headless::WaitForFrame(id, 0, 200, 50, NULL));
			headless::window_state state;
			ASSERT_TRUE(headless::GetWindowState(id, &state));
			EXPECT_EQ(state.width, 200);
			EXPECT_EQ(state.height, 50);

			headless::InjectClose(id);
		});
		EXPECT_TRUE(ended);
		// Checked before be_app is deleted, so the view must have gone with its window and not
		// with the application.
		EXPECT_TRUE(viewDeleted) << "the window did not delete its views";
		delete be_app;
	}
}


// The window's limits are the view's plus the insets of 5 on both sides: 89 + 10 = 99 for the
// minimum width, which is 100 pixels, and 289 + 10 = 299 for the maximum, which is 300. The
// heights work the same way and give 50 and 200.
TEST(WindowResize, SizeLimitsFollowTheLayout)
{
	headless::Select();
	new TestApplication([] {
		BWindow* window = new BWindow(BRect(0, 0, 199, 99), "limits",
			B_DOCUMENT_WINDOW, B_AUTO_UPDATE_SIZE_LIMITS
				| B_QUIT_ON_WINDOW_CLOSE);
		BGroupLayout* layout = new BGroupLayout(B_VERTICAL);
		layout->SetInsets(5);
		window->SetLayout(layout);
		BView* view = new BView("limited", 0);
		view->SetExplicitMinSize(BSize(89, 39));
		view->SetExplicitMaxSize(BSize(289, 189));
		layout->AddView(view);
		window->Show();
	});

	bool ended = run_with_driver([] {
		display_window_id id;
		ASSERT_TRUE(headless::WaitForVisibleWindow(&id));
		headless::window_state state;
		ASSERT_TRUE(headless::GetWindowState(id, &state));
		EXPECT_EQ(state.minWidth, 100);
		EXPECT_EQ(state.minHeight, 50);
		EXPECT_EQ(state.maxWidth, 300);
		EXPECT_EQ(state.maxHeight, 200);

		// Each row holds the requested width and height, then the granted ones: too large, too
		// small, and within the limits.
		const int32 cases[][4] = {
			{1000, 1000, 300, 200},
			{10, 10, 100, 50},
			{150, 120, 150, 120},
		};
		for (const auto& test : cases) {
			int32 width;
			int32 height;
			headless::InjectResize(id, test[0], test[1], &width, &height);
			EXPECT_EQ(width, test[2]);
			EXPECT_EQ(height, test[3]);
			EXPECT_TRUE(headless::WaitForFrame(id, 0, width, height, NULL));
		}
		headless::InjectClose(id);
	});
	EXPECT_TRUE(ended);
	delete be_app;
}


TEST(WindowClose, TheWindowDecidesAndTheApplicationStays)
{
	headless::Select();
	bool deleted = false;
	RecordingWindow* window = NULL;
	new TestApplication([&] {
		// No B_QUIT_ON_WINDOW_CLOSE: the application outlives the window.
		window = new RecordingWindow(BRect(0, 0, 49, 49), 0, &deleted);
		window->fAgreeToQuit = false;
		window->Show();
	});

	bool ended = run_with_driver([&] {
		display_window_id id;
		ASSERT_TRUE(headless::WaitForVisibleWindow(&id));

		// Refused: the window stays.
		headless::InjectClose(id);
		headless::Flush();
		// Waits until the refused request has been dealt with; otherwise the window would still be
		// there simply because nothing had happened yet.
		window->Settle();
		EXPECT_FALSE(deleted);
		EXPECT_EQ(be_app->CountWindows(), 1);

		window->Lock();
		window->fAgreeToQuit = true;
		window->Unlock();
		// An accepted close makes the window delete itself, so the window pointer must not be used
		// from here on.
		headless::InjectClose(id);
		EXPECT_TRUE(headless::WaitForWindowGone(id));
		// The display may drop the window before the application has finished removing it, so the
		// count is polled for up to about a second.
		for (int i = 0; i < 500 && be_app->CountWindows() > 0; i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		EXPECT_EQ(be_app->CountWindows(), 0);

		// The application still runs; asked to, it quits.
		be_app->PostMessage(B_QUIT_REQUESTED);
	});
	EXPECT_TRUE(ended);
	EXPECT_TRUE(deleted);
	delete be_app;
}


// One quit request must close both shown windows, which agree by default. The flags are checked
// before be_app is deleted, so the windows must have gone during the quit itself.
TEST(WindowClose, QuittingTheApplicationClosesItsWindows)
{
	headless::Select();
	bool firstDeleted = false;
	bool secondDeleted = false;
	new TestApplication([&] {
		(new RecordingWindow(BRect(0, 0, 49, 49), 0, &firstDeleted))->Show();
		(new RecordingWindow(BRect(60, 0, 99, 49), 0, &secondDeleted))->Show();
		// Never shown: deleted with the application.
		new RecordingWindow(BRect(0, 0, 9, 9), 0);
	});

	bool ended = run_with_driver([] {
		// Quitting earlier could catch the application before both windows are on the display. The
		// hidden third window must not appear in this count.
		for (int i = 0; i < 500 && headless::Windows().size() < 2; i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		EXPECT_EQ(headless::Windows().size(), 2u);
		be_app->PostMessage(B_QUIT_REQUESTED);
	});
	EXPECT_TRUE(ended);
	EXPECT_TRUE(firstDeleted);
	EXPECT_TRUE(secondDeleted);
	EXPECT_TRUE(headless::Windows().empty());
	delete be_app;
}


namespace {

// Averages the three colour bytes of each four-byte pixel and skips the alpha byte, which would
// only dilute differences. The result runs from 0 to 255.
double
mean_brightness(const headless::frame& frame)
{
	double sum = 0;
	for (size_t i = 0; i < frame.bits.size(); i += 4)
		sum += frame.bits[i] + frame.bits[i + 1] + frame.bits[i + 2];
	return sum / (frame.bits.size() / 4 * 3);
}


// Counts exact matches, alpha included, so blended edge pixels do not count.
int32
count_color(const headless::frame& frame, rgb_color color)
{
	int32 count = 0;
	for (int32 y = 0; y < frame.height; y++) {
		for (int32 x = 0; x < frame.width; x++) {
			if (pixel_color(frame, x, y) == color)
				count++;
		}
	}
	return count;
}

}	// namespace


// Compares four looks of one button that fills the window: plain, focused, pressed, and held with
// the pointer outside. Each frame is requested after the serial of the one before, so an old
// picture cannot pass for the new state.
TEST(WindowButton, PressedIsDarkerAndFocusShows)
{
	headless::Select();
	BWindow* window = NULL;
	BButton* button = NULL;
	new TestApplication([&] {
		// The press comes right after the activation: a first click.
		window = new BWindow(BRect(0, 0, 119, 39), "look", B_TITLED_WINDOW,
			B_QUIT_ON_WINDOW_CLOSE | B_WILL_ACCEPT_FIRST_CLICK);
		window->SetLayout(new BGroupLayout(B_VERTICAL, 0));
		button = new BButton("button", "", NULL);
		button->SetExplicitMaxSize(BSize(10000, 10000));
		window->GetLayout()->AddView(button);
		window->Show();
	});

	bool ended = run_with_driver([&] {
		display_window_id id;
		ASSERT_TRUE(headless::WaitForVisibleWindow(&id));
		headless::frame plain;
		ASSERT_TRUE(headless::WaitForFrame(id, 0, 120, 40, &plain));
		const rgb_color focusColor = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
		EXPECT_EQ(count_color(plain, focusColor), 0);

		// A soft vertical gradient: lighter at the top than at the bottom.
		rgb_color high = pixel_color(plain, 60, 3);
		rgb_color low = pixel_color(plain, 60, 36);
		EXPECT_GT(high.red, low.red);

		headless::InjectFocus(id, true);
		headless::Flush();
		window->Lock();
		button->MakeFocus(true);
		window->Unlock();
		headless::frame focused;
		ASSERT_TRUE(headless::WaitForFrame(id, plain.serial, 120, 40,
			&focused));
		// The first new frame may come from the activation alone, before the focus mark is drawn,
		// so later frames are tried until the mark appears.
		for (int i = 0; i < 50 && count_color(focused, focusColor) == 0; i++)
			headless::WaitForFrame(id, focused.serial, 120, 40, &focused, 100);
		EXPECT_GT(count_color(focused, focusColor), 0);

		headless::InjectMouseDown(id, 60, 20);
		headless::frame pressed;
		ASSERT_TRUE(headless::WaitForFrame(id, focused.serial, 120, 40,
			&pressed));
		// The margin of 5 brightness levels keeps a tiny drawing difference from passing as a
		// pressed look.
		EXPECT_LT(mean_brightness(pressed), mean_brightness(focused) - 5);

		// Held outside, the button shows unpressed again.
		headless::InjectMouseMoved(id, 200, 20,
			BPrivate::DISPLAY_PRIMARY_BUTTON);
		headless::frame outside;
		ASSERT_TRUE(headless::WaitForFrame(id, pressed.serial, 120, 40,
			&outside));
		// Must match the focused frame byte for byte: leaving the button takes back the pressed
		// look but not the focus mark.
		EXPECT_EQ(outside.bits, focused.bits);
		headless::InjectMouseUp(id, 200, 20);
		headless::Flush();

		headless::InjectClose(id);
	});
	EXPECT_TRUE(ended);
	delete be_app;
}


namespace {

// Two buttons side by side, one with a message, and a view that takes no
// focus between them.
struct KeyWindow {
	RecordingWindow*	window = NULL;
	BButton*			loud = NULL;
	BButton*			silent = NULL;

	// Runs in ReadyToRun and fills in the pointers that the driver uses. The window owns the
	// buttons, so the pointers are good only until it closes.
	void Build(uint32 flags)
	{
		window = new RecordingWindow(BRect(0, 0, 199, 49),
			B_QUIT_ON_WINDOW_CLOSE | flags);
		BGroupLayout* layout = new BGroupLayout(B_HORIZONTAL, 0);
		window->SetLayout(layout);
		loud = new BButton("loud", "Loud", new BMessage('LOUD'));
		BView* plain = new BView("plain", B_WILL_DRAW);
		// A BSize width of 0 is one pixel, so the view in the middle takes almost no room. It also
		// lacks B_NAVIGABLE, which is why Tab passes over it.
		plain->SetExplicitMaxSize(BSize(0, 10000));
		silent = new BButton("silent", "", NULL);
		for (BView* view : {(BView*)loud, plain, (BView*)silent}) {
			view->SetExplicitMinSize(BSize(0, 1));
			if (view != plain)
				view->SetExplicitMaxSize(BSize(10000, 10000));
			layout->AddView(view);
		}
		window->Show();
	}

	// The lock is released before returning, so use the pointer for comparing and not for calling
	// the view.
	BView* Focus()
	{
		window->Lock();
		BView* focus = window->CurrentFocus();
		window->Unlock();
		return focus;
	}
};


void
press_key(display_window_id id, uint32 key, const char* bytes,
	uint32 modifiers = 0)
{
	headless::InjectKeyDown(id, key, modifiers, bytes);
	headless::InjectKeyUp(id, key, modifiers, bytes);
}


// Mean brightness of the columns from left to right, inclusive.
double
mean_brightness(const headless::frame& frame, int32 left, int32 right)
{
	double sum = 0;
	for (int32 y = 0; y < frame.height; y++) {
		for (int32 x = left; x <= right; x++) {
			const uint8* pixel = frame_pixel(frame, x, y);
			sum += pixel[0] + pixel[1] + pixel[2];
		}
	}
	// Both end columns count: 4 to 95 is 92 columns. Measuring one button alone keeps the
	// unchanged one from evening out the difference.
	return sum / ((right - left + 1) * frame.height * 3);
}


// Waits for a frame after `after` that passes check.
bool
frame_where(display_window_id id, uint64 after, headless::frame* frame,
	const std::function<bool(const headless::frame&)>& check)
{
	// A rejected frame moves `after` on to its serial, so the next round waits for a newer one
	// instead of testing the same picture again. A round without a frame just tries again, up to
	// 100 rounds in all.
	for (int i = 0; i < 100; i++) {
		if (!headless::WaitForFrame(id, after, -1, -1, frame, 100))
			continue;
		if (check(*frame))
			return true;
		after = frame->serial;
	}
	return false;
}

const uint32 kTabKey = 0x26;
const uint32 kSpaceKey = 0x5e;
const uint32 kEnterKey = 0x47;

}	// namespace


TEST(WindowKeys, TabMovesTheFocusAndSpaceOrEnterPressesTheButton)
{
	headless::Select();
	KeyWindow keys;
	new TestApplication([&] { keys.Build(0); });

	bool ended = run_with_driver([&] {
		display_window_id id;
		ASSERT_TRUE(headless::WaitForVisibleWindow(&id));
		headless::frame plain;
		ASSERT_TRUE(headless::WaitForFrame(id, 0, 200, 50, &plain));
		headless::InjectFocus(id, true);
		headless::Flush();
		keys.window->Settle();

		// Forward through the navigable views, round, and back.
		const struct {
			uint32		modifiers;
			BButton*	focus;
		} steps[] = {
			{0, keys.loud},
			{0, keys.silent},
			{0, keys.loud},
			{B_SHIFT_KEY, keys.silent},
			{B_SHIFT_KEY, keys.loud},
			// Tab with Command is no navigation.
			{B_COMMAND_KEY, keys.loud},
		};
		for (const auto& step : steps) {
			// From no focus, Tab goes to loud, then silent, then wraps to loud. Shift+Tab from
			// there wraps back to silent and returns to loud, where Command+Tab must leave it.
			press_key(id, kTabKey, "\t", step.modifiers);
			headless::Flush();
			keys.window->Settle();
			EXPECT_EQ(keys.Focus(), step.focus)
				<< "after Tab with modifiers " << step.modifiers;
		}
		EXPECT_TRUE(keys.loud->IsFocus());
		EXPECT_FALSE(keys.silent->IsFocus());

		// The focus mark shows on the focused button's half.
		const rgb_color mark = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
		headless::frame focused;
		ASSERT_TRUE(frame_where(id, plain.serial, &focused,
			[&](const headless::frame& frame) {
				return pixel_color(frame, 3, 25) == mark;
			}));
		// The mirror image of x = 3 in a window 200 pixels wide, so it lies at the same place in
		// the button without focus.
		EXPECT_NE(pixel_color(focused, 196, 25), mark);

		// Space, held with repeats, shows the button pressed; the release
		// sends the message once. Enter on the button without a message
		// presses it too, and sends nothing.
		const struct {
			const char*	name;
			BButton*	button;
			uint32		key;
			const char*	bytes;
			bool		sends;
		} presses[] = {
			{"Space on the loud button", keys.loud, kSpaceKey, " ", true},
			{"Enter on the silent button", keys.silent, kEnterKey, "\n",
				false},
		};
		for (const auto& press : presses) {
			SCOPED_TRACE(press.name);
			keys.window->Lock();
			BRect bounds = press.button->Frame();
			keys.window->Unlock();
			// Stays four pixels inside the button so that the focus mark at its edge does not
			// affect the brightness. The mark is looked for one column further out: for loud,
			// which starts at 0, the area begins at 4 and the mark is at 3.
			int32 left = (int32)bounds.left + 4;
			int32 right = (int32)bounds.right - 4;
			headless::frame before;
			ASSERT_TRUE(frame_where(id, 0, &before,
				[&](const headless::frame& frame) {
					return pixel_color(frame, left - 1, 25) == mark;
				})) << "no focus mark";
			keys.window->Clear();
			headless::InjectKeyDown(id, press.key, 0, press.bytes);
			// The last argument marks this key down as a repeat. It must neither send the message
			// nor count as a second press.
			headless::InjectKeyDown(id, press.key, 0, press.bytes, true);
			headless::frame pressed;
			ASSERT_TRUE(frame_where(id, before.serial, &pressed,
				[&](const headless::frame& frame) {
					return mean_brightness(frame, left, right)
						< mean_brightness(before, left, right) - 5;
				})) << "never shown pressed";
			keys.window->Settle();
			EXPECT_TRUE(keys.window->Received().empty()) << "sent on press";

			headless::InjectKeyUp(id, press.key, 0, press.bytes);
			headless::frame released;
			ASSERT_TRUE(frame_where(id, pressed.serial, &released,
				[&](const headless::frame& frame) {
					// Equality with the earlier frame shows that the pressed look is gone and the
					// focus mark is still there.
					return frame.bits == before.bits;
				})) << "never shown unpressed again";
			headless::Flush();
			keys.window->Settle();
			std::vector<uint32> received = keys.window->Received();
			if (press.sends) {
				ASSERT_EQ(received.size(), 1u);
				EXPECT_EQ(received[0], 'LOUD');
			} else
				EXPECT_TRUE(received.empty());
			// Moves the focus on from loud to silent, which the second case needs for its key to
			// reach the right button.
			press_key(id, kTabKey, "\t");
		}
		keys.window->Lock();
		EXPECT_FALSE(keys.loud->IsPressed());
		EXPECT_FALSE(keys.silent->IsPressed());
		keys.window->Unlock();

		headless::InjectClose(id);
	});
	EXPECT_TRUE(ended);
	delete be_app;
}


// Both letters are sent with the same key code, so the bytes have to tell them apart. The window
// agrees to quit by default, so a refusal can only come from its flags.
TEST(WindowKeys, CommandWClosesTheWindowAndCommandQQuits)
{
	// Command+W closes like the close button; the window here keeps the
	// application, so only Command+Q ends Run.
	const struct {
		const char*	name;
		uint32		flags;
		const char*	bytes;
		bool		closes;
		bool		quits;
	} cases[] = {
		{"Command+W", B_QUIT_ON_WINDOW_CLOSE, "w", true, true},
		{"Command+W, not closable", B_NOT_CLOSABLE, "w", false, false},
		{"Command+Q", 0, "q", true, true},
	};

	for (const auto& test : cases) {
		SCOPED_TRACE(test.name);
		headless::Select();
		bool deleted = false;
		RecordingWindow* window = NULL;
		new TestApplication([&] {
			window = new RecordingWindow(BRect(0, 0, 49, 49), test.flags,
				&deleted);
			window->Show();
		});

		bool ended = run_with_driver([&] {
			display_window_id id;
			ASSERT_TRUE(headless::WaitForVisibleWindow(&id));
			headless::InjectFocus(id, true);
			// The letter alone does nothing.
			press_key(id, 0x28, test.bytes);
			headless::Flush();
			window->Settle();
			ASSERT_FALSE(deleted);

			press_key(id, 0x28, test.bytes, B_COMMAND_KEY | B_LEFT_COMMAND_KEY);
			// Where the window must stay, this waits out the whole timeout and has to come back
			// false.
			EXPECT_EQ(headless::WaitForWindowGone(id, 1000), test.closes);
			if (!test.quits) {
				// The application stays; told to, it quits.
				be_app->PostMessage(B_QUIT_REQUESTED);
			}
		});
		EXPECT_TRUE(ended);
		// True in every case: the window that is not closable goes when the application is told to
		// quit.
		EXPECT_TRUE(deleted);
		delete be_app;
	}
}


// Sends two clicks to the loud button and counts the messages each one causes. By default the
// click that comes with the activation is swallowed and the second one works; with
// B_WILL_ACCEPT_FIRST_CLICK both work.
TEST(WindowMouse, TheClickThatActivatesTheWindowOnlyActivatesIt)
{
	const struct {
		const char*	name;
		uint32		flags;
		int32		sentByFirstClick;
	} cases[] = {
		{"plain window", 0, 0},
		{"accepts the first click", B_WILL_ACCEPT_FIRST_CLICK, 1},
	};

	for (const auto& test : cases) {
		SCOPED_TRACE(test.name);
		headless::Select();
		KeyWindow keys;
		new TestApplication([&] { keys.Build(test.flags); });

		bool ended = run_with_driver([&] {
			display_window_id id;
			ASSERT_TRUE(headless::WaitForVisibleWindow(&id));
			ASSERT_TRUE(headless::WaitForFrame(id, 0, 200, 50, NULL));

			// Activated by the press, as a window manager does it; then a
			// second click, the window being active.
			for (int32 sent : {test.sentByFirstClick, (int32)1}) {
				if (sent == test.sentByFirstClick)
					headless::InjectFocus(id, true);
				// Press, a small move with the button held, and release all stay on the loud
				// button, so a missing message cannot come from leaving it.
				headless::InjectMouseDown(id, 50, 25);
				headless::InjectMouseMoved(id, 52, 25,
					BPrivate::DISPLAY_PRIMARY_BUTTON);
				headless::InjectMouseUp(id, 52, 25);
				headless::Flush();
				keys.window->Settle();
				EXPECT_EQ((int32)keys.window->Received().size(), sent);
				keys.window->Clear();
				keys.window->Lock();
				// A swallowed click must not leave the button looking pressed, whether or not it
				// sent anything.
				EXPECT_FALSE(keys.loud->IsPressed());
				keys.window->Unlock();
			}
			headless::InjectClose(id);
		});
		EXPECT_TRUE(ended);
		delete be_app;
	}
}
