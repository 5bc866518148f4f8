#ifndef _LOOPER_PRIVATE_H
#define _LOOPER_PRIVATE_H

// What a looper keeps beside its public face: the message queue, the
// recursive lock with its owner, the handlers, and the hand-over to the
// thread that runs it.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

namespace BPrivate {

thread_id current_thread_id();

struct queued_message {
	BMessage*	message;
	BHandler*	target;		// NULL: the looper's preferred handler
};

class MessageQueue {
public:
								MessageQueue();
								~MessageQueue();

			// Takes ownership of the message.
			void				Push(BMessage* message, BHandler* target);
			// Waits for a message.
			queued_message		Pop();
			bool				TryPop(queued_message* entry);
			bool				HasQueued(uint32 what) const;
			// A handler gone: its queued messages go to nobody.
			void				ForgetTarget(BHandler* target);
			void				Clear();

			// Called after every Push, outside the queue lock. The
			// application uses it to wake the display loop.
			void				SetWaker(std::function<void()> waker);

private:
	mutable	std::mutex			fLock;
			std::condition_variable fCondition;
			std::deque<queued_message> fMessages;
			std::function<void()> fWaker;
};

struct looper_data {
			MessageQueue		queue;

			std::mutex			lock;
			std::condition_variable lockReleased;
			thread_id			owner = -1;
			int32				ownerCount = 0;

			std::vector<BHandler*> handlers;
			thread_id			thread = -1;
			bool				running = false;
			// Windows: the application waits for the thread when it ends.
			bool				joinWithApplication = false;
			bool				terminating = false;
			BMessage*			currentMessage = NULL;
};

// Threads of loopers that run on their own. They delete their looper when
// its loop ends. The application joins those of its windows as it ends;
// the others are let go when the process exits.
void register_looper_thread(std::thread&& thread, bool joinWithApplication);
void join_looper_threads();

}	// namespace BPrivate

#endif // _LOOPER_PRIVATE_H
