// Tolm on Wayland: weston on its X11 backend, on a private Xvfb, shows what
// the program draws in its output window, and passes on the keys that the
// harness presses on the X server by their key codes.

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XHarness.h"

using namespace xharness;

namespace {

// X key codes, the same on every layout: the keys' places.
const int kControl = 37;
const int kKeyQ = 24;		// Q on a US keyboard
const int kKeyW = 25;		// W
const int kKeyZ = 52;		// Z, where AZERTY has W


std::string
ReadFile(const std::string& path)
{
	std::ifstream file(path);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}


// The artwork of "next" is green on the button's greys.
bool
IsArtwork(uint32_t pixel)
{
	int red = pixel >> 16 & 0xff;
	int green = pixel >> 8 & 0xff;
	int blue = pixel & 0xff;
	return green > red + 30 && green > blue + 30;
}


class TolmWaylandTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fServer.Start()) << "cannot start Xvfb";
		ASSERT_TRUE(fX.Open(fServer.Name()));
		fLog = testing::TempDir() + "tolm-wayland-stderr-"
			+ std::to_string(getpid());
	}

	void TearDown() override
	{
		fProgram.Stop();
		fCompositor.Stop();
		unlink(fLog.c_str());
	}

	// Starts the compositor with the layout, then Tolm in it, and waits
	// for the arrow on the compositor's output.
	bool Launch(const std::string& layout = "us",
		const std::vector<std::string>& extra = {})
	{
		if (!fCompositor.Start(fServer.Name(), layout)) {
			ADD_FAILURE() << "weston did not start";
			return false;
		}
		std::vector<std::string> environment = ClientEnvironment();
		environment.insert(environment.end(), extra.begin(), extra.end());
		if (!fProgram.Start({ TOLM_BINARY }, environment, fLog))
			return false;
		bool shown = WaitFor([&]() {
			return ArtworkPixels() > 20000 || !fProgram.Running();
		}, 20.0);
		if (!shown || !fProgram.Running()) {
			ADD_FAILURE() << "no arrow on the compositor; stderr: "
				<< ReadFile(fLog);
			return false;
		}
		return true;
	}

	// The compositor's client environment. Under the leak checker: SDL
	// unloads Mesa's EGL and libdecor's plugin at exit, and what they keep
	// can no longer be named or suppressed; the X11 tests check Tolm's
	// own leaks. Under the race checker: the system libraries behind the
	// title bars synchronise in ways it does not see.
	std::vector<std::string> ClientEnvironment() const
	{
		std::vector<std::string> environment
			= fCompositor.ClientEnvironment();
		environment.push_back("LSAN_OPTIONS=detect_leaks=0");
		environment.push_back(std::string("TSAN_OPTIONS=suppressions=")
			+ TOLM_RACE_SUPPRESSIONS + ":print_suppressions=0");
		return environment;
	}

	int ArtworkPixels()
	{
		if (!fX.CaptureWindow(fCompositor.Output(), fImage))
			return 0;
		return (int)std::count_if(fImage.pixels.begin(), fImage.pixels.end(),
			IsArtwork);
	}

	struct Box {
		int	left;
		int	top;
		int	right;		// inclusive
		int	bottom;
	};

	// The arrow's box in the last capture.
	Box ArtworkBox() const
	{
		Box box = { fImage.width, fImage.height, -1, -1 };
		for (int y = 0; y < fImage.height; y++) {
			for (int x = 0; x < fImage.width; x++) {
				if (!IsArtwork(fImage.At(x, y)))
					continue;
				box.left = std::min(box.left, x);
				box.top = std::min(box.top, y);
				box.right = std::max(box.right, x);
				box.bottom = std::max(box.bottom, y);
			}
		}
		return box;
	}

	// The rows above the arrow, up to 140, that are one colour across
	// most of a window's width, and how far that colour reaches left and
	// right: the title bar. Empty (bottom < top) when there is none.
	Box TitleBar(const Box& arrow) const
	{
		Box bar = { 0, fImage.height, -1, -1 };
		int middle = (arrow.left + arrow.right) / 2;
		for (int y = std::max(0, arrow.top - 140); y < arrow.top; y++) {
			uint32_t colour = fImage.At(middle, y);
			int left = middle;
			while (left > 0 && fImage.At(left - 1, y) == colour)
				left--;
			int right = middle;
			while (right + 1 < fImage.width && fImage.At(right + 1, y) == colour)
				right++;
			if (right - left < 700)
				continue;
			if (bar.bottom >= 0 && y != bar.bottom + 1)
				bar = { 0, fImage.height, -1, -1 };
			if (bar.bottom < 0)
				bar.top = y;
			bar.left = left;
			bar.right = right;
			bar.bottom = y;
		}
		return bar;
	}

	// Waits until the window shows the same arrow under a title bar in
	// two captures running: the first frame is all there.
	bool Settled(Box& arrow, Box& bar)
	{
		Box last = { 0, 0, -1, -1 };
		return WaitFor([&]() {
			if (ArtworkPixels() == 0)
				return false;
			arrow = ArtworkBox();
			bar = TitleBar(arrow);
			bool same = arrow.left == last.left && arrow.top == last.top
				&& arrow.right == last.right && arrow.bottom == last.bottom;
			last = arrow;
			return same && bar.bottom - bar.top + 1 >= 10;
		}, 20.0);
	}

	// Whether the program ends with status 0 within the time.
	bool EndsWithStatusZero(double seconds)
	{
		int status = -1;
		return fProgram.WaitExit(seconds, &status) && WIFEXITED(status)
			&& WEXITSTATUS(status) == 0;
	}

	Xvfb			fServer;
	XClient			fX;
	Compositor		fCompositor;
	ChildProcess	fProgram;
	std::string		fLog;
	Image			fImage;
};


