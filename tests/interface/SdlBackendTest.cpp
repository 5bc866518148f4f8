// The SDL backend on a private Xvfb, driven the way the kits drive it: the
// test's main thread runs the loop, a second thread plays a window's
// thread, and the test looks at the result through its own X connection.

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DisplayBackend.h"
#include "XHarness.h"

using namespace BPrivate;
using namespace xharness;

namespace {

// The window background as 0xRRGGBB. WindowSetup hands it to the backend, and the comparisons
// expect it wherever no frame reaches.
const uint32_t kFill = 0xd8d8d8;


// A frame whose every pixel tells where it is, in B,G,R,A byte order.
struct Frame {
	int32				width;
	int32				height;
	std::vector<uint8>	bits;

	// Blue is the same in the whole frame and tells one frame from another; green follows the row
	// and red the column. Both wrap at 256: pixel (40, 60) has red 280 - 256 = 24 and green 300 -
	// 256 = 44. Since 7 and 5 are odd, a value repeats only after 256 columns or rows, so smaller
	// shifts show.
	Frame(int32 width, int32 height, uint8 blue)
		:
		width(width),
		height(height),
		bits((size_t)width * height * 4)
	{
		for (int32 y = 0; y < height; y++) {
			for (int32 x = 0; x < width; x++) {
				uint8* pixel = &bits[((size_t)y * width + x) * 4];
				pixel[0] = blue;
				pixel[1] = (uint8)(y * 5);
				pixel[2] = (uint8)(x * 7);
				pixel[3] = 255;
			}
		}
	}

	// Packs the pixel as 0xRRGGBB, the form in which Image::At is compared, and leaves alpha out.
	// The position must lie inside the frame.
	uint32_t Expected(int32 x, int32 y) const
	{
		const uint8* pixel = &bits[((size_t)y * width + x) * 4];
		return (uint32_t)pixel[2] << 16 | (uint32_t)pixel[1] << 8 | pixel[0];
	}
};


// Where the image differs from the frame drawn at the top-left corner and
// the fill beyond it; an empty string when it does not.
std::string
Compare(const Image& image, const Frame& frame)
{
	// Goes by the size of the image, so a frame larger than the window is simply cut off. With a
	// frame of 851 by 601 in a window of 1000 by 800, pixel (900, 10) has to be the fill.
	for (int y = 0; y < image.height; y++) {
		for (int x = 0; x < image.width; x++) {
			uint32_t expected = x < frame.width && y < frame.height
				? frame.Expected(x, y) : kFill;
			if (image.At(x, y) != expected) {
				char text[128];
				snprintf(text, sizeof(text),
					"pixel (%d, %d) is %06x, expected %06x", x, y,
					image.At(x, y), expected);
				return text;
			}
		}
	}
	return "";
}


struct MouseEvent {
	char	kind;	// 'd'own, 'u'p, 'm'oved
	int32	x;
	int32	y;
	uint32	buttons;
};


// Notes the backend's callbacks so that a scenario can poll for them. The loop thread writes and
// the scenario thread reads, so everything that changes is guarded by fLock. Each callback also
// compares its thread with the loop's; one call from elsewhere sets fOffLoop for good, and the
// fixture looks at it after the loop has ended.
class RecordingClient : public DisplayClient {
public:
	explicit RecordingClient(std::thread::id loopThread)
		:
		fLoopThread(loopThread)
	{
	}

	void DisplayResized(int32 width, int32 height) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		_Check();
		fWidth = width;
		fHeight = height;
		fResizes++;
	}

	void DisplayMoved(int32, int32) override { _Checked(); }

	void DisplayMouseDown(int32 x, int32 y, uint32 buttons) override
	{
		_Mouse('d', x, y, buttons);
	}

	void DisplayMouseUp(int32 x, int32 y, uint32 buttons) override
	{
		_Mouse('u', x, y, buttons);
	}

	void DisplayMouseMoved(int32, int32, uint32) override { _Checked(); }

	void DisplayCloseRequested() override
	{
		std::function<void()> reaction;
		{
			std::lock_guard<std::mutex> lock(fLock);
			_Check();
			fCloses++;
			// The reaction is copied under the lock but called after its release: it may call back
			// into this client, and locking a std::mutex twice in one thread is not allowed.
			reaction = fOnClose;
		}
		if (reaction)
			reaction();
	}

	void DisplayFocusChanged(bool) override { _Checked(); }

	bool HasSize(int32 width, int32 height)
	{
		// Both values are compared under one lock, so that they come from the same report.
		std::lock_guard<std::mutex> lock(fLock);
		return fWidth == width && fHeight == height;
	}

