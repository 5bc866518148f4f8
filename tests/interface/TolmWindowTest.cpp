// Tolm as a user sees it, on a private Xvfb: where its window opens, what
// it shows at several sizes, what a click and a close do, two at once,
// under a window manager, and without any display.

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include "XHarness.h"

using namespace xharness;

namespace {

const uint32_t kPanelGrey = 0xd8d8d8;


struct Box {
	int		left = 0;
	int		top = 0;
	int		right = -1;		// inclusive
	int		bottom = -1;

	bool	Empty() const { return right < left || bottom < top; }
	int		Width() const { return right - left + 1; }
	int		Height() const { return bottom - top + 1; }
};


std::ostream&
operator<<(std::ostream& stream, const Box& box)
{
	return stream << "(" << box.left << ", " << box.top << ")-(" << box.right
		<< ", " << box.bottom << ")";
}


// The smallest box around the pixels that pass the test.
template<typename Test>
Box
BoundingBox(const Image& image, Test test)
{
	Box box;
	box.left = image.width;
	box.top = image.height;
	for (int y = 0; y < image.height; y++) {
		for (int x = 0; x < image.width; x++) {
			if (!test(image.At(x, y)))
				continue;
			box.left = std::min(box.left, x);
			box.top = std::min(box.top, y);
			box.right = std::max(box.right, x);
			box.bottom = std::max(box.bottom, y);
		}
	}
	return box;
}


int Red(uint32_t pixel) { return pixel >> 16 & 0xff; }
int Green(uint32_t pixel) { return pixel >> 8 & 0xff; }
int Blue(uint32_t pixel) { return pixel & 0xff; }


bool
IsMagenta(uint32_t pixel)
{
	return Red(pixel) > 200 && Green(pixel) < 60 && Blue(pixel) > 200;
}


// The artwork of "next" is green on the button's greys.
bool
IsArtwork(uint32_t pixel)
{
	return Green(pixel) > Red(pixel) + 30 && Green(pixel) > Blue(pixel) + 30;
}


std::string
ReadFile(const std::string& path)
{
	std::ifstream file(path);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}


class TolmWindowTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fServer.Start()) << "cannot start Xvfb";
		ASSERT_TRUE(fX.Open(fServer.Name()));
		std::string pattern = testing::TempDir() + "tolm-window-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
		fScratch = pattern;
	}

	void TearDown() override
	{
		for (auto& program : fPrograms)
			program->Stop();
		fPrograms.clear();
		for (auto& entry : fLogs)
			unlink(entry.second.c_str());
		if (!fScratch.empty())
			rmdir(fScratch.c_str());
	}

	// Starts a Tolm and waits for its window; None when it shows none.
	Window Launch(const char* binary, ChildProcess*& program,
		const std::vector<std::string>& arguments = {})
	{
		std::vector<std::string> argv = { binary };
		argv.insert(argv.end(), arguments.begin(), arguments.end());
		std::string log = fScratch + "/stderr-"
			+ std::to_string(fPrograms.size());
		fPrograms.emplace_back(new ChildProcess);
		program = fPrograms.back().get();
		fLogs[program] = log;
		if (!program->Start(argv, { "DISPLAY=" + fServer.Name(),
				"WAYLAND_DISPLAY", "TOLM_DISPLAY" }, log)) {
			return None;
		}

		Window window = None;
		WaitFor([&]() {
			window = fX.FindWindow("test", program->Pid());
			return window != None || !program->Running();
		});
		if (window == None)
			ADD_FAILURE() << "no window; stderr: " << ReadFile(log);
		return window;
	}

	// Waits until the content area has the size and the screen shows a
	// frame that passes check; the last capture is left in image.
	bool ShowsAt(Window window, int width, int height, Image& image,
		const std::function<bool(const Image&)>& check)
	{
		return WaitFor([&]() {
			Geometry geometry;
			return fX.GetGeometry(window, geometry)
				&& geometry.width == width && geometry.height == height
				&& fX.CaptureWindow(window, image) && check(image);
		});
	}

	// What the program wrote to stderr, for failure messages.
	std::string Stderr(ChildProcess* program)
	{
		return "; stderr: " + ReadFile(fLogs[program]);
	}

	Xvfb							fServer;
	XClient							fX;
	std::string						fScratch;
	std::map<ChildProcess*, std::string> fLogs;
	std::vector<std::unique_ptr<ChildProcess> > fPrograms;
};


