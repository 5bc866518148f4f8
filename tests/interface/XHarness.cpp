/*
 * Runs helper servers and programs as child processes and talks to an X server through Xlib, so
 * that tests can work with real windows. ChildProcess does the forking, signalling and reaping;
 * Xvfb, WindowManager and Compositor each own one and add a readiness check, since a forked
 * process is not yet a usable one. Xvfb comes first: its Name() is the display the others and
 * XClient::Open take. Except for FindWindows and FindWindow, XClient's methods use the connection
 * unchecked, so Open must have succeeded before them.
 */
#include "XHarness.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

namespace xharness {

namespace {

// Seconds on the monotonic clock, so setting the system time cannot stretch or cut a timeout. Only
// differences between two calls mean anything.
double
now()
{
	timespec time;
	clock_gettime(CLOCK_MONOTONIC, &time);
	return time.tv_sec + time.tv_nsec / 1e9;
}


// Windows come and go under our feet (a program quitting while we walk the
// tree); a request on a vanished one must not end the test process.
int
ignore_x_error(::Display*, XErrorEvent*)
{
	// Xlib ignores this value; the failed call reports the error by its own zero or null result,
	// which is what the callers test.
	return 0;
}


// Runs in the child between fork and exec, hence bare system calls on a path built beforehand. If
// the file cannot be opened, the descriptor stays as inherited.
void
redirect(int fd, const char* path)
{
	int file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
	if (file >= 0) {
		dup2(file, fd);
		close(file);
	}
}

}	// namespace


// The condition is tested before the clock, so it runs at least once even with a timeout of 0. The
// wait can overrun by one 20 ms sleep plus the time the condition takes.
bool
WaitFor(const std::function<bool()>& condition, double seconds)
{
	double end = now() + seconds;
	while (true) {
		if (condition())
			return true;
		if (now() > end)
			return false;
		usleep(20000);
	}
}


Compositor::~Compositor()
{
	Stop();
}


bool
Compositor::Start(const std::string& display, const std::string& layout,
	int width, int height)
{
	// A non-empty runtime directory marks a started compositor; Stop clears it, and only then can
	// Start run again.
	if (!fRuntimeDir.empty())
		return false;
	XClient client;
	if (!client.Open(display))
		return false;

	// weston's X11 backend builds its keymap from these names.
	::Display* connection = client.Connection();
	// Five NUL-terminated strings: rules, model, layout, variant and options, the last two empty.
	// The NULs are added as characters because a literal would end at the first one. Layout "us"
	// gives 6 + 6 + 3 + 1 + 1 = 17 bytes.
	std::string names = std::string("evdev") + '\0' + "pc105" + '\0'
		+ layout + '\0' + '\0' + '\0';
	XChangeProperty(connection, DefaultRootWindow(connection),
		XInternAtom(connection, "_XKB_RULES_NAMES", False), XA_STRING, 8,
		PropModeReplace, (const unsigned char*)names.data(),
		(int)names.size());
	// weston reads the property over its own connection, so the server must have it before weston
	// starts.
	XSync(connection, False);

	std::string pattern = "/tmp/tolm-wayland-XXXXXX";
	if (mkdtemp(&pattern[0]) == nullptr)
		return false;
	// Set only once the directory exists, because Stop takes a non-empty name as something to
	// remove.
	fRuntimeDir = pattern;
	fSocket = "wayland-tolm";
	if (!fProcess.Start({ "weston", "--backend=x11-backend.so",
			"--use-pixman", "--idle-time=0",
			"--width=" + std::to_string(width),
			"--height=" + std::to_string(height), "--socket=" + fSocket },
			{ "DISPLAY=" + display, "XDG_RUNTIME_DIR=" + fRuntimeDir,
				"WAYLAND_DISPLAY", "WAYLAND_SOCKET" })) {
		Stop();
		return false;
	}

	// Ready when its socket is there and its output window shows.
	std::string socket = fRuntimeDir + "/" + fSocket;
	bool ready = WaitFor([&]() {
		struct stat info;
		if (stat(socket.c_str(), &info) != 0 || !fProcess.Running())
			return false;
		// FindWindow returns only viewable windows, which XSetInputFocus below depends on: the
		// server refuses focus to an unviewable one, and the error handler would hide that.
		fOutput = client.FindWindow("Weston Compositor - screen0");
		return fOutput != None;
	}, 20.0);
	if (!ready) {
		Stop();
		return false;
	}
	// Keys reach the compositor through its window.
	XSetInputFocus(connection, fOutput, RevertToPointerRoot, CurrentTime);
	XSync(connection, False);
	return true;
}


// Ends weston before removing its files, so that it no longer uses them. Does nothing more when no
// directory was made, so a repeated call is harmless.
void
Compositor::Stop()
{
	fProcess.Stop();
	if (fRuntimeDir.empty())
		return;
	// Only what weston leaves: its socket and the socket's lock.
	unlink((fRuntimeDir + "/" + fSocket).c_str());
	unlink((fRuntimeDir + "/" + fSocket + ".lock").c_str());
	// rmdir removes only an empty directory; an unexpected file in it keeps it in place.
	rmdir(fRuntimeDir.c_str());
	fRuntimeDir.clear();
	fOutput = None;
}


// Meant for ChildProcess::Start, where a bare name removes the variable. Useful only between a
// successful Start and Stop, which empties the directory name.
std::vector<std::string>
Compositor::ClientEnvironment() const
{
	return { "WAYLAND_DISPLAY=" + fSocket, "XDG_RUNTIME_DIR=" + fRuntimeDir,
		"DISPLAY", "SDL_VIDEODRIVER", "TOLM_DISPLAY" };
}


// #pragma mark - ChildProcess


ChildProcess::ChildProcess()
	:
	fPid(-1),
	fReaped(false),
	fStatus(0)
{
}


ChildProcess::~ChildProcess()
{
	Stop();
}


// True means the fork succeeded, not that the program runs: a failed exec shows up later as exit
// code 127. A child that has ended still blocks a new Start until Stop is called. The parent-death
// signal follows the thread that forked, so a child started from a short-lived thread ends with
// that thread.
bool
ChildProcess::Start(const std::vector<std::string>& argv,
	const std::vector<std::string>& environment,
	const std::string& stderrPath, const std::string& stdoutPath)
{
	if (argv.empty() || fPid > 0)
		return false;

	// Everything is prepared before the fork: the test process has threads,
	// and between fork and exec only async-signal-safe calls are allowed.
	std::vector<std::string> variables;
	// Inherited entries named in the changes are dropped first, so no name appears twice. With
	// {"DISPLAY=:5", "WAYLAND_DISPLAY"} both inherited values go, and the loop below adds back
	// only DISPLAY=:5.
	for (char** entry = environ; *entry != nullptr; entry++) {
		std::string variable = *entry;
		std::string name = variable.substr(0, variable.find('='));
		bool replaced = false;
		for (const std::string& change : environment) {
			if (change.substr(0, change.find('=')) == name)
				replaced = true;
		}
		if (!replaced)
			variables.push_back(variable);
	}
	for (const std::string& change : environment) {
		if (change.find('=') != std::string::npos)
			variables.push_back(change);
	}

	// These arrays point into the strings of argv and variables, so neither may change from here
	// until the exec. Both end in the null pointer that exec requires.
	std::vector<char*> args;
	for (const std::string& arg : argv)
		args.push_back(const_cast<char*>(arg.c_str()));
	args.push_back(nullptr);
	std::vector<char*> envp;
	for (const std::string& variable : variables)
		envp.push_back(const_cast<char*>(variable.c_str()));
	envp.push_back(nullptr);

	const char* outPath = stdoutPath.empty() ? "/dev/null" : stdoutPath.c_str();
	const char* errPath = stderrPath.empty() ? "/dev/null" : stderrPath.c_str();

	pid_t pid = fork();
	if (pid < 0)
		return false;
	if (pid == 0) {
		// A test killed on a timeout takes its server and programs along.
		prctl(PR_SET_PDEATHSIG, SIGTERM);
		// As a program started from a desktop or a terminal: a test run
		// in the background must not pass on its ignored SIGINT.
		for (int number : { SIGINT, SIGHUP, SIGTERM })
			signal(number, SIG_DFL);
		redirect(STDOUT_FILENO, outPath);
		redirect(STDERR_FILENO, errPath);
		// The program is looked up in the PATH of this process, not in the one passed in envp.
		execvpe(args[0], args.data(), envp.data());
		// _exit skips the exit handlers and stdio buffers copied from the test process, which exit
		// would run and flush a second time.
		_exit(127);
	}

	fPid = pid;
	fReaped = false;
	return true;
}


// Also reaps: the first call after the child ends collects its status for WaitExit. From then on
// fReaped keeps waitpid and kill away from a pid the system may have given to another process.
bool
ChildProcess::Running()
{
	if (fPid <= 0 || fReaped)
		return false;
	int status;
	pid_t result = waitpid(fPid, &status, WNOHANG);
	if (result == fPid) {
		fReaped = true;
		fStatus = status;
		return false;
	}
	// 0 means still running; an error from waitpid counts as not running.
	return result == 0;
}


// The status is the raw waitpid value: exit code 3 arrives as 768, to be read with WEXITSTATUS. It
// can be asked for again until Stop forgets the child.
bool
ChildProcess::WaitExit(double seconds, int* status)
{
	if (fPid <= 0)
		return false;
	bool ended = WaitFor([this]() { return !Running(); }, seconds);
	if (ended && status != nullptr)
		*status = fStatus;
	return ended;
}


// May block for about six seconds, three after each signal. Signals go out only after Running has
// found the child unreaped, so its pid is still its own.
void
ChildProcess::Stop()
{
	if (fPid <= 0)
		return;
	if (Running()) {
		kill(fPid, SIGTERM);
		if (!WaitExit(3.0)) {
			kill(fPid, SIGKILL);
			WaitExit(3.0);
		}
	}
	fPid = -1;
}


// #pragma mark - Xvfb


Xvfb::Xvfb()
{
}


Xvfb::~Xvfb()
{
	Stop();
}


bool
Xvfb::Start(int width, int height)
{
	int pipeFds[2];
	if (pipe(pipeFds) != 0)
		return false;
	// The server must inherit the write end, so only the read end is closed on exec.
	fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);

