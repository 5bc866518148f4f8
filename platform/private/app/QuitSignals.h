#ifndef _QUIT_SIGNALS_H
#define _QUIT_SIGNALS_H

// SIGTERM, SIGINT and SIGHUP are how Linux asks a program to quit (at
// logout, shutdown, Ctrl+C in its terminal): while a QuitSignals is
// started, each of them posts B_QUIT_REQUESTED to the looper, the request
// the platform sends applications at shutdown. Signals the process ignored
// when it started (nohup) stay ignored.

#include <signal.h>

#include <thread>

#include <SupportDefs.h>

class BLooper;

namespace BPrivate {

class QuitSignals {
public:
								QuitSignals();
								~QuitSignals();

	// One at a time in a process.
			status_t			Start(BLooper* target);
	// Puts the previous dispositions back; a signal that arrived before
	// has been posted.
			void				Stop();

private:
	static	void				_Handler(int signal);
			void				_Watch(BLooper* target);

			int					fPipe[2];
			bool				fInstalled[3];
			struct sigaction	fPrevious[3];
			std::thread			fWatcher;
};

}	// namespace BPrivate

#endif // _QUIT_SIGNALS_H