TEST_F(TolmWindowTest, OpensOneWindowTitledTestAtItsPlaceWhateverTheArguments)
{
	struct Case {
		const char*					name;
		std::vector<std::string>	arguments;
	} cases[] = {
		{ "no arguments", {} },
		{ "options and documents", { "--help", "-v", "game.pgn" } },
	};

	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		ChildProcess* program;
		Window window = Launch(TOLM_BINARY, program, test.arguments);
		ASSERT_NE(None, window);

		Geometry geometry;
		ASSERT_TRUE(fX.GetGeometry(window, geometry));
		EXPECT_EQ(50, geometry.x);
		EXPECT_EQ(50, geometry.y);
		EXPECT_EQ(851, geometry.width);
		EXPECT_EQ(601, geometry.height);
		usleep(300000);
		EXPECT_EQ(1u, fX.FindWindows("test", program->Pid()).size());
		program->Stop();
	}
}


TEST_F(TolmWindowTest, ButtonCoversTheContentWithTheIconInItsCentredSquare)
{
	ChildProcess* program;
	Window window = Launch(TOLM_BINARY, program);
	ASSERT_NE(None, window);

	// The button's frame runs along every edge of the content area, in one
	// colour darker than the panel; the artwork lies within the square of
	// the shorter side, centred.
	Image image;
	bool drawn = ShowsAt(window, 851, 601, image, [](const Image& image) {
		return !BoundingBox(image, IsArtwork).Empty();
	});
	ASSERT_TRUE(drawn) << "the icon never showed";

	uint32_t frame = image.At(0, 0);
	EXPECT_LT(Red(frame), Red(kPanelGrey));
	int offEdge = 0;
	for (int x = 0; x < image.width; x++) {
		offEdge += image.At(x, 0) != frame;
		offEdge += image.At(x, image.height - 1) != frame;
	}
	for (int y = 0; y < image.height; y++) {
		offEdge += image.At(0, y) != frame;
		offEdge += image.At(image.width - 1, y) != frame;
	}
	EXPECT_EQ(0, offEdge) << "pixels of the edges not in the frame colour";
	EXPECT_NE(frame, image.At(1, 1)) << "no button face inside the frame";

	Box artwork = BoundingBox(image, IsArtwork);
	EXPECT_GE(artwork.left, 125) << artwork;
	EXPECT_LE(artwork.right, 125 + 600) << artwork;
	// The art spans most of its canvas, so it is drawn at the full size.
	EXPECT_GT(artwork.Width(), 600 / 2) << artwork;
	EXPECT_GT(artwork.Height(), 600 / 2) << artwork;
}


TEST_F(TolmWindowTest, IconIsSquareCentredAndAsLargeAsTheShorterSide)
{
	struct Case {
		const char*	name;
		int			width;
		int			height;
	} cases[] = {
		{ "default", 851, 601 },
		{ "wide", 1200, 400 },
		{ "tall", 300, 900 },
		{ "square", 500, 500 },
		{ "half-pixel offset", 852, 601 },
		{ "longer side only", 900, 601 },
		{ "tiny", 3, 2 },
		{ "smallest the limits allow", 2, 2 },
	};

	ChildProcess* program;
	Window window = Launch(TOLM_SQUARE_BINARY, program);
	ASSERT_NE(None, window);

	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		// Tolm resizes by outline: each size reaches the button once it has
		// held for the settle time.
		fX.Resize(window, test.width, test.height);

		// The icon covers shorter-side pixels; its corner sits at half the
		// free space, which the toolkit may round either way.
		int side = std::min(test.width, test.height);
		double left = (test.width - side) / 2.0;
		double top = (test.height - side) / 2.0;
		Box box;
		Image image;
		bool shown = ShowsAt(window, test.width, test.height, image,
			[&](const Image& image) {
				box = BoundingBox(image, IsMagenta);
				return box.Width() == side && box.Height() == side
					&& std::abs(box.left - left) < 1.0
					&& std::abs(box.top - top) < 1.0;
			});
		EXPECT_TRUE(shown) << "icon at " << box << " in " << image.width
			<< "x" << image.height << ", expected a " << side
			<< "-pixel square at (" << left << ", " << top << ")";
	}
	EXPECT_TRUE(program->Running());
}