	// The server writes the display number it chose to this descriptor
	// once it accepts connections.
	std::string screen = std::to_string(width) + "x" + std::to_string(height)
		+ "x24";
	// -noreset keeps the server's state, such as root window properties, when its last client
	// disconnects.
	bool started = fProcess.Start({ "Xvfb", "-displayfd",
		std::to_string(pipeFds[1]), "-screen", "0", screen, "-nolisten", "tcp",
		"-noreset" });
	// With our copy of the write end open, the read below would never see end of file if the
	// server died.
	close(pipeFds[1]);
	if (!started) {
		close(pipeFds[0]);
		return false;
	}

	std::string number;
	double end = now() + 15.0;
	while (now() < end) {
		pollfd poller = { pipeFds[0], POLLIN, 0 };
		// Waiting in slices of 100 ms lets the loop notice a dead server well before the 15
		// seconds are up.
		if (poll(&poller, 1, 100) <= 0) {
			if (!fProcess.Running())
				break;
			continue;
		}
		char c;
		ssize_t got = read(pipeFds[0], &c, 1);
		// The number ends at the newline: "99\n" leaves "99", and the name becomes ":99".
		if (got <= 0 || c == '\n')
			break;
		number += c;
	}
	close(pipeFds[0]);

	if (number.empty()) {
		fProcess.Stop();
		return false;
	}
	fName = ":" + number;
	return true;
}


