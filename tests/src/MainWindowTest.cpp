#include <Application.h>
#include <Bitmap.h>
#include <Button.h>
#include <Layout.h>
#include <Message.h>
#include <String.h>
#include <View.h>
#include <Window.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HeadlessRun.h"
#include "ImageButton.h"
#include "ImageButtonAccess.h"
#include "MainApplication.h"
#include "Tools.h"


namespace {

std::mutex sDroppedLock;
std::vector<uint32> sDropped;


// Set as the window's next handler, it takes every message that the
// window's handling passes along the chain unclaimed.
class ChainEnd : public BHandler {
public:
	ChainEnd() : BHandler("chain end") {}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> locker(sDroppedLock);
		sDropped.push_back(message->what);
	}
};


std::vector<uint32>
dropped_messages()
{
	std::lock_guard<std::mutex> locker(sDroppedLock);
	return sDropped;
}


// Waits until everything the window was sent so far, and what that sent
// in turn, has been handled; returns what nobody claimed meanwhile. The
// markers come back unclaimed only if MainWindow passes them on to the
// toolkit's handling, which hands them to the next handler (ChainEnd).
std::vector<uint32>
settle(BWindow* window)
{
	for (uint32 marker : {'MRK1', 'MRK2'}) {
		window->PostMessage(marker);
		bool arrived = false;
		for (int i = 0; i < 2500 && !arrived; i++) {
			std::vector<uint32> dropped = dropped_messages();
			arrived = std::find(dropped.begin(), dropped.end(), marker)
				!= dropped.end();
			if (!arrived)
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
		EXPECT_TRUE(arrived) << "marker " << std::hex << marker
			<< " did not reach the end of the handler chain";
	}
	std::lock_guard<std::mutex> locker(sDroppedLock);
	std::vector<uint32> result;
	for (uint32 what : sDropped) {
		if (what != 'MRK1' && what != 'MRK2')
			result.push_back(what);
	}
	sDropped.clear();
	return result;
}


// The icon in a frame is the one LoadBitmap renders for the shorter side,
// at the centred position: every pixel the icon covers fully shows it.
void
expect_centred_icon(const headless::frame& frame)
{
	float width = frame.width - 1;
	float height = frame.height - 1;
	int32 size = (int32)(width > height ? height : width);
	int32 left = (int32)floorf((width - size) * 0.5f + 0.5f);
	int32 top = (int32)floorf((height - size) * 0.5f + 0.5f);

	std::unique_ptr<BBitmap> icon(LoadBitmap("next", size));
	ASSERT_NE(icon, nullptr);
	const uint8* bits = (const uint8*)icon->Bits();
	int32 opaque = 0;
	int32 mismatches = 0;
	for (int32 y = 0; y <= size; y++) {
		for (int32 x = 0; x <= size; x++) {
			const uint8* pixel = bits + y * icon->BytesPerRow() + x * 4;
			if (pixel[3] != 255)
				continue;
			opaque++;
			if (memcmp(frame_pixel(frame, left + x, top + y), pixel, 3) != 0)
				mismatches++;
		}
	}
	// Only tiny icons have no pixel that they cover fully.
	if (size >= 8) {
		EXPECT_GT(opaque, size);
	}
	EXPECT_EQ(mismatches, 0) << "of " << opaque << " opaque icon pixels in a "
		<< frame.width << "x" << frame.height << " frame";
}

}	// namespace