	int Resizes()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fResizes;
	}

	int Closes()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fCloses;
	}

	// Returns a copy, which the caller can index without the lock while further events arrive.
	std::vector<MouseEvent> Clicks()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fClicks;
	}

	bool OffLoopCalls()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fOffLoop;
	}

	void OnClose(std::function<void()> reaction)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fOnClose = reaction;
	}

private:
	// Expects fLock to be held already, as fOffLoop is guarded by it. Callbacks that record
	// nothing else use _Checked, which takes the lock itself.
	void _Check()
	{
		if (std::this_thread::get_id() != fLoopThread)
			fOffLoop = true;
	}

	void _Checked()
	{
		std::lock_guard<std::mutex> lock(fLock);
		_Check();
	}

	void _Mouse(char kind, int32 x, int32 y, uint32 buttons)
	{
		std::lock_guard<std::mutex> lock(fLock);
		_Check();
		fClicks.push_back({ kind, x, y, buttons });
	}

	std::thread::id			fLoopThread;
	std::mutex				fLock;
	// No window has this size, so HasSize stays false until the first report.
	int32					fWidth = -1;
	int32					fHeight = -1;
	int						fCloses = 0;
	int						fResizes = 0;
	bool					fOffLoop = false;
	std::vector<MouseEvent>	fClicks;
	std::function<void()>	fOnClose;
};


class CountingHandler : public DisplayLoopHandler {
public:
	void DisplayWakeUp() override { wakeUps++; }
	void DisplayQuitRequested() override {}

	std::atomic<int> wakeUps{0};
};


// A resizable window with limits wide enough not to interfere; fields not set here are zero. Tests
// look the window up by its title, so a second one needs another title.
display_window_setup
WindowSetup(int32 left, int32 top, int32 width, int32 height)
{
	display_window_setup setup = {};
	setup.title = "test";
	setup.left = left;
	setup.top = top;
	setup.width = width;
	setup.height = height;
	setup.flags = DISPLAY_WINDOW_RESIZABLE;
	setup.minWidth = 1;
	setup.minHeight = 1;
	setup.maxWidth = 10000;
	setup.maxHeight = 10000;
	// Splits 0xRRGGBB into red, green and blue bytes.
	setup.background[0] = kFill >> 16;
	setup.background[1] = kFill >> 8 & 0xff;
	setup.background[2] = kFill & 0xff;
	return setup;
}


// Gives each test a private X server, a backend connected to it and an independent X client for
// looking at the outcome. The thread that sets up the test also runs the loop, which is why the
// clients are made with its id.
class SdlBackendTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fServer.Start()) << "cannot start Xvfb";
		// The environment has to be ready before Init, which chooses the display from it. Without
		// WAYLAND_DISPLAY, a Wayland session on the developer's machine cannot be picked instead.
		setenv("DISPLAY", fServer.Name().c_str(), 1);
		unsetenv("WAYLAND_DISPLAY");
		ASSERT_TRUE(fX.Open(fServer.Name()));
		fBackend.reset(CreateSdlBackend());
		ASSERT_EQ(B_OK, fBackend->Init());
		fClient.reset(new RecordingClient(std::this_thread::get_id()));
		fOther.reset(new RecordingClient(std::this_thread::get_id()));
	}

	// The scenario runs on a thread of its own, as a window's thread would,
	// while this thread runs the loop; the loop ends with the scenario.
	void Run(const std::function<void()>& scenario)
	{
		// A failed ASSERT returns from the scenario only, so QuitLoop is still reached and RunLoop
		// comes back instead of hanging.
		std::thread thread([&]() {
			scenario();
			fBackend->QuitLoop();
		});
		fBackend->RunLoop(&fHandler);
		thread.join();
		// Checked after the join, when neither the loop nor the scenario is running any more.
		EXPECT_FALSE(fClient->OffLoopCalls() || fOther->OffLoopCalls())
			<< "a callback ran off the loop thread";
	}

	// Opens the standard window and waits until it is on screen.
	Window Open(display_window_id& id)
	{
		// The id is set even when the window never appears; the result is then None, which callers
		// have to check.
		id = fBackend->CreateWindow(WindowSetup(50, 50, 851, 601), fClient.get());
		fBackend->ShowWindow(id);
		Window window = None;
		WaitFor([&]() {
			window = fX.FindWindow("test");
			return window != None;
		});
		return window;
	}

	// Frames are shown some time after PresentFrame returns, so this captures again and again for
	// up to five seconds. On failure, difference describes the mismatch of the last capture that
	// worked.
	bool Shows(Window window, const Frame& frame, std::string& difference)
	{
		return WaitFor([&]() {
			Image image;
			if (!fX.CaptureWindow(window, image))
				return false;
			difference = Compare(image, frame);
			return difference.empty();
		}, 5.0);
	}

	// Members are destroyed from the last to the first, so the backend and the X connection are
	// closed before the server they talk to goes away.
	Xvfb							fServer;
	XClient							fX;
	std::unique_ptr<DisplayBackend>	fBackend;
	std::unique_ptr<RecordingClient> fClient;
	std::unique_ptr<RecordingClient> fOther;
	CountingHandler					fHandler;
};


