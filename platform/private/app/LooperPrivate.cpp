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
		std::lock_guard<std::mutex> locker(fLock);
		fMessages.push_back(queued_message{message, target});
		waker = fWaker;
	}
	fCondition.notify_one();
	if (waker)
		waker();
}


queued_message
MessageQueue::Pop()
{
	std::unique_lock<std::mutex> locker(fLock);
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
	fWaker = waker;
}


static std::mutex sThreadsLock;
static std::vector<std::thread> sThreads;


void
register_looper_thread(std::thread&& thread)
{
	std::lock_guard<std::mutex> locker(sThreadsLock);
	sThreads.push_back(std::move(thread));
}


void
join_looper_threads()
{
	std::vector<std::thread> threads;
	{
		std::lock_guard<std::mutex> locker(sThreadsLock);
		threads.swap(sThreads);
	}
	for (std::thread& thread : threads) {
		if (thread.joinable())
			thread.join();
	}
}


}	// namespace BPrivate