void
Xvfb::Stop()
{
	fProcess.Stop();
	fName.clear();
}


// #pragma mark - WindowManager


bool
WindowManager::Start(const std::string& display)
{
	if (!fProcess.Start({ "openbox" }, { "DISPLAY=" + display }))
		return false;

	// Owning the manager selection is not yet managing: during its start-up
	// openbox misses windows mapped too early. Ready is when it has framed
	// a probe window of ours.
	XClient client;
	if (!client.Open(display))
		return false;
	::Display* connection = client.Connection();
	Window root = DefaultRootWindow(connection);
	Window probe = XCreateSimpleWindow(connection, root, 0, 0, 10, 10, 0, 0,
		0);
	XMapWindow(connection, probe);
	XSync(connection, False);
	// A managed probe has a frame as its parent instead of the root. Parent starts as None, so a
	// failed query counts as not framed.
	bool framed = WaitFor([&]() {
		Window probeRoot;
		Window parent = None;
		Window* children = nullptr;
		unsigned int count;
		if (XQueryTree(connection, probe, &probeRoot, &parent, &children,
				&count) && children != nullptr) {
			XFree(children);
		}
		XWindowAttributes attributes;
		return parent != None && parent != root
			&& XGetWindowAttributes(connection, probe, &attributes)
			&& attributes.map_state == IsViewable;
	});
	XDestroyWindow(connection, probe);
	XSync(connection, False);
	return framed && fProcess.Running();
}


