#ifndef _INVOKER_H
#define _INVOKER_H

#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

// Something that sends a message of its own to a target when invoked.
// The target is a handler and its looper; the stand-in has no messengers,
// so it keeps the two as pointers and reaches them when Invoke runs.
class BInvoker {
public:
								BInvoker();
								BInvoker(BMessage* message,
									const BHandler* handler,
									const BLooper* looper = NULL);
	virtual						~BInvoker();

	// Takes ownership of message and deletes the one held before.
	virtual	status_t			SetMessage(BMessage* message);
			BMessage*			Message() const;
			uint32				Command() const;

	// A handler alone is reached through its looper, which it must have;
	// a looper alone through itself. Given both, the handler must belong
	// to the looper. NULL for both clears the target.
	virtual	status_t			SetTarget(const BHandler* handler,
									const BLooper* looper = NULL);
			bool				IsTargetLocal() const;
			// NULL when the target is a looper alone.
			BHandler*			Target(BLooper** _looper = NULL) const;

	virtual	status_t			SetHandlerForReply(BHandler* handler);
			BHandler*			HandlerForReply() const;

	// Posts a copy of message, or of the invoker's own message, to the
	// target. B_BAD_VALUE without a message or a target.
	virtual	status_t			Invoke(BMessage* message = NULL);

private:
								BInvoker(const BInvoker&);
			BInvoker&			operator=(const BInvoker&);

			BMessage*			fMessage;
			BHandler*			fHandler;
			BLooper*			fLooper;
			BHandler*			fReplyTo;
};

#endif // _INVOKER_H