TEST(MainWindow, OpensFollowsResizesAndClosesTheApplication)
{
	headless::Select();
	new MainApplication();
	ASSERT_NE(be_app, nullptr);
	EXPECT_STREQ(be_app->Signature(), "application/x-vnd.halde.Tolm");

	// Outlives the window, which lets it go as it is deleted.
	ChainEnd chainEnd;
	bool ended = run_with_driver([&] {
		BPrivate::display_window_id id;
		ASSERT_TRUE(headless::WaitForVisibleWindow(&id));

		headless::window_state state;
		ASSERT_TRUE(headless::GetWindowState(id, &state));
		EXPECT_EQ(state.title, "test");
		EXPECT_EQ(state.left, 50);
		EXPECT_EQ(state.top, 50);
		EXPECT_EQ(state.width, 851);
		EXPECT_EQ(state.height, 601);
		// The button's limits, 1 to 10000 in the toolkit's measure.
		EXPECT_EQ(state.minWidth, 2);
		EXPECT_EQ(state.minHeight, 2);
		EXPECT_EQ(state.maxWidth, 10001);
		EXPECT_EQ(state.maxHeight, 10001);

		headless::frame frame;
		ASSERT_TRUE(headless::WaitForFrame(id, 0, 851, 601, &frame));
		expect_centred_icon(frame);

		{
			ASSERT_EQ(be_app->CountWindows(), 1);
			BWindow* window = be_app->WindowAt(0);
			ASSERT_TRUE(window->Lock());
			EXPECT_EQ(window->Frame(), BRect(50, 50, 900, 650));
			EXPECT_EQ(window->Type(), B_DOCUMENT_WINDOW);
			EXPECT_EQ(window->Flags(), 0x00581000u);
			EXPECT_EQ(window->Workspaces(), 0u);
			BView* button = window->FindView("im_button");
			ASSERT_NE(button, nullptr);
			EXPECT_EQ(button->Frame(), BRect(0, 0, 850, 600));
			EXPECT_EQ(window->GetLayout()->Owner()->ViewColor(),
				make_color(216, 216, 216, 255));
			window->Unlock();
		}

		// Wide, tall, odd free space (a half-pixel position), the smallest
		// size and one below it, and back.
		const int32 sizes[][2] = {{400, 300}, {300, 500}, {202, 101},
			{2, 2}, {1, 1}, {851, 601}};
		for (const auto& size : sizes) {
			SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
			int32 width;
			int32 height;
			uint64 serial = frame.serial;
			headless::InjectResize(id, size[0], size[1], &width, &height);
			EXPECT_EQ(width, size[0] < 2 ? 2 : size[0]);
			ASSERT_TRUE(headless::WaitForFrame(id, serial, width, height,
				&frame));
			expect_centred_icon(frame);
		}

		// A click shows the pressed button, then the plain one again, and
		// sends nothing: no message reaches the window.
		BWindow* window = be_app->WindowAt(0);
		ASSERT_TRUE(window->Lock());
		window->AddHandler(&chainEnd);
		window->SetNextHandler(&chainEnd);
		window->Unlock();
		settle(window);
		headless::frame before = frame;
		headless::InjectMouseDown(id, 425, 300);
		headless::frame pressed;
		ASSERT_TRUE(headless::WaitForFrame(id, before.serial, 851, 601,
			&pressed));
		EXPECT_NE(pressed.bits, before.bits);
		headless::InjectMouseUp(id, 425, 300);
		headless::frame released;
		ASSERT_TRUE(headless::WaitForFrame(id, pressed.serial, 851, 601,
			&released));
		EXPECT_EQ(released.bits, before.bits);
		headless::Flush();
		EXPECT_TRUE(settle(window).empty());
		EXPECT_EQ(be_app->CountWindows(), 1);

		headless::InjectClose(id);
		EXPECT_TRUE(headless::WaitForWindowGone(id));
	});

	EXPECT_TRUE(ended) << "closing the window did not end Run";
	EXPECT_EQ(be_app->CountWindows(), 0);
	delete be_app;
	EXPECT_EQ(be_app, nullptr);
}


namespace {

const uint32 kPlainFlags = B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW
	| B_NAVIGABLE;


class DrawingApplication : public BApplication {
public:
	DrawingApplication(std::function<void()> readyToRun)
		: BApplication("application/x-vnd.tolm-drawing-test"),
		  fReadyToRun(readyToRun) {}

