#include "QuitSignals.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

#include <AppDefs.h>
#include <Looper.h>

namespace BPrivate {

static const int kSignals[3] = { SIGTERM, SIGINT, SIGHUP };

// The write end, for the handler; -1 while none is started. A lock-free
// atomic is safe to read in a handler.
static std::atomic<int> sWriteEnd(-1);


QuitSignals::QuitSignals()
{
	fPipe[0] = fPipe[1] = -1;
	for (int i = 0; i < 3; i++)
		fInstalled[i] = false;
}


QuitSignals::~QuitSignals()
{
	Stop();
}


status_t
QuitSignals::Start(BLooper* target)
{
	if (target == NULL)
		return B_BAD_VALUE;
	if (fPipe[0] >= 0 || sWriteEnd >= 0)
		return B_NOT_ALLOWED;
	if (pipe2(fPipe, O_CLOEXEC) != 0)
		return B_ERROR;
	// The handler must never block, not even on a full pipe.
	fcntl(fPipe[1], F_SETFL, fcntl(fPipe[1], F_GETFL) | O_NONBLOCK);
	sWriteEnd = fPipe[1];

	fWatcher = std::thread(&QuitSignals::_Watch, this, target);

	struct sigaction action;
	memset(&action, 0, sizeof(action));
	action.sa_handler = &QuitSignals::_Handler;
	sigemptyset(&action.sa_mask);
	action.sa_flags = SA_RESTART;
	for (int i = 0; i < 3; i++) {
		struct sigaction current;
		if (sigaction(kSignals[i], NULL, &current) != 0
			|| current.sa_handler == SIG_IGN)
			continue;
		fInstalled[i] = sigaction(kSignals[i], &action, &fPrevious[i]) == 0;
	}
	return B_OK;
}


void
QuitSignals::Stop()
{
	if (fPipe[0] < 0)
		return;

	for (int i = 0; i < 3; i++) {
		if (fInstalled[i])
			sigaction(kSignals[i], &fPrevious[i], NULL);
		fInstalled[i] = false;
	}
	sWriteEnd = -1;

	// Zero tells the watcher to end, after whatever came before it.
	char stop = 0;
	while (write(fPipe[1], &stop, 1) < 0 && errno == EINTR)
		;
	fWatcher.join();
	close(fPipe[0]);
	close(fPipe[1]);
	fPipe[0] = fPipe[1] = -1;
}


void
QuitSignals::_Handler(int signal)
{
	int savedErrno = errno;
	int fd = sWriteEnd.load(std::memory_order_relaxed);
	char byte = (char)signal;
	if (fd >= 0 && write(fd, &byte, 1) < 0) {
		// A full pipe holds requests enough.
	}
	errno = savedErrno;
}


void
QuitSignals::_Watch(BLooper* target)
{
	while (true) {
		char byte;
		ssize_t length = read(fPipe[0], &byte, 1);
		if (length < 0 && errno == EINTR)
			continue;
		if (length <= 0 || byte == 0)
			return;
		target->PostMessage(B_QUIT_REQUESTED);
	}
}

}	// namespace BPrivate
