#ifndef _APPLICATION_H
#define _APPLICATION_H

#include <AppDefs.h>
#include <Looper.h>

class BResources;
class BWindow;
struct app_info;

namespace BPrivate {
class ApplicationDisplayHandler;
}

// The application object: one per process, known as be_app. Its message
// loop runs in the thread that calls Run, which also runs the display's
// event loop.
class BApplication : public BLooper {
public:
								BApplication(const char* signature);
								BApplication(const char* signature,
									status_t* error);
	virtual						~BApplication();

	// hooks
	virtual	void				ReadyToRun();
	virtual	void				ArgvReceived(int32 argc, char** argv);
	virtual	void				RefsReceived(BMessage* message);
	virtual	void				AboutRequested();
	virtual	void				Pulse();
	virtual	void				MessageReceived(BMessage* message);
	virtual	void				DispatchMessage(BMessage* message,
									BHandler* handler);
	// Agrees; the windows are then told to quit without being asked.
	virtual	bool				QuitRequested();

	// Runs the loop in the calling thread; calls ReadyToRun once the loop
	// is ready and returns after Quit, once every window has gone.
	virtual	thread_id			Run();
	virtual	void				Quit();

			status_t			InitCheck() const;
			const char*			Signature() const;
			// Flags as the executable's 'APPF' resource states them.
			status_t			GetAppInfo(app_info* info) const;
			// The running executable's resources, opened on first use and
			// kept for the process; NULL when it carries none.
	static	BResources*			AppResources();

			int32				CountWindows() const;
			BWindow*			WindowAt(int32 index) const;
			bool				IsLaunching() const;

private:
	friend class BWindow;
	friend class BPrivate::ApplicationDisplayHandler;

								BApplication(const BApplication&);
			BApplication&		operator=(const BApplication&);

			void				_Init(const char* signature, status_t* error);
			void				_DrainQueue();
			void				_AddWindow(BWindow* window);
			void				_RemoveWindow(BWindow* window);
			void				_QuitIfDone();

			char*				fSignature;
			status_t			fInitError;
			BPrivate::ApplicationDisplayHandler* fDisplayHandler;
			bool				fReadyToRunCalled;
			bool				fQuitting;
			bool				fRunning;
};

extern BApplication* be_app;

#endif // _APPLICATION_H
