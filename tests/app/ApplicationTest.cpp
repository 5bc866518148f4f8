/*
 * Tests the life cycle of BApplication and BLooper with real message loops and threads.
 * HookApplication runs a scenario from ReadyToRun() and records what arrives; the tests read those
 * records after Run() has returned on the same thread. CountingLooper runs in a thread of its own,
 * so it reports through atomics that the test polls with wait_for(). Tests that create an
 * application use the fixture, which calls headless::Select() first; the plain looper tests do
 * without it.
 */
#include <Application.h>
#include <Looper.h>
#include <Message.h>
#include <Path.h>
#include <Roster.h>

#include <limits.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Headless.h"


namespace {

const char* kSignature = "application/x-vnd.tolm-app-test";


// The kernel's thread id, comparable with the ids that Run(), Thread() and LockingThread() return.
thread_id
this_thread()
{
	return (thread_id)syscall(SYS_gettid);
}


// The callback given to the constructor runs inside ReadyToRun(), when the loop is already
// working, so what it posts is handled after it returns.
class HookApplication : public BApplication {
public:
	HookApplication(std::function<void(HookApplication*)> ready)
		: BApplication(kSignature), fReady(ready) {}

	void ReadyToRun() override
	{
		readyToRunCalls++;
		readyThread = this_thread();
		fReady(this);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'NUMB') {
			int32 value;
			if (message->FindInt32("value", &value) == B_OK)
				numbers.push_back(value);
			messageThread = this_thread();
			return;
		}
		BApplication::MessageReceived(message);
	}

	bool QuitRequested() override
	{
		quitRequests++;
		// The count is raised before the comparison: with refusals at 1, the first request gives 1
		// > 1 and is refused, the second 2 > 1 and is accepted. The default of 0 accepts the
		// first.
		return quitRequests > refusals;
	}

	// touched in the application's thread only
	int readyToRunCalls = 0;
	int quitRequests = 0;
	int refusals = 0;
	thread_id readyThread = -1;
	thread_id messageThread = -1;
	std::vector<int32> numbers;

private:
	std::function<void(HookApplication*)> fReady;
};


// The deleted flag belongs to the test, because the looper deletes itself on Quit() and its own
// members can't be read afterwards.
class CountingLooper : public BLooper {
public:
	CountingLooper(std::atomic<bool>* deleted)
		: BLooper("counting"), fDeleted(deleted) {}
	~CountingLooper() override { *fDeleted = true; }

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'PING') {
			pings++;
			// Stored after the count, so a reader that sees ten pings may still find the ninth's
			// value here; it is the same thread id.
			lastThread = this_thread();
			return;
		}
		BLooper::MessageReceived(message);
	}

	std::atomic<int> pings{0};
	std::atomic<thread_id> lastThread{-1};

private:
	std::atomic<bool>* fDeleted;
};


// Polls up to 2500 times with 2 ms pauses, so it gives up after at least 5 seconds. The condition
// is tested once more after the last pause.
bool
wait_for(const std::function<bool()>& condition)
{
	for (int i = 0; i < 2500; i++) {
		if (condition())
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	return condition();
}


class ApplicationTest : public ::testing::Test {
protected:
	void SetUp() override { BPrivate::headless::Select(); }
};

}	// namespace


TEST_F(ApplicationTest, SignatureIsChecked)
{
	const struct {
		const char*	signature;
		status_t	status;
	} cases[] = {
		{"application/x-vnd.halde.Tolm", B_OK},
		{"Application/x-vnd.Mixed-Case", B_OK},
		{"text/plain", B_BAD_VALUE},
		{"application/", B_BAD_VALUE},
		{"", B_BAD_VALUE},
		{NULL, B_BAD_VALUE},
	};
	for (const auto& test : cases) {
		// A value no case expects, so a constructor that leaves status unset fails the test.
		status_t status = B_NO_INIT;
		BApplication* application = new BApplication(test.signature, &status);
		EXPECT_EQ(status, test.status)
			<< (test.signature != NULL ? test.signature : "(null)");
		EXPECT_EQ(application->InitCheck(), test.status);
		// Only an application that was set up successfully becomes be_app.
		EXPECT_EQ(be_app == application, test.status == B_OK);
		delete application;
		EXPECT_EQ(be_app, nullptr);
	}

	// 312 characters in an otherwise well-formed signature, so the length is what gets it
	// rejected.
	std::string longSignature = "application/" + std::string(300, 'x');
	status_t status;
	BApplication* tooLong = new BApplication(longSignature.c_str(), &status);
	EXPECT_EQ(status, B_BAD_VALUE);
	delete tooLong;
}


TEST_F(ApplicationTest, OnlyOneApplicationObject)
{
	BApplication first(kSignature);
	status_t status;
	BApplication* second = new BApplication(kSignature, &status);
	EXPECT_EQ(status, B_NOT_ALLOWED);
	EXPECT_EQ(be_app, &first);
	// Deleting the refused object must not clear the be_app that belongs to the first.
	delete second;
	EXPECT_EQ(be_app, &first);
}


