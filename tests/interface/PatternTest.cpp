/*
 * Draws one known picture in a window on the headless display and compares it, pixel by pixel,
 * with colours computed from the pattern bits. The main thread runs the application, which opens
 * the window once it is ready, while a driver thread waits for the frame, checks it and injects a
 * close. The window's quit-on-close flag then ends the loop, which the test also checks.
 */
#include <Application.h>
#include <View.h>
#include <Window.h>

#include <functional>

#include <gtest/gtest.h>

#include "HeadlessRun.h"

using BPrivate::display_window_id;


namespace {

// Three different colours, so that set bits, clear bits and untouched background cannot be
// mistaken for each other.
const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kHigh = {0, 160, 0, 255};
const rgb_color kLow = {200, 0, 0, 255};

// Two columns set, then two clear, shifting by one a row.
const pattern kStripes = {{0xcc, 0x66, 0x33, 0x99, 0xcc, 0x66, 0x33, 0x99}};


class TestApplication : public BApplication {
public:
	TestApplication(std::function<void()> readyToRun)
		: BApplication("application/x-vnd.tolm-pattern-test"),
		  fReadyToRun(readyToRun) {}

	void ReadyToRun() override { fReadyToRun(); }

private:
	std::function<void()> fReadyToRun;
};


// Rows of 8 by 8 squares on white: the solid patterns, the mixed pattern
// copied and over, and a stroked line.
class PatternView : public BView {
public:
	PatternView()
		: BView(BRect(0, 0, 99, 49), "patterns", B_FOLLOW_NONE, B_WILL_DRAW)
	{
		SetViewColor(kWhite);
	}

	void Draw(BRect) override
	{
		SetHighColor(kHigh);
		SetLowColor(kLow);
		SetDrawingMode(B_OP_COPY);
		// Without a pattern argument the fill is B_SOLID_HIGH.
		FillRect(BRect(0, 0, 7, 7));
		FillRect(BRect(8, 0, 15, 7), B_SOLID_LOW);
		FillRect(BRect(16, 0, 23, 7), B_MIXED_COLORS);
		FillRect(BRect(24, 0, 31, 7), kStripes);
		StrokeLine(BPoint(0, 20), BPoint(15, 20), kStripes);
		// Far larger than the view: clipped before the pattern is laid.
		FillRect(BRect(-1e6f, 30, 1e6f, 31), B_MIXED_COLORS);

		// In this mode clear bits draw nothing, so B_SOLID_LOW, which has no set bit, leaves the
		// white background as it is.
		SetDrawingMode(B_OP_OVER);
		FillRect(BRect(40, 0, 47, 7), B_MIXED_COLORS);
		FillRect(BRect(48, 0, 55, 7), B_SOLID_LOW);
	}
};


// Frame bytes are in B, G, R, A order, so red and blue trade places here.
rgb_color
pixel_color(const headless::frame& frame, int32 x, int32 y)
{
	const uint8* pixel = frame_pixel(frame, x, y);
	return make_color(pixel[2], pixel[1], pixel[0], pixel[3]);
}


// The pattern repeats every 8 pixels from the view's origin, with the highest bit leftmost. For
// kStripes at (2, 20), row 20 & 7 = 4 is 0xcc; shifted right by 5 it is 6, whose lowest bit is
// clear.
bool
bit_of(const pattern& p, int32 x, int32 y)
{
	return (p.data[y & 7] >> (7 - (x & 7)) & 1) != 0;
}

}	// namespace


TEST(ViewPatterns, SetBitsTakeTheHighColourClearBitsTheLow)
{
	headless::Select();
	// The pointer need not be kept: the constructor sets be_app, which the test deletes at the
	// end.
	new TestApplication([] {
		BWindow* window = new BWindow(BRect(0, 0, 99, 49), "patterns",
			B_TITLED_WINDOW, B_QUIT_ON_WINDOW_CLOSE);
		window->AddChild(new PatternView);
		window->Show();
	});

	bool ended = run_with_driver([] {
		display_window_id id;
		// A failed ASSERT leaves only this lambda, without the close at its end; run_with_driver
		// then makes the application quit after its timeout.
		ASSERT_TRUE(headless::WaitForVisibleWindow(&id));
		headless::frame frame;
		ASSERT_TRUE(headless::WaitForFrame(id, 0, 100, 50, &frame));

		const struct {
			const char*		name;
			int32			left;
			int32			top;
			const pattern&	bits;
			bool			over;
		} squares[] = {
			{"solid high", 0, 0, B_SOLID_HIGH, false},
			{"solid low", 8, 0, B_SOLID_LOW, false},
			{"mixed", 16, 0, B_MIXED_COLORS, false},
			{"stripes", 24, 0, kStripes, false},
			{"mixed over", 40, 0, B_MIXED_COLORS, true},
			{"solid low over", 48, 0, B_SOLID_LOW, true},
		};
		for (const auto& square : squares) {
			SCOPED_TRACE(square.name);
			for (int32 y = square.top; y < square.top + 8; y++) {
				for (int32 x = square.left; x < square.left + 8; x++) {
					rgb_color expected = bit_of(square.bits, x, y) ? kHigh
						: square.over ? kWhite : kLow;
					ASSERT_EQ(pixel_color(frame, x, y), expected)
						<< "at " << x << ", " << y;
				}
			}
		}
		for (int32 x = 0; x < 16; x++) {
			EXPECT_EQ(pixel_color(frame, x, 20), bit_of(kStripes, x, 20)
				? kHigh : kLow) << "line at " << x;
		}
		// One pixel past the end of the line, which includes both of its end points.
		EXPECT_EQ(pixel_color(frame, 16, 20), kWhite);
		for (int32 x : {0, 1, 98, 99}) {
			EXPECT_EQ(pixel_color(frame, x, 30), bit_of(B_MIXED_COLORS, x, 30)
				? kHigh : kLow) << "wide fill at " << x;
		}

		headless::InjectClose(id);
	});
	EXPECT_TRUE(ended);
	delete be_app;
}
