/*
 * Runs a message queue in a thread of its own. PostMessage queues copies; _Loop pops them one by
 * one, and _DispatchOne delivers each with the looper locked, then deletes it. The looper lock is
 * an owner id and a count kept in fData, guarded by the mutex fData->lock. For a running looper
 * Quit just marks or posts the end, and _Loop then deletes the looper, so it must have been
 * created with new.
 */
#include <Looper.h>

#include <algorithm>

#include <Message.h>

#include "app/LooperPrivate.h"

using BPrivate::current_thread_id;
using BPrivate::looper_data;
using BPrivate::queued_message;


BLooper::BLooper(const char* name, int32 /*priority*/, int32 /*portCapacity*/)
	:
	BHandler(name),
	fData(new looper_data)
{
	// The looper is its own first handler, so messages posted to it pass PostMessage's check of
	// Looper().
	AddHandler(this);
}


BLooper::~BLooper()
{
	fData->queue.Clear();
	// The list includes this looper, so ~BHandler finds no looper to leave. The handlers are
	// detached, not deleted.
	for (BHandler* handler : fData->handlers)
		handler->_SetLooper(NULL);
	delete fData;
}


void
BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	// Quit posts this code from other threads; here Quit runs in the loop's thread and ends the
	// loop.
	if (message->what == _QUIT_) {
		Quit();
		return;
	}
	// Sent to another handler, the request is an ordinary message.
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		if (QuitRequested())
			Quit();
		return;
	}
	handler->MessageReceived(message);
}


void
BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}


bool
BLooper::QuitRequested()
{
	return true;
}


thread_id
BLooper::Run()
{
	std::unique_lock<std::mutex> locker(fData->lock);
	if (fData->running)
		return B_BAD_VALUE;
	fData->running = true;

	// The new thread reports its id before the caller goes on.
	std::condition_variable started;
	std::thread thread([this, &started] {
		{
			// Notified under the lock: the caller's condition variable
			// goes away as soon as it sees the id.
			std::lock_guard<std::mutex> threadLocker(fData->lock);
			fData->thread = current_thread_id();
			started.notify_all();
		}
		_Loop();
	});
	// The wait releases the mutex so that the new thread can store its id.
	started.wait(locker, [this] { return fData->thread >= 0; });
	thread_id id = fData->thread;
	// Copied under the lock: once it is released, the new thread may finish and delete this
	// looper, so only locals are used below.
	bool join = fData->joinWithApplication;
	locker.unlock();

	BPrivate::register_looper_thread(std::move(thread), join);
	return id;
}


void
BLooper::Quit()
{
	bool running;
	bool inLoop;
	{
		std::lock_guard<std::mutex> locker(fData->lock);
		running = fData->running;
		inLoop = running && fData->thread == current_thread_id();
		if (inLoop)
			fData->terminating = true;
	}
	if (inLoop)
		return;

	// The loop's thread needs the looper lock to dispatch _QUIT_, so the caller must not keep it.
	_UnlockFully();
	if (!running) {
		delete this;
		return;
	}
	PostMessage(_QUIT_);
}


status_t
BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return PostMessage(&message, this);
}


status_t
BLooper::PostMessage(BMessage* message)
{
	return PostMessage(message, this);
}


status_t
BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return PostMessage(&message, handler, replyTo);
}


status_t
BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler*)
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (handler != NULL && handler->Looper() != this)
		return B_MISMATCHED_VALUES;
	fData->queue.Push(new BMessage(*message), handler);
	return B_OK;
}


BMessage*
BLooper::CurrentMessage() const
{
	return fData->currentMessage;
}


void
BLooper::AddHandler(BHandler* handler)
{
	if (handler == NULL || handler->Looper() == this)
		return;
	// A handler belongs to one looper at a time.
	if (handler->Looper() != NULL)
		handler->Looper()->RemoveHandler(handler);
	fData->handlers.push_back(handler);
	handler->_SetLooper(this);
}


bool
BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == NULL || handler == this || handler->Looper() != this)
		return false;
	auto& handlers = fData->handlers;
	handlers.erase(std::remove(handlers.begin(), handlers.end(), handler),
		handlers.end());
	handler->_SetLooper(NULL);
	fData->queue.ForgetTarget(handler);
	return true;
}


int32
BLooper::CountHandlers() const
{
	return (int32)fData->handlers.size();
}


BHandler*
BLooper::HandlerAt(int32 index) const
{
	if (index < 0 || index >= CountHandlers())
		return NULL;
	return fData->handlers[index];
}


bool
BLooper::Lock()
{
	thread_id self = current_thread_id();
	std::unique_lock<std::mutex> locker(fData->lock);
	// Nested locking only counts: after two Lock calls the second Unlock frees the looper.
	if (fData->owner == self) {
		fData->ownerCount++;
		return true;
	}
	fData->lockReleased.wait(locker, [this] { return fData->owner < 0; });
	fData->owner = self;
	fData->ownerCount = 1;
	return true;
}


void
BLooper::Unlock()
{
	std::lock_guard<std::mutex> locker(fData->lock);
	if (fData->owner != current_thread_id())
		return;
	if (--fData->ownerCount == 0) {
		fData->owner = -1;
		fData->lockReleased.notify_one();
	}
}


bool
BLooper::IsLocked() const
{
	std::lock_guard<std::mutex> locker(fData->lock);
	return fData->owner == current_thread_id();
}


thread_id
BLooper::LockingThread() const
{
	std::lock_guard<std::mutex> locker(fData->lock);
	return fData->owner;
}


int32
BLooper::CountLocks() const
{
	std::lock_guard<std::mutex> locker(fData->lock);
	return fData->ownerCount;
}


thread_id
BLooper::Thread() const
{
	std::lock_guard<std::mutex> locker(fData->lock);
	return fData->thread;
}


bool
BLooper::IsRunning() const
{
	std::lock_guard<std::mutex> locker(fData->lock);
	return fData->running;
}


bool
BLooper::_DispatchOne(BMessage* message, BHandler* target)
{
	Lock();
	fData->currentMessage = message;
	DispatchMessage(message, target != NULL ? target : this);
	fData->currentMessage = NULL;
	bool terminating;
	{
		std::lock_guard<std::mutex> locker(fData->lock);
		// The handler may have called Quit, which sets this flag; the current message is still
		// finished and deleted.
		terminating = fData->terminating;
	}
	Unlock();
	delete message;
	return !terminating;
}


bool
BLooper::_HasQueued(uint32 what) const
{
	return fData->queue.HasQueued(what);
}


void
BLooper::_Loop()
{
	for (;;) {
		queued_message entry = fData->queue.Pop();
		if (!_DispatchOne(entry.message, entry.target))
			break;
	}
	// The loop is over: the looper goes with it, unlocked.
	delete this;
}


int32
BLooper::_UnlockFully()
{
	std::lock_guard<std::mutex> locker(fData->lock);
	if (fData->owner != current_thread_id())
		return 0;
	// Drops nested locks in one go: a count of 3 becomes 0 and 3 is returned, while a thread
	// without the lock gets 0.
	int32 count = fData->ownerCount;
	fData->ownerCount = 0;
	fData->owner = -1;
	fData->lockReleased.notify_one();
	return count;
}