TEST_F(SdlBackendTest, WindowStartsHiddenThenShowsItsFrameInPlace)
{
	Run([&]() {
		display_window_id id = fBackend->CreateWindow(WindowSetup(50, 50, 851, 601),
			fClient.get());
		ASSERT_TRUE(WaitFor([&]() {
			return !fX.FindWindows("test", 0, false).empty();
		})) << "the window was never created";
		// The search above, with false as its last argument, found the window; this one, limited
		// to windows on screen, must not find it yet.
		EXPECT_TRUE(fX.FindWindows("test").empty()) << "mapped before Show";

		Frame frame(851, 601, 0x40);
		// Presented while the window is still hidden: the frame must be kept and appear once the
		// window is shown.
		fBackend->PresentFrame(id, frame.bits.data(), frame.width,
			frame.height, frame.width * 4);
		fBackend->ShowWindow(id);

		Window window = None;
		ASSERT_TRUE(WaitFor([&]() {
			window = fX.FindWindow("test");
			return window != None;
		})) << "the window was never mapped";

		Geometry geometry;
		ASSERT_TRUE(fX.GetGeometry(window, geometry));
		EXPECT_EQ(50, geometry.x);
		EXPECT_EQ(50, geometry.y);
		EXPECT_EQ(851, geometry.width);
		EXPECT_EQ(601, geometry.height);

		std::string difference;
		EXPECT_TRUE(Shows(window, frame, difference)) << difference;

		// A padded stride: only width * 4 bytes of each row are pixels.
		Frame next(851, 601, 0x90);
		// Each row is 851 * 4 = 3404 bytes of pixels and 12 of padding. A backend that ignored the
		// stride would shift each row by another three pixels and show the 0x77 bytes.
		std::vector<uint8> padded((size_t)(851 * 4 + 12) * 601, 0x77);
		for (int32 y = 0; y < 601; y++) {
			memcpy(&padded[(size_t)y * (851 * 4 + 12)],
				&next.bits[(size_t)y * 851 * 4], 851 * 4);
		}
		// This frame has another blue than the first one, so the old picture cannot pass for the
		// new one.
		fBackend->PresentFrame(id, padded.data(), 851, 601, 851 * 4 + 12);
		EXPECT_TRUE(Shows(window, next, difference)) << difference;

		fBackend->HideWindow(id);
		EXPECT_TRUE(WaitFor([&]() { return !fX.IsShown(window); }));
		fBackend->DestroyWindow(id);
	});
}


TEST_F(SdlBackendTest, ResizeReportsTheCurrentSizeAndFramesShowFromTopLeft)
{
	// The sizes shrink and grow in either direction, because each case starts from the size and
	// the frame of the one before.
	struct Case {
		const char*	name;
		int			width;
		int			height;
	} cases[] = {
		{ "smaller", 600, 300 },
		{ "tall", 200, 700 },
		{ "larger", 1000, 800 },
		{ "one pixel", 1, 1 },
	};

	Run([&]() {
		display_window_id id;
		Window window = Open(id);
		ASSERT_NE(None, window);
		Frame previous(851, 601, 0x20);
		fBackend->PresentFrame(id, previous.bits.data(), previous.width,
			previous.height, previous.width * 4);

		for (const Case& test : cases) {
			SCOPED_TRACE(test.name);
			fX.Resize(window, test.width, test.height);
			// The size must have been reported before the picture is judged, or a capture could
			// still be of the old window.
			ASSERT_TRUE(WaitFor([&]() {
				return fClient->HasSize(test.width, test.height);
			})) << "no resize to " << test.width << "x" << test.height;

			// Until the kits draw at the new size, the last frame stays at
			// 1:1 from the top-left, the rest in panel grey.
			std::string difference;
			// In the second case, for example, the frame of 600 by 300 is cut at column 200, and
			// rows 300 to 699 show the fill.
			EXPECT_TRUE(Shows(window, previous, difference)) << difference;

			Frame fitting(test.width, test.height, 0xa0);
			fBackend->PresentFrame(id, fitting.bits.data(), fitting.width,
				fitting.height, fitting.width * 4);
			EXPECT_TRUE(Shows(window, fitting, difference)) << difference;
			// What was shown last is what the next resize has to keep on screen.
			previous = fitting;
		}
		fBackend->DestroyWindow(id);
	});
}