TEST_F(TolmWindowTest, ClickSendsNothing)
{
	ChildProcess* program;
	Window window = Launch(TOLM_BINARY, program);
	ASSERT_NE(None, window);

	// A click, a second one, and one of the secondary button.
	ChildProcess xdotool;
	ASSERT_TRUE(xdotool.Start({ "xdotool", "mousemove", "--sync", "475", "350",
		"click", "1", "sleep", "0.2", "click", "1", "click", "3" },
		{ "DISPLAY=" + fServer.Name() }));
	int status = -1;
	ASSERT_TRUE(xdotool.WaitExit(10.0, &status));
	EXPECT_EQ(0, status);
	usleep(500000);
	EXPECT_TRUE(program->Running()) << "a click ended the program"
		<< Stderr(program);
	EXPECT_TRUE(fX.IsShown(window)) << "a click closed the window";
}


TEST_F(TolmWindowTest, ClosingTheWindowEndsWithStatusZero)
{
	ChildProcess* program;
	Window window = Launch(TOLM_BINARY, program);
	ASSERT_NE(None, window);

	ASSERT_TRUE(fX.SendDeleteWindow(window));
	int status = -1;
	ASSERT_TRUE(program->WaitExit(10.0, &status))
		<< "still running after its window was closed";
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
		<< "status " << status << Stderr(program);
	EXPECT_FALSE(fX.Exists(window));
}


TEST_F(TolmWindowTest, TwoInstancesRunSideBySide)
{
	ChildProcess* first;
	ChildProcess* second;
	Window firstWindow = Launch(TOLM_BINARY, first);
	Window secondWindow = Launch(TOLM_BINARY, second);
	ASSERT_NE(None, firstWindow);
	ASSERT_NE(None, secondWindow);
	EXPECT_NE(firstWindow, secondWindow);

	ASSERT_TRUE(fX.SendDeleteWindow(firstWindow));
	int status = -1;
	ASSERT_TRUE(first->WaitExit(10.0, &status));
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
		<< "status " << status << Stderr(first);
	usleep(300000);
	EXPECT_TRUE(second->Running()) << "closing one ended the other";
	EXPECT_TRUE(fX.IsShown(secondWindow));

	ASSERT_TRUE(fX.SendDeleteWindow(secondWindow));
	ASSERT_TRUE(second->WaitExit(10.0, &status));
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
		<< "status " << status << Stderr(second);
}


TEST_F(TolmWindowTest, UnderAWindowManagerContentIsInPlaceAndSizeInLimits)
{
	WindowManager manager;
	ASSERT_TRUE(manager.Start(fServer.Name())) << "openbox did not start";

	ChildProcess* program;
	Window window = Launch(TOLM_SQUARE_BINARY, program);
	ASSERT_NE(None, window);

	Geometry geometry;
	EXPECT_TRUE(WaitFor([&]() {
		return fX.GetGeometry(window, geometry) && geometry.x == 50
			&& geometry.y == 50;
	})) << "content at " << geometry.x << ", " << geometry.y;
	EXPECT_EQ(851, geometry.width);
	EXPECT_EQ(601, geometry.height);

	// The layout's limits reach the manager, which holds the window to them.
	XSizeHints hints;
	ASSERT_TRUE(WaitFor([&]() {
		return fX.GetSizeHints(window, hints)
			&& (hints.flags & PMinSize) != 0 && (hints.flags & PMaxSize) != 0;
	}));
	EXPECT_GE(hints.min_width, 1);
	EXPECT_LE(hints.min_width, 2);
	EXPECT_GE(hints.min_height, 1);
	EXPECT_LE(hints.min_height, 2);
	EXPECT_GE(hints.max_width, 10000);
	EXPECT_LE(hints.max_width, 10001);
	EXPECT_GE(hints.max_height, 10000);
	EXPECT_LE(hints.max_height, 10001);

	fX.Resize(window, 700, 300);
	Image image;
	Box box;
	EXPECT_TRUE(ShowsAt(window, 700, 300, image, [&](const Image& image) {
		box = BoundingBox(image, IsMagenta);
		return box.left == 200 && box.top == 0 && box.Width() == 300
			&& box.Height() == 300;
	})) << "icon at " << box;

	ASSERT_TRUE(fX.SendDeleteWindow(window));
	int status = -1;
	ASSERT_TRUE(program->WaitExit(10.0, &status));
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
		<< "status " << status << Stderr(program);

	// Past the largest size: held at the limit. The icon then drawn at
	// 10001 pixels is not waited for; the program is stopped by its pid.
	window = Launch(TOLM_SQUARE_BINARY, program);
	ASSERT_NE(None, window);
	fX.Resize(window, 12000, 11000);
	EXPECT_TRUE(WaitFor([&]() {
		return fX.GetGeometry(window, geometry)
			&& geometry.width == hints.max_width
			&& geometry.height == hints.max_height;
	})) << geometry.width << "x" << geometry.height;
	EXPECT_TRUE(manager.Running());
}