TEST_F(TolmWaylandTest, DrawsWithATitleBarAndClosesOnCtrlWWithStatusZero)
{
	ASSERT_TRUE(Launch());
	EXPECT_EQ("", ReadFile(fLog)) << "a normal start prints nothing";

	// The decoration library's title bar: a wide band of one colour right
	// above the content, as wide as the window.
	Box arrow;
	Box bar;
	ASSERT_TRUE(Settled(arrow, bar)) << "no title bar";
	EXPECT_NEAR(851, bar.right - bar.left + 1, 10);

	// The arrow stands in a square, centred in the 851 x 601 content: as
	// tall as the content, its box narrower than the content.
	EXPECT_GT(arrow.bottom - arrow.top, 400);
	EXPECT_LT(arrow.bottom - arrow.top, 601);
	EXPECT_LT(arrow.right - arrow.left, 601);

	ASSERT_TRUE(fX.PressKeys({ kControl, kKeyW }));
	EXPECT_TRUE(EndsWithStatusZero(10.0)) << ReadFile(fLog);
}


// Shortcuts follow the key whatever the layout: the key's character in the
// first group of the compositor's keymap that has a Latin one, else its
// place on a US keyboard. (The layouts' first group is the active one: the
// Xvfb under weston keeps its one-group keymap, so no group switch reaches
// weston.)
TEST_F(TolmWaylandTest, ShortcutsWorkUnderNonLatinLayouts)
{
	const struct {
		const char*			layout;
		std::vector<int>	keys;
		bool				quits;
	} cases[] = {
		{ "ru", { kControl, kKeyW }, true },
		{ "ru", { kControl, kKeyQ }, true },
		{ "ru,us", { kControl, kKeyW }, true },
		// AZERTY has W where US keyboards have Z: the keymap decides.
		{ "ru,fr", { kControl, kKeyZ }, true },
		{ "ru,fr", { kControl, kKeyW }, false },
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(std::string(test.layout) + ", key "
			+ std::to_string(test.keys.back()));
		ASSERT_TRUE(Launch(test.layout));
		ASSERT_TRUE(fX.PressKeys(test.keys));
		if (test.quits)
			EXPECT_TRUE(EndsWithStatusZero(10.0)) << ReadFile(fLog);
		else
			EXPECT_FALSE(fProgram.WaitExit(1.5)) << "quit";
		fProgram.Stop();
		fCompositor.Stop();
	}
}


// The compositor finds the program's icon and name in the desktop file
// that the window's app id names.
TEST_F(TolmWaylandTest, TheAppIdNamesTheDesktopFile)
{
	ASSERT_TRUE(Launch("us", { "WAYLAND_DEBUG=client" }));
	EXPECT_NE(std::string::npos,
		ReadFile(fLog).find("set_app_id(\"vnd.halde.Tolm\")"));
}


// With both displays X11 is the default; a user's SDL_VIDEODRIVER stands.
TEST_F(TolmWaylandTest, XIsTheDefaultWithBothDisplaysAndTheUsersDriverStands)
{
	ASSERT_TRUE(fCompositor.Start(fServer.Name()));
	std::vector<std::string> environment = ClientEnvironment();
	environment.push_back("DISPLAY=" + fServer.Name());
	ASSERT_TRUE(fProgram.Start({ TOLM_BINARY }, environment, fLog));
	EXPECT_TRUE(WaitFor([&]() {
		return fX.FindWindow("test", fProgram.Pid()) != None;
	})) << "no X window; stderr: " << ReadFile(fLog);
	fProgram.Stop();

	environment.push_back("SDL_VIDEODRIVER=wayland");
	ASSERT_TRUE(fProgram.Start({ TOLM_BINARY }, environment, fLog));
	EXPECT_TRUE(WaitFor([&]() { return ArtworkPixels() > 20000; }, 20.0))
		<< "nothing on the compositor; stderr: " << ReadFile(fLog);
	EXPECT_EQ(None, fX.FindWindow("test", fProgram.Pid()));
}


// A window that cannot be drawn into ends the program with one line and
// status 1, never a process that runs on unseen.
TEST_F(TolmWaylandTest, WithoutAWayToDrawSaysWhyAndExitsOne)
{
	ASSERT_TRUE(fCompositor.Start(fServer.Name()));
	std::vector<std::string> environment = ClientEnvironment();
	environment.push_back("SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so.1");
	ASSERT_TRUE(fProgram.Start({ TOLM_BINARY }, environment, fLog));
	int status = -1;
	ASSERT_TRUE(fProgram.WaitExit(10.0, &status)) << "still running";
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1)
		<< "status " << status;
	std::string output = ReadFile(fLog);
	EXPECT_EQ(1, std::count(output.begin(), output.end(), '\n')) << output;
	EXPECT_EQ(0u, output.find("Tolm: cannot ")) << output;
}

}	// namespace
