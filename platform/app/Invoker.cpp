/*
 * Sends a message to a handler or looper on demand. SetTarget settles the pair of handler and
 * looper, and Invoke posts through that looper, passing the reply handler along. The invoker owns
 * its message but neither the target nor the reply handler.
 */
#include <Invoker.h>

#include <Looper.h>
#include <Message.h>


BInvoker::BInvoker()
	:
	fMessage(NULL),
	fHandler(NULL),
	fLooper(NULL),
	fReplyTo(NULL)
{
}


BInvoker::BInvoker(BMessage* message, const BHandler* handler,
	const BLooper* looper)
	:
	fMessage(message),
	fHandler(NULL),
	fLooper(NULL),
	fReplyTo(NULL)
{
	SetTarget(handler, looper);
}


BInvoker::~BInvoker()
{
	delete fMessage;
}


status_t
BInvoker::SetMessage(BMessage* message)
{
	// Deleting first would leave fMessage pointing at freed memory when the same message is set
	// again.
	if (message == fMessage)
		return B_OK;
	delete fMessage;
	fMessage = message;
	return B_OK;
}


BMessage*
BInvoker::Message() const
{
	return fMessage;
}


uint32
BInvoker::Command() const
{
	return fMessage != NULL ? fMessage->what : 0;
}


status_t
BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	// Cleared before the checks, so a refused target leaves none at all and Invoke returns
	// B_BAD_VALUE.
	fHandler = NULL;
	fLooper = NULL;
	if (handler == NULL && looper == NULL)
		return B_OK;

	BLooper* handlerLooper = handler != NULL ? handler->Looper() : NULL;
	if (handler != NULL && handlerLooper == NULL)
		return B_BAD_VALUE;
	if (handler != NULL && looper != NULL && handlerLooper != looper)
		return B_MISMATCHED_VALUES;

	// The target is only ever handed messages, never changed through here.
	fHandler = const_cast<BHandler*>(handler);
	fLooper = handler != NULL ? handlerLooper : const_cast<BLooper*>(looper);
	return B_OK;
}


bool
BInvoker::IsTargetLocal() const
{
	return fLooper != NULL;
}


BHandler*
BInvoker::Target(BLooper** _looper) const
{
	if (_looper != NULL)
		*_looper = fLooper;
	return fHandler;
}


status_t
BInvoker::SetHandlerForReply(BHandler* handler)
{
	fReplyTo = handler;
	return B_OK;
}


BHandler*
BInvoker::HandlerForReply() const
{
	return fReplyTo;
}


status_t
BInvoker::Invoke(BMessage* message)
{
	BMessage* source = message != NULL ? message : fMessage;
	if (source == NULL || fLooper == NULL)
		return B_BAD_VALUE;
	// With a looper as the only target, the looper itself is the handler.
	return fLooper->PostMessage(source, fHandler != NULL ? fHandler : fLooper,
		fReplyTo);
}
