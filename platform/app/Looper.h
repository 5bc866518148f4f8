#ifndef _LOOPER_H
#define _LOOPER_H

#include <AppDefs.h>
#include <Handler.h>

class BMessage;

namespace BPrivate {
struct looper_data;
}

// A handler with a message queue and a thread that takes the messages one
// at a time, with the looper locked, and dispatches them.
class BLooper : public BHandler {
public:
								BLooper(const char* name = NULL,
									int32 priority = B_NORMAL_PRIORITY,
									int32 portCapacity
										= B_LOOPER_PORT_DEFAULT_CAPACITY);
	virtual						~BLooper();

	// hooks
	virtual	void				DispatchMessage(BMessage* message,
									BHandler* handler);
	virtual	void				MessageReceived(BMessage* message);
	virtual	bool				QuitRequested();

	// Starts the looper's thread; returns its id.
	virtual	thread_id			Run();
	// In the looper's thread: the loop ends after the current message and
	// the looper is deleted. From elsewhere (locked or not): the looper is
	// told to quit, the caller's locks are given up, and the call returns
	// at once. A looper that never ran is deleted at once.
	virtual	void				Quit();

	// The message is copied; the caller keeps it.
			status_t			PostMessage(uint32 command);
			status_t			PostMessage(BMessage* message);
			status_t			PostMessage(uint32 command, BHandler* handler,
									BHandler* replyTo = NULL);
			status_t			PostMessage(BMessage* message,
									BHandler* handler,
									BHandler* replyTo = NULL);

			BMessage*			CurrentMessage() const;

			void				AddHandler(BHandler* handler);
			bool				RemoveHandler(BHandler* handler);
			int32				CountHandlers() const;
			BHandler*			HandlerAt(int32 index) const;

			bool				Lock();
			void				Unlock();
			bool				IsLocked() const;
			thread_id			LockingThread() const;
			int32				CountLocks() const;

			thread_id			Thread() const;
			bool				IsRunning() const;

protected:
			// For loopers whose loop another thread owns (the application).
			BPrivate::looper_data* _Data() const { return fData; }
			// One message: lock, dispatch, unlock, delete. Returns false
			// once the looper is to end.
			bool				_DispatchOne(BMessage* message,
									BHandler* target);
			// The queue holds a later message of this code.
			bool				_HasQueued(uint32 what) const;

private:
								BLooper(const BLooper&);
			BLooper&			operator=(const BLooper&);

			void				_Loop();
			// Gives up every lock this thread holds; returns how many.
			int32				_UnlockFully();

			BPrivate::looper_data* fData;
};

#endif // _LOOPER_H