// #pragma mark - Image


bool
Image::WritePpm(const std::string& path) const
{
	FILE* file = fopen(path.c_str(), "wb");
	if (file == nullptr)
		return false;
	fprintf(file, "P6\n%d %d\n255\n", width, height);
	for (uint32_t pixel : pixels) {
		// 0x0000a6ac is written as the bytes 00, a6, ac: red first, whatever the machine's byte
		// order.
		unsigned char rgb[3] = { (unsigned char)(pixel >> 16),
			(unsigned char)(pixel >> 8), (unsigned char)pixel };
		fwrite(rgb, 1, 3, file);
	}
	// fclose writes out what is still buffered, so its result counts too.
	return fclose(file) == 0;
}


// #pragma mark - XClient


XClient::XClient()
	:
	fDisplay(nullptr)
{
}


XClient::~XClient()
{
	if (fDisplay != nullptr)
		XCloseDisplay(fDisplay);
}


bool
XClient::Open(const std::string& display)
{
	// The handler is process-wide: it covers every Xlib connection, not just this one.
	XSetErrorHandler(ignore_x_error);
	fDisplay = XOpenDisplay(display.c_str());
	return fDisplay != nullptr;
}


std::vector<Window>
XClient::FindWindows(const std::string& title, pid_t pid, bool viewableOnly)
{
	std::vector<Window> found;
	if (fDisplay != nullptr) {
		XSync(fDisplay, False);
		_Collect(DefaultRootWindow(fDisplay), title, pid, viewableOnly, found);
	}
	return found;
}


// Of several matches this is the first in tree order; XQueryTree lists siblings from the bottom of
// the stack up.
Window
XClient::FindWindow(const std::string& title, pid_t pid)
{
	std::vector<Window> found = FindWindows(title, pid);
	return found.empty() ? None : found.front();
}


// Viewable means mapped along with all its ancestors. A window hidden behind others still counts
// as shown.
bool
XClient::IsShown(Window window)
{
	XWindowAttributes attributes;
	if (!XGetWindowAttributes(fDisplay, window, &attributes))
		return false;
	return attributes.map_state == IsViewable;
}


bool
XClient::Exists(Window window)
{
	XWindowAttributes attributes;
	return XGetWindowAttributes(fDisplay, window, &attributes) != 0;
}