	void ReadyToRun() override { fReadyToRun(); }

private:
	std::function<void()> fReadyToRun;
};


// Pixels of the frame in the box (left, top) + size, row by row.
std::vector<uint8>
frame_box(const headless::frame& frame, int32 left, int32 top, int32 width,
	int32 height)
{
	std::vector<uint8> pixels;
	for (int32 y = top; y < top + height; y++) {
		const uint8* row = frame_pixel(frame, left, y);
		pixels.insert(pixels.end(), row, row + width * 4);
	}
	return pixels;
}


// The image button's box (at imageLeft) shows the plain button's (at
// plainLeft) with the icon, placed at (iconLeft, iconTop) in the box,
// blended over it by the icon's own alpha: straight alpha, rounded to
// nearest. Returns how many icon pixels were neither clear nor solid.
int32
expect_icon_over_plain(const headless::frame& frame, int32 imageLeft,
	int32 plainLeft, int32 width, int32 height, const BBitmap* icon,
	int32 iconLeft, int32 iconTop)
{
	BRect bounds = icon->Bounds();
	const uint8* bits = (const uint8*)icon->Bits();
	int32 partial = 0;
	int32 mismatches = 0;
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			const uint8* under = frame_pixel(frame, plainLeft + x, y);
			const uint8* shown = frame_pixel(frame, imageLeft + x, y);
			int32 u = x - iconLeft;
			int32 v = y - iconTop;
			bool inIcon = u >= 0 && v >= 0 && u <= bounds.IntegerWidth()
				&& v <= bounds.IntegerHeight();
			const uint8* source = inIcon
				? bits + v * icon->BytesPerRow() + u * 4 : NULL;
			uint32 alpha = inIcon ? source[3] : 0;
			if (alpha != 0 && alpha != 255)
				partial++;
			for (int32 channel = 0; channel < 3; channel++) {
				uint32 expected = (under[channel] * (255 - alpha)
					+ (inIcon ? source[channel] : 0) * alpha + 127) / 255;
				if (shown[channel] != expected) {
					if (mismatches++ < 5) {
						ADD_FAILURE() << "pixel (" << x << ", " << y
							<< ") channel " << channel << ": "
							<< (int)shown[channel] << ", not " << expected;
					}
				}
			}
		}
	}
	EXPECT_EQ(mismatches, 0);
	return partial;
}

}	// namespace


TEST(ImageButtonDrawing, PlainBeforeTheFirstResizeAndOnePixelOnAZeroSide)
{
	// An image button that hears of no frame change (no B_FRAME_EVENTS)
	// beside a plain button of the same size: both show the same.
	headless::Select();
	BWindow* window = NULL;
	ImageButton* image = NULL;
	BButton* plain = NULL;
	new DrawingApplication([&] {
		window = new BWindow(BRect(0, 0, 199, 59), "drawing",
			B_TITLED_WINDOW, B_QUIT_ON_WINDOW_CLOSE);
		image = new ImageButton("next", 0, NULL, "image", kPlainFlags);
		plain = new BButton("plain", "", NULL, kPlainFlags);
		window->AddChild(image);
		window->AddChild(plain);
		image->ResizeTo(59, 49);
		plain->MoveTo(100, 0);
		plain->ResizeTo(59, 49);
		window->Show();
	});

	bool ended = run_with_driver([&] {
		BPrivate::display_window_id id;
		ASSERT_TRUE(headless::WaitForVisibleWindow(&id));
		headless::frame frame;
		ASSERT_TRUE(headless::WaitForFrame(id, 0, 200, 60, &frame));
		ASSERT_TRUE(window->Lock());
		EXPECT_EQ(icon_bitmap(*image), nullptr);
		window->Unlock();
		EXPECT_EQ(frame_box(frame, 0, 0, 60, 50),
			frame_box(frame, 100, 0, 60, 50)) << "not the plain button";

		// A frame with no width: n = 0, a one-pixel icon at (0, 25).
		ASSERT_TRUE(window->Lock());
		image->SetFlags(kPlainFlags | B_FRAME_EVENTS);
		image->ResizeTo(0, 50);
		plain->ResizeTo(0, 50);
		EXPECT_EQ(icon_rect(*image), BRect(0, 25, 0, 25));
		ASSERT_NE(icon_bitmap(*image), nullptr);
		EXPECT_EQ(icon_bitmap(*image)->Bounds(), BRect(0, 0, 0, 0));
		std::unique_ptr<BBitmap> icon(LoadBitmap("next", 0));
		ASSERT_NE(icon, nullptr);
		window->Unlock();

		ASSERT_TRUE(headless::WaitForFrame(id, frame.serial, 200, 60,
			&frame));
		EXPECT_GT(((const uint8*)icon->Bits())[3], 0)
			<< "a clear pixel would show nothing";
		expect_icon_over_plain(frame, 0, 100, 1, 51, icon.get(), 0, 25);

		// Sized again: the whole icon blends over the button, its edges
		// partly.
		ASSERT_TRUE(window->Lock());
		image->ResizeTo(59, 49);
		plain->ResizeTo(59, 49);
		EXPECT_EQ(icon_rect(*image), BRect(5, 0, 54, 49));
		icon.reset(LoadBitmap("next", 49));
		ASSERT_NE(icon, nullptr);
		window->Unlock();
		ASSERT_TRUE(headless::WaitForFrame(id, frame.serial, 200, 60,
			&frame));
		EXPECT_GT(expect_icon_over_plain(frame, 0, 100, 60, 50, icon.get(),
			5, 0), 0);
		headless::InjectClose(id);
	});
	EXPECT_TRUE(ended);
	delete be_app;
}