TEST_F(SdlBackendTest, OutlineResizeReportsOnceWhenTheDragHasEnded)
{
	// The grey of the line that the backend draws along the window's edges while a drag is going
	// on.
	const uint32_t kOutline = 0x484848;

	Run([&]() {
		display_window_setup setup = WindowSetup(50, 50, 400, 300);
		setup.flags |= DISPLAY_WINDOW_OUTLINE_RESIZE;
		display_window_id id = fBackend->CreateWindow(setup, fClient.get());
		fBackend->ShowWindow(id);
		Window window = None;
		ASSERT_TRUE(WaitFor([&]() {
			window = fX.FindWindow("test");
			return window != None;
		}));
		Frame frame(400, 300, 0x40);
		fBackend->PresentFrame(id, frame.bits.data(), 400, 300, 1600);
		std::string difference;
		ASSERT_TRUE(Shows(window, frame, difference)) << difference;

		// A button held (off the window, as over a manager's frame) holds
		// the drag open however long the size stays.
		ChildProcess press;
		// The window reaches to (650, 450) at its largest, so a pointer at (1500, 1100) stays
		// outside, and the client gets no click from it.
		ASSERT_TRUE(press.Start({ "xdotool", "mousemove", "--sync", "1500",
			"1100", "mousedown", "1" }, { "DISPLAY=" + fServer.Name() }));
		ASSERT_TRUE(press.WaitExit(10.0));
		// The last step asks for 400 + 200 by 300 + 100, so the window ends at 600 by 400.
		for (int step = 1; step <= 50; step++)
			fX.Resize(window, 400 + step * 4, 300 + step * 2);
		// Three times the settle time, in microseconds: without the held button the size would
		// have been reported by now.
		usleep(3 * kDisplaySettleTime * 1000);
		EXPECT_EQ(0, fClient->Resizes()) << "reported during the drag";

		// Meanwhile: the last frame at the top left, the background beyond
		// it, a line along the new edges.
		Image image;
		ASSERT_TRUE(fX.CaptureWindow(window, image));
		ASSERT_EQ(600, image.width);
		ASSERT_EQ(400, image.height);
		int wrong = 0;
		for (int y = 0; y < image.height; y++) {
			for (int x = 0; x < image.width; x++) {
				// The edge is tested first because the line lies over both frame and fill. At the
				// end (599, 10) is outline, (450, 10) fill and (399, 10) still frame.
				bool edge = x == 0 || y == 0 || x == image.width - 1
					|| y == image.height - 1;
				uint32_t expected = edge ? kOutline
					: x < frame.width && y < frame.height
						? frame.Expected(x, y) : kFill;
				wrong += image.At(x, y) != expected;
			}
		}
		EXPECT_EQ(0, wrong) << "pixels off during the drag";

		ChildProcess release;
		ASSERT_TRUE(release.Start({ "xdotool", "mouseup", "1" },
			{ "DISPLAY=" + fServer.Name() }));
		ASSERT_TRUE(release.WaitExit(10.0));
		// Letting go of the button ends the drag and brings the first report, with the final size
		// only.
		EXPECT_TRUE(WaitFor([&]() { return fClient->HasSize(600, 400); }));

		// Shrinking under a held button: the frame stays, and the outline
		// moves inward over it without a trace of its earlier places.
		Frame large(600, 400, 0x80);
		fBackend->PresentFrame(id, large.bits.data(), 600, 400, 2400);
		ASSERT_TRUE(Shows(window, large, difference)) << difference;
		ChildProcess pressAgain;
		// The pointer has not moved since the first press, so it is still off the window.
		ASSERT_TRUE(pressAgain.Start({ "xdotool", "mousedown", "1" },
			{ "DISPLAY=" + fServer.Name() }));
		ASSERT_TRUE(pressAgain.WaitExit(10.0));
		// Ends at 600 - 60 by 400 - 40, that is 540 by 360.
		for (int step = 1; step <= 20; step++)
			fX.Resize(window, 600 - step * 3, 400 - step * 2);
		usleep(3 * kDisplaySettleTime * 1000);
		ASSERT_TRUE(fX.CaptureWindow(window, image));
		ASSERT_EQ(540, image.width);
		ASSERT_EQ(360, image.height);
		wrong = 0;
		for (int y = 0; y < image.height; y++) {
			for (int x = 0; x < image.width; x++) {
				bool edge = x == 0 || y == 0 || x == image.width - 1
					|| y == image.height - 1;
				// The window now lies wholly inside the frame of 600 by 400, so no fill can show
				// and Expected stays within the frame. An outline left behind by an earlier step
				// would count as wrong here.
				wrong += image.At(x, y)
					!= (edge ? kOutline : large.Expected(x, y));
			}
		}
		EXPECT_EQ(0, wrong) << "pixels off while shrinking";
		ChildProcess releaseAgain;
		ASSERT_TRUE(releaseAgain.Start({ "xdotool", "mouseup", "1" },
			{ "DISPLAY=" + fServer.Name() }));
		ASSERT_TRUE(releaseAgain.WaitExit(10.0));
		EXPECT_TRUE(WaitFor([&]() { return fClient->HasSize(540, 360); }));

		// No button: the size holding for the settle time ends the drag.
		// The burst goes out in one flush, well within the settle time.
		for (int step = 1; step <= 50; step++) {
			// Plain Xlib requests, which are buffered until the XSync below sends them and waits
			// for the server. The last one asks for 500 by 350.
			XResizeWindow(fX.Connection(), window, 600 - step * 2,
				400 - step);
		}
		XSync(fX.Connection(), False);
		EXPECT_TRUE(WaitFor([&]() { return fClient->HasSize(500, 350); }));
		usleep(3 * kDisplaySettleTime * 1000);
		// One report for each drag: 600 by 400, 540 by 360 and 500 by 350. The wait before it
		// leaves time for a surplus one to show up.
		EXPECT_EQ(3, fClient->Resizes());

		// The program's own size is no drag: applied, not reported.
		fBackend->SetWindowSize(id, 300, 200);
		Geometry geometry;
		EXPECT_TRUE(WaitFor([&]() {
			return fX.GetGeometry(window, geometry) && geometry.width == 300
				&& geometry.height == 200;
		}));
		// The size is already in place, so only a late report could still raise the count.
		usleep(3 * kDisplaySettleTime * 1000);
		EXPECT_EQ(3, fClient->Resizes());
		fBackend->DestroyWindow(id);
	});
}