// Runs xdotool on the test's display and waits for it.
bool
XDoTool(const std::string& display, const std::vector<std::string>& arguments)
{
	std::vector<std::string> argv = { "xdotool" };
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	ChildProcess xdotool;
	int status = -1;
	return xdotool.Start(argv, { "DISPLAY=" + display })
		&& xdotool.WaitExit(10.0, &status) && status == 0;
}


double
MeanBrightness(const Image& image)
{
	double sum = 0;
	for (uint32_t pixel : image.pixels)
		sum += Red(pixel) + Green(pixel) + Blue(pixel);
	return sum / (image.pixels.size() * 3.0);
}


const uint32_t kFocusMark = 0x0000e5;


TEST_F(TolmWindowTest, TheClickThatActivatesTheWindowDoesNotPressTheButton)
{
	WindowManager manager;
	ASSERT_TRUE(manager.Start(fServer.Name())) << "openbox did not start";

	// Two windows; the second, opened last, is active. It goes aside so
	// that the first can be clicked.
	ChildProcess* first;
	ChildProcess* second;
	Window firstWindow = Launch(TOLM_BINARY, first);
	ASSERT_NE(None, firstWindow);
	Window secondWindow = Launch(TOLM_BINARY, second);
	ASSERT_NE(None, secondWindow);
	ASSERT_TRUE(XDoTool(fServer.Name(), { "windowsize", "--sync",
		std::to_string(secondWindow), "300", "200" }));
	ASSERT_TRUE(XDoTool(fServer.Name(), { "windowmove", "--sync",
		std::to_string(secondWindow), "1200", "900" }));

	Image plain;
	ASSERT_TRUE(ShowsAt(firstWindow, 851, 601, plain, [](const Image& image) {
		return !BoundingBox(image, IsArtwork).Empty();
	}));
	usleep(300000);
	ASSERT_TRUE(fX.CaptureWindow(firstWindow, plain));

	// The first press activates the window and nothing else; the next one
	// presses the button, which shows darker until the release.
	ASSERT_TRUE(XDoTool(fServer.Name(), { "mousemove", "--sync", "300",
		"300" }));
	for (bool presses : { false, true }) {
		SCOPED_TRACE(presses ? "second click" : "first click");
		ASSERT_TRUE(XDoTool(fServer.Name(), { "mousedown", "1" }));
		Image image;
		bool darker = WaitFor([&]() {
			return fX.CaptureWindow(firstWindow, image)
				&& MeanBrightness(image) < MeanBrightness(plain) - 5;
		}, presses ? 10.0 : 0.5);
		EXPECT_EQ(presses, darker);
		ASSERT_TRUE(XDoTool(fServer.Name(), { "mouseup", "1" }));
		EXPECT_TRUE(WaitFor([&]() {
			return fX.CaptureWindow(firstWindow, image)
				&& image.pixels == plain.pixels;
		})) << "not plain again after the release";
	}
	EXPECT_TRUE(first->Running());
	EXPECT_TRUE(second->Running());
}


