#ifndef X_HARNESS_H
#define X_HARNESS_H

// What the real-window tests need around a program under test: a private
// Xvfb, child processes stopped by their own pid, and an Xlib connection
// to find windows, read their geometry, grab their pixels, resize and
// close them the way a user's window manager would.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xharness {

// Polls condition until it holds or the time runs out.
bool WaitFor(const std::function<bool()>& condition, double seconds = 10.0);


class ChildProcess {
public:
								ChildProcess();
								~ChildProcess();

	// environment: "NAME=value" to set, "NAME" alone to unset. stdout and
	// stderr go to the files named, or to /dev/null when empty.
			bool				Start(const std::vector<std::string>& argv,
									const std::vector<std::string>& environment
										= {},
									const std::string& stderrPath = "",
									const std::string& stdoutPath = "");

			pid_t				Pid() const { return fPid; }
			bool				Running();
	// True once the process has ended; status as from waitpid.
			bool				WaitExit(double seconds, int* status = nullptr);
	// SIGTERM, then SIGKILL if it lingers; reaps it.
			void				Stop();

private:
			pid_t				fPid;
			bool				fReaped;
			int					fStatus;
};


class Xvfb {
public:
								Xvfb();
								~Xvfb();

	// Picks a free display through -displayfd.
			bool				Start(int width = 1600, int height = 1200);
			void				Stop();
			const std::string&	Name() const { return fName; }

private:
			ChildProcess		fProcess;
			std::string			fName;
};


// Starts a program with DISPLAY set to the given server and stops it by
// its pid when it goes out of scope.
class WindowManager {
public:
			bool				Start(const std::string& display);
			bool				Running() { return fProcess.Running(); }

private:
			ChildProcess		fProcess;
};


// A Wayland compositor (weston, its X11 backend, software rendering) whose
// output is a window of the X server it is given, at (0, 0), with a
// private runtime directory and socket. Its keyboard layout ("us",
// "us,ru", ...) follows the X server's rule names, which Start sets.
class Compositor {
public:
								~Compositor();

			bool				Start(const std::string& display,
									const std::string& layout = "us",
									int width = 1400, int height = 1000);
			void				Stop();
	// A client's environment: its Wayland display, and no X display.
			std::vector<std::string> ClientEnvironment() const;
	// The compositor's output window on the X server.
			Window				Output() const { return fOutput; }

private:
			ChildProcess		fProcess;
			std::string			fRuntimeDir;
			std::string			fSocket;
			Window				fOutput = None;
};


struct Geometry {
	int		x = 0;
	int		y = 0;
	int		width = 0;
	int		height = 0;
};


struct Image {
	int						width = 0;
	int						height = 0;
	std::vector<uint32_t>	pixels;		// 0x00RRGGBB, rows top first

	uint32_t			At(int x, int y) const
							{ return pixels[(size_t)y * width + x]; }
	bool				WritePpm(const std::string& path) const;
};


class XClient {
public:
								XClient();
								~XClient();

			bool				Open(const std::string& display);
			::Display*			Connection() const { return fDisplay; }

	// Top-level client windows (at any depth below a window manager's
	// frames) whose title is title; pid 0 matches any owner.
			std::vector<Window>	FindWindows(const std::string& title,
									pid_t pid = 0, bool viewableOnly = true);
			Window				FindWindow(const std::string& title,
									pid_t pid = 0);

			bool				IsShown(Window window);
			bool				Exists(Window window);
	// The content area in screen coordinates.
			bool				GetGeometry(Window window, Geometry& geometry);
			bool				GetSizeHints(Window window, XSizeHints& hints);

	// A region of the screen, as a user would see it.
			bool				Capture(const Geometry& area, Image& image);
			bool				CaptureWindow(Window window, Image& image);

	// A property's atoms by name, or its first CARDINAL (-1 when unset).
			std::vector<std::string> AtomsOf(Window window,
									const char* property);
			long				CardinalOf(Window window, const char* property);

			void				Resize(Window window, int width, int height);
	// Presses the keys by their X key codes, in order, then releases
	// them in reverse: what the keyboard sends, whatever the layout.
			bool				PressKeys(const std::vector<int>& keycodes);
	// WM_DELETE_WINDOW, the polite close a window manager sends.
			bool				SendDeleteWindow(Window window);

private:
			void				_Collect(Window parent, const std::string& title,
									pid_t pid, bool viewableOnly,
									std::vector<Window>& found);
			std::string			_Title(Window window);
			pid_t				_Pid(Window window);

			::Display*			fDisplay;
};

}	// namespace xharness

#endif // X_HARNESS_H