TEST_F(ApplicationTest, RunCallsReadyToRunOnceInItsThread)
{
	HookApplication* application = new HookApplication([](HookApplication* app) {
		// A second B_READY_TO_RUN does not call the hook again.
		app->PostMessage(B_READY_TO_RUN);
		BMessage number('NUMB');
		number.AddInt32("value", 7);
		app->PostMessage(&number);
		// Posted last: messages are handled in order, so the number is delivered before the loop
		// ends.
		app->PostMessage(B_QUIT_REQUESTED);
	});
	EXPECT_TRUE(application->IsLaunching());
	// Unlike a plain looper, an application runs its loop in the calling thread and returns when
	// it has quit.
	thread_id thread = application->Run();

	EXPECT_EQ(thread, this_thread());
	EXPECT_EQ(application->readyToRunCalls, 1);
	EXPECT_EQ(application->readyThread, this_thread());
	EXPECT_EQ(application->messageThread, this_thread());
	EXPECT_EQ(application->numbers, std::vector<int32>{7});
	EXPECT_FALSE(application->IsLaunching());
	delete application;
}


TEST_F(ApplicationTest, MessagesFromOtherThreadsArriveInOrder)
{
	HookApplication* application = new HookApplication([](HookApplication*) {
		std::thread([] {
			for (int32 i = 0; i < 200; i++) {
				BMessage number('NUMB');
				number.AddInt32("value", i);
				be_app->PostMessage(&number);
			}
			// Sent by the same thread after the 200 numbers, so it queues behind them all.
			be_app->PostMessage(B_QUIT_REQUESTED);
		}).detach();
	});
	application->Run();

	ASSERT_EQ(application->numbers.size(), 200u);
	for (int32 i = 0; i < 200; i++)
		EXPECT_EQ(application->numbers[i], i);
	delete application;
}


TEST_F(ApplicationTest, RefusedQuitKeepsRunning)
{
	HookApplication* application = new HookApplication([](HookApplication* app) {
		app->refusals = 1;
		app->PostMessage(B_QUIT_REQUESTED);
		app->PostMessage(B_QUIT_REQUESTED);
	});
	application->Run();
	// A count of 1 would mean that the refused request had ended the loop.
	EXPECT_EQ(application->quitRequests, 2);
	delete application;
}


TEST_F(ApplicationTest, GetAppInfoNamesTheExecutable)
{
	BApplication application(kSignature);
	app_info info;
	ASSERT_EQ(application.GetAppInfo(&info), B_OK);
	EXPECT_STREQ(info.signature, kSignature);
	EXPECT_EQ(info.team, getpid());

	char executable[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", executable,
		sizeof(executable) - 1);
	ASSERT_GT(length, 0);
	// readlink() does not terminate the text; the size passed above leaves room for this byte.
	executable[length] = '\0';
	BPath path(&info.ref);
	ASSERT_EQ(path.InitCheck(), B_OK);
	EXPECT_STREQ(path.Path(), executable);
	EXPECT_STREQ(info.ref.name, strrchr(executable, '/') + 1);
	// Without an 'APPF' resource, the platform's default.
	EXPECT_EQ(info.flags, (uint32)B_MULTIPLE_LAUNCH);

	EXPECT_EQ(application.GetAppInfo(NULL), B_BAD_VALUE);
}


TEST_F(ApplicationTest, NoResourcesInAnExecutableWithoutThem)
{
	EXPECT_EQ(BApplication::AppResources(), nullptr);
}


TEST(Looper, RunsItsOwnThreadAndQuitsFromAnother)
{
	std::atomic<bool> deleted(false);
	CountingLooper* looper = new CountingLooper(&deleted);
	thread_id thread = looper->Run();
	EXPECT_NE(thread, this_thread());
	EXPECT_EQ(looper->Thread(), thread);

	for (int i = 0; i < 10; i++)
		looper->PostMessage('PING');
	ASSERT_TRUE(wait_for([&] { return looper->pings == 10; }));
	EXPECT_EQ(looper->lastThread, thread);

	// Quit() must be called with the looper locked. It deletes the looper, so only the local flag
	// is used after it.
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	EXPECT_TRUE(wait_for([&] { return deleted.load(); }));
}


TEST(Looper, LockIsRecursiveAndOwned)
{
	std::atomic<bool> deleted(false);
	CountingLooper* looper = new CountingLooper(&deleted);
	EXPECT_FALSE(looper->IsLocked());
	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(looper->CountLocks(), 2);
	EXPECT_EQ(looper->LockingThread(), this_thread());

	// Starts as true so that the thread has to change it. join() orders the write before the read,
	// so a plain bool is enough.
	bool lockedElsewhere = true;
	std::thread([&] { lockedElsewhere = looper->IsLocked(); }).join();
	EXPECT_FALSE(lockedElsewhere);

	// Two Lock() calls need two Unlock() calls: the count goes from 2 to 1 and the looper stays
	// locked.
	looper->Unlock();
	EXPECT_TRUE(looper->IsLocked());
	looper->Unlock();
	EXPECT_FALSE(looper->IsLocked());

	// Never run: Quit deletes it at once.
	looper->Lock();
	looper->Quit();
	EXPECT_TRUE(deleted);
}


TEST(Looper, PostingToAForeignHandlerFails)
{
	std::atomic<bool> deleted(false);
	CountingLooper* looper = new CountingLooper(&deleted);
	BHandler stranger("stranger");
	// stranger was never added to this looper, so it cannot be a target here.
	EXPECT_EQ(looper->PostMessage('PING', &stranger), B_MISMATCHED_VALUES);
	// The cast selects the BMessage* overload over the one taking a message code.
	EXPECT_EQ(looper->PostMessage((BMessage*)NULL), B_BAD_VALUE);
	looper->Lock();
	looper->Quit();
}
