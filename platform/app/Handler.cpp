/*
 * Keeps a handler's name, its looper and its successor, and hands messages along that chain; the
 * looper pointer is set by BLooper through _SetLooper.
 */
#include <Handler.h>

#include <stdlib.h>
#include <string.h>

#include <Looper.h>
#include <Message.h>


BHandler::BHandler(const char* name)
	:
	fName(name != NULL ? strdup(name) : NULL),
	fLooper(NULL),
	fNextHandler(NULL)
{
}


BHandler::~BHandler()
{
	// Leaving the looper first keeps its list free of a pointer to a dead handler. A looper has
	// already cleared its own fLooper in ~BLooper.
	if (fLooper != NULL && fLooper != this)
		fLooper->RemoveHandler(this);
	free(fName);
}


void
BHandler::MessageReceived(BMessage* message)
{
	// Pass along the chain; the end of the chain drops what nobody wanted.
	if (fNextHandler != NULL && fNextHandler != this)
		fNextHandler->MessageReceived(message);
}


BLooper*
BHandler::Looper() const
{
	return fLooper;
}


const char*
BHandler::Name() const
{
	return fName;
}


void
BHandler::SetName(const char* name)
{
	free(fName);
	fName = name != NULL ? strdup(name) : NULL;
}


BHandler*
BHandler::NextHandler() const
{
	return fNextHandler;
}


void
BHandler::SetNextHandler(BHandler* handler)
{
	fNextHandler = handler;
}


void
BHandler::_SetLooper(BLooper* looper)
{
	fLooper = looper;
}
