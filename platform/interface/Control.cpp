#include <Control.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <Looper.h>
#include <Message.h>
#include <Window.h>


static int64
now_microseconds()
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (int64)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}


BControl::BControl(const char* name, const char* label, BMessage* message,
	uint32 flags)
	:
	BView(name, flags),
	fLabel(label != NULL ? strdup(label) : NULL),
	fMessage(message),
	fTarget(NULL),
	fValue(B_CONTROL_OFF),
	fEnabled(true),
	fTracking(false)
{
}


BControl::~BControl()
{
	delete fMessage;
	free(fLabel);
}


void
BControl::AttachedToWindow()
{
	BView::AttachedToWindow();
}


void
BControl::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	Invalidate();
}


void
BControl::SetLabel(const char* label)
{
	free(fLabel);
	fLabel = label != NULL ? strdup(label) : NULL;
	InvalidateLayout();
	Invalidate();
}


void
BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}


void
BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	Invalidate();
}


status_t
BControl::Invoke(BMessage* message)
{
	BMessage* source = message != NULL ? message : fMessage;
	if (source == NULL)
		return B_BAD_VALUE;

	BHandler* target = fTarget != NULL ? fTarget : Window();
	BLooper* looper = target != NULL ? target->Looper() : NULL;
	if (looper == NULL)
		return B_BAD_VALUE;

	BMessage copy(*source);
	copy.AddInt64("when", now_microseconds());
	return looper->PostMessage(&copy, target);
}


const char*
BControl::Label() const
{
	return fLabel;
}


int32
BControl::Value() const
{
	return fValue;
}


bool
BControl::IsEnabled() const
{
	return fEnabled;
}


BMessage*
BControl::Message() const
{
	return fMessage;
}


uint32
BControl::Command() const
{
	return fMessage != NULL ? fMessage->what : 0;
}


void
BControl::SetMessage(BMessage* message)
{
	if (message == fMessage)
		return;
	delete fMessage;
	fMessage = message;
}


status_t
BControl::SetTarget(BHandler* target)
{
	fTarget = target;
	return B_OK;
}


BHandler*
BControl::Target() const
{
	return fTarget != NULL ? fTarget : Window();
}


bool
BControl::IsTracking() const
{
	return fTracking;
}


void
BControl::SetTracking(bool state)
{
	fTracking = state;
}
