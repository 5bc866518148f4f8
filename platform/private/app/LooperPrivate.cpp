/*
 * Passes messages between threads in arrival order and keeps hold of looper threads until they are
 * joined or let go. Push appends at the back, Pop and TryPop take from the front and hand
 * ownership to the caller, and the queue deletes what nobody took. The threads sit in one
 * process-wide list with its own lock, apart from the queues.
 */
#include "LooperPrivate.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <Message.h>


namespace BPrivate {


thread_id
current_thread_id()
{
	return (thread_id)syscall(SYS_gettid);
}


MessageQueue::MessageQueue()
{
}


MessageQueue::~MessageQueue()
{
	Clear();
}


void
MessageQueue::Push(BMessage* message, BHandler* target)
{
	std::function<void()> waker;
	{
		// Notified under the lock: once the message is taken the looper
		// may quit and take this queue with it.
		std::lock_guard<std::mutex> locker(fLock);
		fMessages.push_back(queued_message{message, target});
		fCondition.notify_one();
		// Copied under the lock because the call below may run when this queue is already gone, so
		// it must not touch a member.
		waker = fWaker;
	}
	if (waker)
		waker();
}


queued_message
MessageQueue::Pop()
{
	std::unique_lock<std::mutex> locker(fLock);
	// The condition is tested before sleeping and after each wakeup, so an earlier Push is not
	// missed and a spurious wakeup does not reach front() on an empty deque.
	fCondition.wait(locker, [this] { return !fMessages.empty(); });
	queued_message entry = fMessages.front();
	fMessages.pop_front();
	return entry;
}


bool
MessageQueue::TryPop(queued_message* entry)
{
	std::lock_guard<std::mutex> locker(fLock);
	if (fMessages.empty())
		return false;
	*entry = fMessages.front();
	fMessages.pop_front();
	return true;
}


bool
MessageQueue::HasQueued(uint32 what) const
{
	std::lock_guard<std::mutex> locker(fLock);
	for (const queued_message& entry : fMessages) {
		if (entry.message->what == what)
			return true;
	}
	return false;
}


void
MessageQueue::ForgetTarget(BHandler* target)
{
	std::lock_guard<std::mutex> locker(fLock);
	for (auto it = fMessages.begin(); it != fMessages.end();) {
		if (it->target == target) {
			delete it->message;
			it = fMessages.erase(it);
		} else
			++it;
	}
}


void
MessageQueue::Clear()
{
	std::lock_guard<std::mutex> locker(fLock);
	for (queued_message& entry : fMessages)
		delete entry.message;
	fMessages.clear();
}


void
MessageQueue::SetWaker(std::function<void()> waker)
{
	std::lock_guard<std::mutex> locker(fLock);
	// An empty function turns waking off. A Push that has already copied the former waker can
	// still call it after this returns.
	fWaker = waker;
}


struct looper_thread {
	std::thread	thread;
	bool		joinWithApplication;
};

// Detaches what is left at exit, where a joinable thread would abort.
struct looper_thread_list {
	std::vector<looper_thread> threads;

	~looper_thread_list()
	{
		for (looper_thread& entry : threads) {
			if (entry.thread.joinable())
				entry.thread.detach();
		}
	}
};

static std::mutex sThreadsLock;
static looper_thread_list sThreads;


void
register_looper_thread(std::thread&& thread, bool joinWithApplication)
{
	std::lock_guard<std::mutex> locker(sThreadsLock);
	sThreads.threads.push_back(looper_thread{std::move(thread),
		joinWithApplication});
}


void
join_looper_threads()
{
	std::vector<looper_thread> joining;
	{
		std::lock_guard<std::mutex> locker(sThreadsLock);
		std::vector<looper_thread> kept;
		for (looper_thread& entry : sThreads.threads) {
			if (entry.joinWithApplication)
				joining.push_back(std::move(entry));
			else
				kept.push_back(std::move(entry));
		}
		// Joining waits until the lock is released, so a thread being joined can still register
		// another. That one stays in the list and is not joined by this call.
		sThreads.threads.swap(kept);
	}
	for (looper_thread& entry : joining) {
		if (entry.thread.joinable())
			entry.thread.join();
	}
}


}	// namespace BPrivate