TEST_F(SdlBackendTest, SizeLimitsReachTheWindowManagerHints)
{
	// Limits as given to the backend, then as they must reach X. Minimums below one are raised to
	// 1, and a maximum below its minimum is raised to it: 300 by 300 with a maximum of 100 by 200
	// fixes the window at 300 by 300.
	struct Case {
		const char*	name;
		int32		minWidth, minHeight, maxWidth, maxHeight;
		int			expectedMinWidth, expectedMinHeight;
		int			expectedMaxWidth, expectedMaxHeight;
	} cases[] = {
		{ "as given", 200, 100, 700, 500, 200, 100, 700, 500 },
		{ "the layout's widest", 1, 1, 10000, 10000, 1, 1, 10000, 10000 },
		{ "minimum below one pixel", 0, -5, 400, 400, 1, 1, 400, 400 },
		{ "maximum below minimum", 300, 300, 100, 200, 300, 300, 300, 300 },
	};

	Run([&]() {
		display_window_id id;
		Window window = Open(id);
		ASSERT_NE(None, window);

		for (const Case& test : cases) {
			SCOPED_TRACE(test.name);
			fBackend->SetWindowSizeLimits(id, test.minWidth, test.minHeight,
				test.maxWidth, test.maxHeight);
			XSizeHints hints;
			// The size fields mean something only if their flags are set, so the flags are tested
			// along with them. The hints change some time after the call, hence the polling.
			EXPECT_TRUE(WaitFor([&]() {
				return fX.GetSizeHints(window, hints)
					&& (hints.flags & PMinSize) != 0
					&& (hints.flags & PMaxSize) != 0
					&& hints.min_width == test.expectedMinWidth
					&& hints.min_height == test.expectedMinHeight
					&& hints.max_width == test.expectedMaxWidth
					&& hints.max_height == test.expectedMaxHeight;
			}, 5.0)) << "hints min " << hints.min_width << "x"
				<< hints.min_height << " max " << hints.max_width << "x"
				<< hints.max_height;
		}

		// Without a window manager nothing holds another client to the
		// hints: a size from outside them comes back inside, and only
		// that size is reported.
		fBackend->SetWindowSizeLimits(id, 200, 100, 700, 500);
		XSizeHints hints;
		// The last case left a maximum of 300, so seeing 700 proves that the new limits have
		// arrived before the resizes begin.
		ASSERT_TRUE(WaitFor([&]() {
			return fX.GetSizeHints(window, hints) && hints.max_width == 700;
		}, 5.0));
		// Each axis is limited by itself: 900 by 40 is too wide and too low at once, and becomes
		// 700 by 100. The last size is inside the limits and must stay as it is.
		const struct {
			int	width, height, expectedWidth, expectedHeight;
		} sizes[] = { { 900, 800, 700, 500 }, { 50, 40, 200, 100 },
			{ 900, 40, 700, 100 }, { 640, 480, 640, 480 } };
		for (const auto& size : sizes) {
			SCOPED_TRACE(size.width);
			fX.Resize(window, size.width, size.height);
			Geometry geometry;
			EXPECT_TRUE(WaitFor([&]() {
				// Waits for the real window and the client's report together, as either may be
				// ahead of the other.
				return fX.GetGeometry(window, geometry)
					&& geometry.width == size.expectedWidth
					&& geometry.height == size.expectedHeight
					&& fClient->HasSize(size.expectedWidth,
						size.expectedHeight);
			}, 5.0)) << geometry.width << "x" << geometry.height;
		}
		fBackend->DestroyWindow(id);
	});
}


