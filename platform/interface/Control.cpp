/*
 * Holds the state common to controls and sends their message. A changed value or enabled state
 * asks for a redraw, while setting the same one again does nothing. Invoke() uses the message
 * passed in, or else the control's own.
 */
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
	// The monotonic clock does not follow changes to the date, so these times serve for measuring
	// intervals, not for telling the time of day.
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (int64)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}


BControl::BControl(const char* name, const char* label, BMessage* message,
	uint32 flags)
	:
	BView(name, flags),
	BInvoker(message, NULL),
	fLabel(label != NULL ? strdup(label) : NULL),
	fValue(B_CONTROL_OFF),
	fEnabled(true),
	fTracking(false)
{
}


BControl::~BControl()
{
	free(fLabel);
}


void
BControl::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (!IsTargetLocal())
		SetTarget(Window());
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
	// The label can decide the minimum size, as in BButton, so the layout is invalidated too.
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
	BMessage* source = message != NULL ? message : Message();
	if (source == NULL)
		return B_BAD_VALUE;

	// The time goes on a copy; added to the control's own message, "when" would gain another value
	// with each call.
	BMessage copy(*source);
	copy.AddInt64("when", now_microseconds());
	return BInvoker::Invoke(&copy);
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