TEST_F(TolmWindowTest, KeysMoveTheFocusPressTheButtonAndCloseTheWindow)
{
	WindowManager manager;
	ASSERT_TRUE(manager.Start(fServer.Name())) << "openbox did not start";

	// Control is the platform's Command key: Control+W closes the window,
	// Control+Q quits; either way the program ends with status 0.
	for (const char* shortcut : { "ctrl+w", "ctrl+q" }) {
		SCOPED_TRACE(shortcut);
		ChildProcess* program;
		Window window = Launch(TOLM_BINARY, program);
		ASSERT_NE(None, window);
		Image image;
		ASSERT_TRUE(ShowsAt(window, 851, 601, image, [](const Image& image) {
			return !BoundingBox(image, IsArtwork).Empty();
		}));

		// Tab gives the button the focus: its mark shows inside the frame.
		ASSERT_TRUE(XDoTool(fServer.Name(), { "key", "Tab" }));
		Image focused;
		ASSERT_TRUE(WaitFor([&]() {
			return fX.CaptureWindow(window, focused)
				&& focused.At(3, 3) == kFocusMark
				&& focused.At(847, 597) == kFocusMark;
		})) << "no focus mark" << Stderr(program);

		// Space presses it visibly, its release lets go.
		ASSERT_TRUE(XDoTool(fServer.Name(), { "keydown", "space" }));
		EXPECT_TRUE(WaitFor([&]() {
			return fX.CaptureWindow(window, image)
				&& MeanBrightness(image) < MeanBrightness(focused) - 5;
		})) << "Space did not press the button";
		ASSERT_TRUE(XDoTool(fServer.Name(), { "keyup", "space" }));
		EXPECT_TRUE(WaitFor([&]() {
			return fX.CaptureWindow(window, image)
				&& image.pixels == focused.pixels;
		})) << "not unpressed after Space";

		ASSERT_TRUE(XDoTool(fServer.Name(), { "key", shortcut }));
		int status = -1;
		ASSERT_TRUE(program->WaitExit(10.0, &status))
			<< "still running after " << shortcut;
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
			<< "status " << status << Stderr(program);
	}
}


TEST_F(TolmWindowTest, OpensAsANormalWindowOnTheCurrentDesktop)
{
	WindowManager manager;
	ASSERT_TRUE(manager.Start(fServer.Name())) << "openbox did not start";

	// Away from the first desktop, so that the current one is no default.
	ASSERT_TRUE(XDoTool(fServer.Name(), { "set_desktop", "2" }));
	Window root = DefaultRootWindow(fX.Connection());
	ASSERT_TRUE(WaitFor([&]() {
		return fX.CardinalOf(root, "_NET_CURRENT_DESKTOP") == 2;
	}));

	ChildProcess* program;
	Window window = Launch(TOLM_BINARY, program);
	ASSERT_NE(None, window);
	std::vector<std::string> types = fX.AtomsOf(window,
		"_NET_WM_WINDOW_TYPE");
	ASSERT_FALSE(types.empty());
	EXPECT_EQ("_NET_WM_WINDOW_TYPE_NORMAL", types[0]);
	EXPECT_TRUE(WaitFor([&]() {
		return fX.CardinalOf(window, "_NET_WM_DESKTOP") == 2;
	})) << "on desktop " << fX.CardinalOf(window, "_NET_WM_DESKTOP");

	// A top-level window the manager may resize, move, close: no dialog,
	// no transient of anything.
	Window transientFor = None;
	EXPECT_FALSE(XGetTransientForHint(fX.Connection(), window,
		&transientFor) && transientFor != None);
	std::vector<std::string> actions = fX.AtomsOf(window,
		"_NET_WM_ALLOWED_ACTIONS");
	for (const char* action : { "_NET_WM_ACTION_RESIZE",
			"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_CLOSE" }) {
		EXPECT_NE(std::find(actions.begin(), actions.end(), action),
			actions.end()) << action;
	}
}


// SIGTERM (logout, shutdown), SIGINT (Ctrl+C in a terminal) and SIGHUP (the
// terminal gone) ask the program to quit: its window closes and it ends
// with status 0.
TEST_F(TolmWindowTest, QuitSignalsCloseTheWindowAndEndWithStatusZero)
{
	for (int number : { SIGTERM, SIGINT, SIGHUP }) {
		SCOPED_TRACE(strsignal(number));
		ChildProcess* program;
		Window window = Launch(TOLM_BINARY, program);
		ASSERT_NE(None, window);
		Image image;
		ASSERT_TRUE(ShowsAt(window, 851, 601, image, [](const Image& image) {
			return !BoundingBox(image, IsArtwork).Empty();
		}));
		ASSERT_EQ(0, kill(program->Pid(), number));
		int status = -1;
		ASSERT_TRUE(program->WaitExit(10.0, &status)) << "still running";
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
			<< "status " << status << Stderr(program);
		EXPECT_EQ("", ReadFile(fLogs[program]));
	}
}