TEST_F(SdlBackendTest, CloseRequestLeavesTheDecisionToTheKits)
{
	Run([&]() {
		display_window_id id;
		Window window = Open(id);
		ASSERT_NE(None, window);

		ASSERT_TRUE(fX.SendDeleteWindow(window));
		ASSERT_TRUE(WaitFor([&]() { return fClient->Closes() == 1; }));
		// Nothing should happen, so there is no event to wait for; this leaves the backend time to
		// close the window if it were going to.
		usleep(200000);
		EXPECT_TRUE(fX.IsShown(window)) << "the backend closed it itself";

		fBackend->DestroyWindow(id);
		EXPECT_TRUE(WaitFor([&]() { return !fX.Exists(window); }))
			<< "DestroyWindow left the window on screen";
		// Destroying the window is the program's own doing and must not be reported as another
		// close request.
		EXPECT_EQ(1, fClient->Closes());

		// Calls for a window that is gone are ignored.
		Frame frame(10, 10, 0);
		// There is no result to compare: the calls have to return and leave the loop running, so
		// that the scenario can end as usual.
		fBackend->PresentFrame(id, frame.bits.data(), 10, 10, 40);
		fBackend->ShowWindow(id);
		fBackend->DestroyWindow(id);
	});
}


TEST_F(SdlBackendTest, DestroyFromACallbackEndsTheClientsCallbacksAtOnce)
{
	Run([&]() {
		display_window_id id;
		Window window = Open(id);
		ASSERT_NE(None, window);

		// The reaction runs on the loop thread inside DisplayCloseRequested, so the window goes
		// away while the backend is still delivering its event. It captures id by reference, which
		// holds because the window is destroyed before the scenario returns.
		fClient->OnClose([&]() { fBackend->DestroyWindow(id); });
		// Both requests are queued before the loop sees the first; the
		// second must not reach a client that is gone.
		fX.SendDeleteWindow(window);
		fX.SendDeleteWindow(window);
		EXPECT_TRUE(WaitFor([&]() { return !fX.Exists(window); }));
		// Time for the second request to arrive where it should not.
		usleep(200000);
		EXPECT_EQ(1, fClient->Closes());
	});
}


TEST_F(SdlBackendTest, ClicksArriveInContentCoordinates)
{
	Run([&]() {
		display_window_id id;
		Window window = Open(id);
		ASSERT_NE(None, window);

		ChildProcess xdotool;
		// Screen coordinates: the content starts at (50, 50), so (60, 70) is (10, 20) inside it.
		// With --sync the click waits until the pointer has moved.
		ASSERT_TRUE(xdotool.Start({ "xdotool", "mousemove", "--sync", "60",
			"70", "click", "1" }, { "DISPLAY=" + fServer.Name() }));
		int status = -1;
		ASSERT_TRUE(xdotool.WaitExit(10.0, &status));
		ASSERT_EQ(0, status);

		// One click makes two events, and the press may be recorded before the release has
		// arrived.
		ASSERT_TRUE(WaitFor([&]() { return fClient->Clicks().size() >= 2; }));
		std::vector<MouseEvent> clicks = fClient->Clicks();
		EXPECT_EQ('d', clicks[0].kind);
		EXPECT_EQ(10, clicks[0].x);
		EXPECT_EQ(20, clicks[0].y);
		EXPECT_EQ((uint32)DISPLAY_PRIMARY_BUTTON, clicks[0].buttons);
		EXPECT_EQ('u', clicks[1].kind);
		EXPECT_EQ(10, clicks[1].x);
		EXPECT_EQ(20, clicks[1].y);
		// The buttons are those still held after the event, so a release of the only one leaves
		// zero.
		EXPECT_EQ(0u, clicks[1].buttons);
		fBackend->DestroyWindow(id);
	});
}


