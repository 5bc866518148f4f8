#ifndef _SDL_BACKEND_H
#define _SDL_BACKEND_H

// Shows the kits' windows through SDL2 on X11 or Wayland. The loop thread
// (the one that calls RunLoop, normally also the one that called Init)
// owns SDL: it creates the windows, reads the events and presents. Other
// threads queue their window operations and frames, and wake the loop with
// an event of our own.

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DisplayBackend.h"

struct SDL_Window;
union SDL_Event;

namespace BPrivate {

class LatinKeys;

class SdlBackend : public DisplayBackend {
public:
								SdlBackend();
	virtual						~SdlBackend();

	virtual	void				SetApplicationId(const char* id);
	virtual	status_t			Init();

	virtual	void				RunLoop(DisplayLoopHandler* handler);
	virtual	void				WakeUp();
	virtual	void				QuitLoop();

	virtual	display_window_id	CreateWindow(const display_window_setup& setup,
									DisplayClient* client);
	virtual	void				ShowWindow(display_window_id id);
	virtual	void				HideWindow(display_window_id id);
	virtual	void				SetWindowIcon(display_window_id id,
									const display_icon* icons, int32 count);
	virtual	void				SetWindowSizeLimits(display_window_id id,
									int32 minWidth, int32 minHeight,
									int32 maxWidth, int32 maxHeight);
	virtual	void				SetWindowSize(display_window_id id,
									int32 width, int32 height);
	virtual	void				PresentFrame(display_window_id id,
									const uint8* bits, int32 width,
									int32 height, int32 bytesPerRow);
	virtual	void				PresentFrameBuffer(display_window_id id,
									std::vector<uint8>& buffer, int32 width,
									int32 height, int32 bytesPerRow);
	virtual	void				DestroyWindow(display_window_id id);

private:
			struct Window;
			struct Command;

			bool				_InitDriver(const std::string& driver);
			bool				_OnLoopThread() const;
			void				_Post(const Command& command);
			void				_RunCommands();
			void				_Execute(const Command& command);
			void				_Create(Window& window);
			void				_ApplyLimits(Window& window);
			// Brings a size inside the window's limits; true if it was not.
			bool				_Fit(const Window& window, int& width,
									int& height) const;
			void				_TakeFrame(Window& window);
			void				_Blit(Window& window);
			// Copies each window that needs it to the screen, once.
			void				_BlitDirty();
			// Reports the outline resizes whose drag has ended; returns the
			// milliseconds until the next check is due, or -1.
			int					_Settle();
			void				_PurgeDead();

			void				_Dispatch(const SDL_Event& event,
									DisplayLoopHandler* handler);
			void				_WindowEvent(const SDL_Event& event);
			void				_KeyEvent(const SDL_Event& event);
			Window*				_FindSdl(uint32 sdlId);
			Window*				_Find(display_window_id id);

			template<typename Callback>
			void				_Notify(Window& window, Callback callback);

private:
			// fLock guards the map, the queue and the pending frames;
			// everything else of a Window belongs to the loop thread.
			std::mutex			fLock;
			// Held while a client callback runs, so that DestroyWindow
			// from another thread waits for it to finish.
			std::recursive_mutex fCallbackLock;
			std::map<display_window_id, std::unique_ptr<Window> > fWindows;
			std::deque<Command>	fCommands;
			std::vector<std::unique_ptr<Window> > fDead;
			display_window_id	fNextId;

			std::atomic<bool>	fInitialized;
			std::atomic<bool>	fQuit;
			std::atomic<bool>	fWakePending;
			std::atomic<bool>	fCommandsPending;
			std::atomic<std::thread::id> fLoopThread;
			std::unique_ptr<LatinKeys> fLatinKeys;
			std::string			fApplicationId;
			bool				fWayland;
			uint32				fEventType;
			uint32				fButtons;
};

}	// namespace BPrivate

#endif // _SDL_BACKEND_H