// Taskbars and window switchers find the application icon on the window,
// rendered at the sizes they show, and the desktop file by its class.
TEST_F(TolmWindowTest, CarriesTheApplicationIconAtFiveSizesAndItsClass)
{
	ChildProcess* program;
	Window window = Launch(TOLM_BINARY, program);
	ASSERT_NE(None, window);

	std::vector<long> data;
	ASSERT_TRUE(WaitFor([&]() {
		Atom type;
		int format;
		unsigned long count;
		unsigned long left;
		unsigned char* property = nullptr;
		if (XGetWindowProperty(fX.Connection(), window,
				XInternAtom(fX.Connection(), "_NET_WM_ICON", False), 0,
				1 << 20, False, XA_CARDINAL, &type, &format, &count, &left,
				&property) != Success || property == nullptr)
			return false;
		const long* values = (const long*)property;
		data.assign(values, values + count);
		XFree(property);
		return format == 32 && !data.empty();
	}));

	std::vector<long> sizes;
	for (size_t at = 0; at + 2 <= data.size();) {
		long width = data[at];
		long height = data[at + 1];
		ASSERT_EQ(width, height);
		ASSERT_LE(at + 2 + width * height, data.size());
		const long* pixels = &data[at + 2];
		// Transparent around, the king's greys in the middle.
		uint32_t corner = (uint32_t)pixels[0];
		EXPECT_EQ(0u, corner >> 24) << width << " px";
		int opaque = 0;
		for (long i = 0; i < width * height; i++)
			opaque += ((uint32_t)pixels[i] >> 24) == 255;
		EXPECT_GT(opaque, width * height / 5) << width << " px";
		sizes.push_back(width);
		at += 2 + width * height;
	}
	EXPECT_EQ((std::vector<long>{ 16, 32, 48, 64, 128 }), sizes);

	// Desktops match the window's class to the desktop file's name.
	XClassHint hint;
	ASSERT_TRUE(XGetClassHint(fX.Connection(), window, &hint));
	EXPECT_STREQ("vnd.halde.Tolm", hint.res_name);
	EXPECT_STREQ("vnd.halde.Tolm", hint.res_class);
	XFree(hint.res_name);
	XFree(hint.res_class);
}


// Without a display the program says so on one line and fails at once,
// never running on unseen.
TEST(TolmNoDisplayTest, PrintsOneLineAndExitsNonZero)
{
	struct Case {
		const char*					name;
		std::vector<std::string>	environment;
		const char*					expected;
	} cases[] = {
		{ "no DISPLAY", { "DISPLAY", "WAYLAND_DISPLAY" },
			"no display available" },
		{ "no DISPLAY, dummy driver asked for",
			{ "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=dummy" },
			"no display available" },
		{ "dead display", { "DISPLAY=:9876", "WAYLAND_DISPLAY" },
			"cannot open display :9876" },
	};

	std::string pattern = testing::TempDir() + "tolm-nodisplay-XXXXXX";
	ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
	std::string log = pattern + "/stderr";

	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		ChildProcess program;
		std::vector<std::string> environment = test.environment;
		environment.push_back("TOLM_DISPLAY");
		ASSERT_TRUE(program.Start({ TOLM_BINARY }, environment, log));
		int status = -1;
		ASSERT_TRUE(program.WaitExit(5.0, &status)) << "still running";
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0)
			<< "status " << status;

		std::string output = ReadFile(log);
		EXPECT_EQ(1, std::count(output.begin(), output.end(), '\n'))
			<< output;
		EXPECT_NE(std::string::npos, output.find(test.expected)) << output;
		EXPECT_EQ(0u, output.find("Tolm: ")) << output;
	}
	unlink(log.c_str());
	rmdir(pattern.c_str());
}

}	// namespace
