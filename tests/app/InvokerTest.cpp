/*
 * Checks which targets a BInvoker accepts and where the messages it sends arrive. Recording
 * subclasses of BHandler and BLooper note the what code of each message on the looper's thread,
 * and the test thread polls their lists through wait_for() until delivery shows. A handler must be
 * added to a looper before it can be a target, and each test takes its stack handler out again
 * before the looper quits.
 */
#include <Handler.h>
#include <Invoker.h>
#include <Looper.h>
#include <Message.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>


namespace {

// Records what reaches it, from its looper's thread.
class RecordingHandler : public BHandler {
public:
	RecordingHandler(const char* name) : BHandler(name) {}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> locker(fLock);
		fReceived.push_back(message->what);
	}

	// Returns a copy made under the lock, so the caller can compare it while the looper's thread
	// goes on appending.
	std::vector<uint32> Received()
	{
		std::lock_guard<std::mutex> locker(fLock);
		return fReceived;
	}

private:
	std::mutex				fLock;
	std::vector<uint32>		fReceived;
};


// Gets messages sent to the looper with no handler named, because a looper is then its own
// handler.
class RecordingLooper : public BLooper {
public:
	RecordingLooper() : BLooper("recording") {}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> locker(fLock);
		fReceived.push_back(message->what);
	}

	std::vector<uint32> Received()
	{
		std::lock_guard<std::mutex> locker(fLock);
		return fReceived;
	}

private:
	std::mutex				fLock;
	std::vector<uint32>		fReceived;
};


// Tests the condition before the clock, so one that already holds costs no sleep; gives up after
// about five seconds.
bool
wait_for(const std::function<bool()>& condition)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (!condition()) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}


// Quit() needs the looper locked and deletes it, so the pointer is dead afterwards and no Unlock()
// follows.
void
quit(BLooper* looper)
{
	looper->Lock();
	looper->Quit();
}

}	// namespace


TEST(Invoker, TargetRules)
{
	RecordingLooper* looper = new RecordingLooper;
	RecordingLooper* other = new RecordingLooper;
	RecordingHandler handler("handler");
	looper->Lock();
	looper->AddHandler(&handler);
	looper->Unlock();
	RecordingHandler loose("loose");

	BInvoker invoker;
	BLooper* targetLooper = NULL;
	EXPECT_EQ(invoker.Target(&targetLooper), nullptr);
	EXPECT_EQ(targetLooper, nullptr);
	EXPECT_FALSE(invoker.IsTargetLocal());

	// A handler outside any looper cannot be reached.
	EXPECT_EQ(invoker.SetTarget(&loose), B_BAD_VALUE);
	EXPECT_FALSE(invoker.IsTargetLocal());
	// The handler sits in looper, not in other, so the pair contradicts itself.
	EXPECT_EQ(invoker.SetTarget(&handler, other), B_MISMATCHED_VALUES);
	EXPECT_FALSE(invoker.IsTargetLocal());

	ASSERT_EQ(invoker.SetTarget(&handler), B_OK);
	EXPECT_EQ(invoker.Target(&targetLooper), &handler);
	EXPECT_EQ(targetLooper, looper);

	// A looper alone: its handler is itself, Target() names none.
	ASSERT_EQ(invoker.SetTarget(NULL, other), B_OK);
	EXPECT_EQ(invoker.Target(&targetLooper), nullptr);
	EXPECT_EQ(targetLooper, other);

	EXPECT_EQ(invoker.SetTarget(NULL), B_OK);
	EXPECT_FALSE(invoker.IsTargetLocal());

	looper->Lock();
	// The handler lives on the stack, so it leaves the looper before both go away.
	looper->RemoveHandler(&handler);
	looper->Quit();
	quit(other);
}


TEST(Invoker, InvokeSendsItsMessageOrTheOneGiven)
{
	RecordingLooper* looper = new RecordingLooper;
	RecordingHandler handler("handler");
	looper->Lock();
	looper->AddHandler(&handler);
	looper->Unlock();
	looper->Run();

	BInvoker invoker;
	EXPECT_EQ(invoker.Command(), 0u);
	EXPECT_EQ(invoker.Invoke(), B_BAD_VALUE) << "no message";
	invoker.SetMessage(new BMessage('OWN1'));
	EXPECT_EQ(invoker.Invoke(), B_BAD_VALUE) << "no target";

	// Replacing the message deletes the old one (the sanitiser build
	// catches a leak or a double delete).
	ASSERT_EQ(invoker.SetMessage(new BMessage('OWN2')), B_OK);
	EXPECT_EQ(invoker.Command(), 'OWN2');
	ASSERT_EQ(invoker.SetTarget(&handler), B_OK);
	EXPECT_EQ(invoker.Invoke(), B_OK);
	BMessage given('GIVN');
	EXPECT_EQ(invoker.Invoke(&given), B_OK);
	ASSERT_TRUE(wait_for([&] { return handler.Received().size() == 2; }));
	EXPECT_EQ(handler.Received(), (std::vector<uint32>{'OWN2', 'GIVN'}));

	ASSERT_EQ(invoker.SetTarget(NULL, looper), B_OK);
	// Invoke(&given) did not replace the invoker's own message, so OWN2 goes out a second time.
	EXPECT_EQ(invoker.Invoke(), B_OK);
	ASSERT_TRUE(wait_for([&] { return looper->Received().size() == 1; }));
	EXPECT_EQ(looper->Received()[0], 'OWN2');

	looper->Lock();
	looper->RemoveHandler(&handler);
	looper->Quit();
}