TEST_F(SdlBackendTest, TwoWindowsKeepTheirOwnFramesAndSizes)
{
	Run([&]() {
		// Each window reports to its own client, which shows whose size was changed.
		RecordingClient& other = *fOther;
		display_window_id first = fBackend->CreateWindow(
			WindowSetup(50, 50, 300, 200), fClient.get());
		display_window_setup setup = WindowSetup(500, 400, 250, 150);
		setup.title = "other";
		display_window_id second = fBackend->CreateWindow(setup, &other);
		fBackend->ShowWindow(first);
		fBackend->ShowWindow(second);

		// Blue values far apart, and different sizes, so that swapped frames could not match.
		Frame firstFrame(300, 200, 0x11);
		Frame secondFrame(250, 150, 0xee);
		fBackend->PresentFrame(first, firstFrame.bits.data(), 300, 200, 1200);
		fBackend->PresentFrame(second, secondFrame.bits.data(), 250, 150,
			1000);

		Window firstWindow = None;
		Window secondWindow = None;
		ASSERT_TRUE(WaitFor([&]() {
			firstWindow = fX.FindWindow("test");
			secondWindow = fX.FindWindow("other");
			return firstWindow != None && secondWindow != None;
		}));

		Geometry geometry;
		ASSERT_TRUE(fX.GetGeometry(secondWindow, geometry));
		EXPECT_EQ(500, geometry.x);
		EXPECT_EQ(400, geometry.y);

		std::string difference;
		EXPECT_TRUE(Shows(firstWindow, firstFrame, difference)) << difference;
		EXPECT_TRUE(Shows(secondWindow, secondFrame, difference))
			<< difference;

		fX.Resize(secondWindow, 400, 100);
		// The wait is on the window that was resized; after it, the first window's client must not
		// have been given that size.
		EXPECT_TRUE(WaitFor([&]() { return other.HasSize(400, 100); }));
		EXPECT_FALSE(fClient->HasSize(400, 100));

		fBackend->DestroyWindow(second);
		fBackend->DestroyWindow(first);
	});
}


TEST_F(SdlBackendTest, UnderAWindowManagerContentStaysInPlaceAndInLimits)
{
	// Has to be running before the window is opened, so that it manages the window from the start.
	// It lives outside the scenario and thus outlasts the loop.
	WindowManager manager;
	ASSERT_TRUE(manager.Start(fServer.Name())) << "openbox did not start";

	struct Case {
		const char*	name;
		int			width;
		int			height;
		int			expectedWidth;
		int			expectedHeight;
	} cases[] = {
		{ "within", 500, 300, 500, 300 },
		{ "past the maximum", 1200, 900, 700, 500 },
		{ "below the minimum", 20, 10, 200, 100 },
	};

	Run([&]() {
		display_window_id id;
		Window window = Open(id);
		ASSERT_NE(None, window);
		// The window was opened at 851 by 601, which is more than these limits allow.
		fBackend->SetWindowSizeLimits(id, 200, 100, 700, 500);

		// The manager first puts its frame at the asked place; the backend
		// moves the content area back there.
		Geometry geometry;
		EXPECT_TRUE(WaitFor([&]() {
			return fX.GetGeometry(window, geometry) && geometry.x == 50
				&& geometry.y == 50;
		})) << "content at " << geometry.x << "," << geometry.y;
		// The limits shrink the window that is too large for them.
		EXPECT_TRUE(WaitFor([&]() { return fClient->HasSize(700, 500); }));

		for (const Case& test : cases) {
			SCOPED_TRACE(test.name);
			// The second case is cut to 700 by 500 and the third raised to 200 by 100, whether the
			// manager or the backend enforces it.
			fX.Resize(window, test.width, test.height);
			EXPECT_TRUE(WaitFor([&]() {
				return fClient->HasSize(test.expectedWidth,
					test.expectedHeight);
			}, 5.0));
			ASSERT_TRUE(fX.GetGeometry(window, geometry));
			EXPECT_EQ(test.expectedWidth, geometry.width);
			EXPECT_EQ(test.expectedHeight, geometry.height);
			// A resize must not move the content, for instance by the width of the manager's
			// frame.
			EXPECT_EQ(50, geometry.x);
			EXPECT_EQ(50, geometry.y);
		}
		// The results above say something about a managed window only if the manager is still
		// alive.
		EXPECT_TRUE(manager.Running());
		fBackend->DestroyWindow(id);
	});
}