bool
XClient::GetGeometry(Window window, Geometry& geometry)
{
	XWindowAttributes attributes;
	if (!XGetWindowAttributes(fDisplay, window, &attributes))
		return false;
	Window child;
	int x;
	int y;
	// The attributes give a position relative to the parent, which is a frame under a window
	// manager. With a frame at 100,80 and borderless content at 1,20 inside it, this yields
	// 101,100.
	if (!XTranslateCoordinates(fDisplay, window, DefaultRootWindow(fDisplay),
			0, 0, &x, &y, &child)) {
		return false;
	}
	geometry.x = x;
	geometry.y = y;
	geometry.width = attributes.width;
	geometry.height = attributes.height;
	return true;
}


bool
XClient::GetSizeHints(Window window, XSizeHints& hints)
{
	long supplied;
	memset(&hints, 0, sizeof(hints));
	return XGetWMNormalHints(fDisplay, window, &hints, &supplied) != 0;
}


// Reads the root window, so whatever overlaps the area is in the picture. An area reaching past
// the screen makes XGetImage fail.
bool
XClient::Capture(const Geometry& area, Image& image)
{
	XSync(fDisplay, False);
	XImage* grabbed = XGetImage(fDisplay, DefaultRootWindow(fDisplay),
		area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
	if (grabbed == nullptr)
		return false;

	image.width = area.width;
	image.height = area.height;
	image.pixels.resize((size_t)area.width * area.height);
	for (int y = 0; y < area.height; y++) {
		for (int x = 0; x < area.width; x++) {
			unsigned long pixel = XGetPixel(grabbed, x, y);
			// Scales each channel by its mask, whatever its width or position. With a green mask
			// of 0x07e0, a masked value of 0x0400 gives 1024 * 255 / 2016 = 129.
			uint32_t r = (pixel & grabbed->red_mask) * 255
				/ grabbed->red_mask;
			uint32_t g = (pixel & grabbed->green_mask) * 255
				/ grabbed->green_mask;
			uint32_t b = (pixel & grabbed->blue_mask) * 255
				/ grabbed->blue_mask;
			image.pixels[(size_t)y * area.width + x] = r << 16 | g << 8 | b;
		}
	}
	XDestroyImage(grabbed);
	return true;
}


bool
XClient::CaptureWindow(Window window, Image& image)
{
	Geometry geometry;
	return GetGeometry(window, geometry) && Capture(geometry, image);
}


std::vector<std::string>
XClient::AtomsOf(Window window, const char* property)
{
	std::vector<std::string> names;
	Atom type;
	int format;
	unsigned long count;
	unsigned long remaining;
	unsigned char* data = nullptr;
	if (XGetWindowProperty(fDisplay, window,
			XInternAtom(fDisplay, property, False), 0, 64, False, XA_ATOM,
			&type, &format, &count, &remaining, &data) == Success
		&& data != nullptr && format == 32) {
		// Xlib delivers format 32 data as an array of longs, even where a long has 64 bits, so the
		// cast must be to Atom and not to a 32-bit type. The request length of 64 caps the list at
		// 64 atoms.
		for (unsigned long i = 0; i < count; i++) {
			char* name = XGetAtomName(fDisplay, ((Atom*)data)[i]);
			if (name != nullptr) {
				names.push_back(name);
				XFree(name);
			}
		}
	}
	if (data != nullptr)
		XFree(data);
	return names;
}


long
XClient::CardinalOf(Window window, const char* property)
{
	Atom type;
	int format;
	unsigned long count;
	unsigned long remaining;
	unsigned char* data = nullptr;
	long value = -1;
	if (XGetWindowProperty(fDisplay, window,
			XInternAtom(fDisplay, property, False), 0, 1, False, XA_CARDINAL,
			&type, &format, &count, &remaining, &data) == Success
		&& data != nullptr && count == 1 && format == 32) {
		value = *(long*)data;
	}
	if (data != nullptr)
		XFree(data);
	return value;
}


// XSync only ensures that the server has handled the request. A window manager may intercept it
// and apply it later or differently, so poll GetGeometry for the outcome.
void
XClient::Resize(Window window, int width, int height)
{
	XResizeWindow(fDisplay, window, width, height);
	XSync(fDisplay, False);
}


// Keycodes {37, 38} give press 37, press 38, release 38, release 37. The events go to whichever
// window has the focus.
bool
XClient::PressKeys(const std::vector<int>& keycodes)
{
	for (int keycode : keycodes)
		XTestFakeKeyEvent(fDisplay, keycode, True, CurrentTime);
	for (auto keycode = keycodes.rbegin(); keycode != keycodes.rend();
			keycode++)
		XTestFakeKeyEvent(fDisplay, *keycode, False, CurrentTime);
	return XSync(fDisplay, False) != 0;
}


// True means the message was sent, not that the window closed; the program may ask the user or
// ignore it. Poll Exists to see the result.
bool
XClient::SendDeleteWindow(Window window)
{
	Atom protocols = XInternAtom(fDisplay, "WM_PROTOCOLS", False);
	Atom deleteWindow = XInternAtom(fDisplay, "WM_DELETE_WINDOW", False);

	XEvent event;
	memset(&event, 0, sizeof(event));
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = protocols;
	event.xclient.format = 32;
	event.xclient.data.l[0] = deleteWindow;
	event.xclient.data.l[1] = CurrentTime;
	// With an empty event mask the server delivers the event to the client that created the
	// window.
	Status sent = XSendEvent(fDisplay, window, False, NoEventMask, &event);
	XSync(fDisplay, False);
	return sent != 0;
}


// Depth-first walk. A match is not searched further, so titled windows inside it are not reported;
// a match rejected for its pid or for being hidden is. A window that vanishes meanwhile ends only
// its own branch.
void
XClient::_Collect(Window parent, const std::string& title, pid_t pid,
	bool viewableOnly, std::vector<Window>& found)
{
	Window root;
	Window parentOfParent;
	Window* children = nullptr;
	unsigned int count = 0;
	if (!XQueryTree(fDisplay, parent, &root, &parentOfParent, &children,
			&count)) {
		return;
	}
	for (unsigned int i = 0; i < count; i++) {
		Window child = children[i];
		if (_Title(child) == title && (pid == 0 || _Pid(child) == pid)
			&& (!viewableOnly || IsShown(child))) {
			found.push_back(child);
			continue;
		}
		_Collect(child, title, pid, viewableOnly, found);
	}
	if (children != nullptr)
		XFree(children);
}


// Prefers the UTF-8 _NET_WM_NAME and falls back to WM_NAME. The length of 1024 counts 32-bit
// units, so a title is cut at 4096 bytes.
std::string
XClient::_Title(Window window)
{
	Atom utf8 = XInternAtom(fDisplay, "UTF8_STRING", False);
	Atom netName = XInternAtom(fDisplay, "_NET_WM_NAME", False);
	Atom type;
	int format;
	unsigned long count;
	unsigned long remaining;
	unsigned char* data = nullptr;
	std::string title;
	if (XGetWindowProperty(fDisplay, window, netName, 0, 1024, False, utf8,
			&type, &format, &count, &remaining, &data) == Success
		&& data != nullptr && type == utf8) {
		title.assign((const char*)data, count);
	} else {
		char* name = nullptr;
		if (XFetchName(fDisplay, window, &name) && name != nullptr) {
			title = name;
			XFree(name);
		}
	}
	if (data != nullptr)
		XFree(data);
	return title;
}


// 0 when the window does not state its pid, so such a window never matches a search for a
// particular one.
pid_t
XClient::_Pid(Window window)
{
	Atom netPid = XInternAtom(fDisplay, "_NET_WM_PID", False);
	Atom type;
	int format;
	unsigned long count;
	unsigned long remaining;
	unsigned char* data = nullptr;
	pid_t pid = 0;
	if (XGetWindowProperty(fDisplay, window, netPid, 0, 1, False, XA_CARDINAL,
			&type, &format, &count, &remaining, &data) == Success
		&& data != nullptr && count == 1 && format == 32) {
		pid = (pid_t)*(unsigned long*)data;
	}
	if (data != nullptr)
		XFree(data);
	return pid;
}

}	// namespace xharness