TEST_F(SdlBackendTest, NoWakeUpFromAnyThreadIsLost)
{
	const int kThreads = 8;
	const int kWakeUps = 2000;

	// Every thread wakes the loop many times; after the last WakeUp the
	// handler must run at least once more, so it sees every post.
	std::atomic<int> posted{0};
	std::atomic<int> seenAtLastCall{0};
	// Notes how many posts had been made when it last ran. Wake-ups may be merged, so counting the
	// calls would prove nothing.
	struct Handler : DisplayLoopHandler {
		std::atomic<int>& posted;
		std::atomic<int>& seen;
		Handler(std::atomic<int>& posted, std::atomic<int>& seen)
			: posted(posted), seen(seen) {}
		void DisplayWakeUp() override { seen = posted.load(); }
		void DisplayQuitRequested() override {}
	} handler(posted, seenAtLastCall);

	// The fixture's Run is not used, because it passes its own handler to the loop.
	std::thread driver([&]() {
		std::vector<std::thread> threads;
		for (int t = 0; t < kThreads; t++) {
			threads.emplace_back([&]() {
				for (int i = 0; i < kWakeUps; i++) {
					// Counted before the wake-up, never after: a call caused by the very last
					// WakeUp then reads the full 8 * 2000 = 16000.
					posted++;
					fBackend->WakeUp();
				}
			});
		}
		for (std::thread& thread : threads)
			thread.join();
		EXPECT_TRUE(WaitFor([&]() {
			return seenAtLastCall == kThreads * kWakeUps;
		})) << "the handler last saw " << seenAtLastCall << " posts";
		fBackend->QuitLoop();
	});
	fBackend->RunLoop(&handler);
	driver.join();
}


// No display at all, or one that does not answer: one line on stderr and
// an error at once, never SDL's invisible fallback drivers.
TEST(SdlBackendInitTest, FailsAtOnceWithOneLineWithoutADisplay)
{
	// The expected text is only a part of the line. These cases do without the fixture, since its
	// server would be a display that answers.
	struct Case {
		const char*	name;
		const char*	display;		// null: unset
		const char*	videoDriver;	// null: unset
		const char*	expected;
	} cases[] = {
		{ "no DISPLAY", NULL, NULL, "no display available (neither DISPLAY "
			"nor WAYLAND_DISPLAY is set)" },
		{ "empty DISPLAY", "", NULL, "no display available" },
		{ "dummy driver asked for", NULL, "dummy", "no display available" },
		{ "dead display", ":9876", NULL, "cannot open display :9876" },
		// The user's driver is taken, and it shows nothing.
		{ "dead display, offscreen asked for", ":9876", "offscreen",
			"no display available (video driver offscreen)" },
		{ "dead display, X11 then Wayland asked for", ":9876", "x11,wayland",
			"cannot open display :9876; cannot open Wayland display" },
	};

	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		// Every variable is set or removed for each case, so nothing is left over from the case
		// before or from the caller's environment.
		unsetenv("WAYLAND_DISPLAY");
		if (test.display != NULL)
			setenv("DISPLAY", test.display, 1);
		else
			unsetenv("DISPLAY");
		if (test.videoDriver != NULL)
			setenv("SDL_VIDEODRIVER", test.videoDriver, 1);
		else
			unsetenv("SDL_VIDEODRIVER");

		std::unique_ptr<DisplayBackend> backend(CreateSdlBackend());
		// Only Init runs while stderr is captured, so every line counted below was written during
		// it.
		testing::internal::CaptureStderr();
		status_t status = backend->Init();
		std::string output = testing::internal::GetCapturedStderr();

		EXPECT_NE(B_OK, status);
		EXPECT_NE(std::string::npos, output.find(test.expected)) << output;
		// Counting the line breaks makes sure that the message is there once, complete, and
		// without further output around it.
		EXPECT_EQ(1, std::count(output.begin(), output.end(), '\n'))
			<< output;
	}
	// The environment belongs to the whole process, and a later test would otherwise get the
	// driver of the last case.
	unsetenv("SDL_VIDEODRIVER");
}

}	// namespace
