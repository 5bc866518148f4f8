#ifndef _CONTROL_H
#define _CONTROL_H

#include <Invoker.h>
#include <View.h>

class BLooper;
class BMessage;

enum {
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1
};

// A view with a label, a value and a message that Invoke sends to its
// target (the window, unless another is set before it is attached).
// Tracking is always asynchronous: the window routes the mouse to the
// control that took the press until the button is released.
class BControl : public BView, public BInvoker {
public:
								BControl(const char* name, const char* label,
									BMessage* message, uint32 flags);
	virtual						~BControl();

	// hooks
	virtual	void				AttachedToWindow();
	virtual	void				MakeFocus(bool focus = true);
	virtual	void				SetLabel(const char* label);
	virtual	void				SetValue(int32 value);
	virtual	void				SetEnabled(bool enabled);
	// Sends a copy of message, or of the control's own message, with the
	// field "when" added, to the target. With neither, nothing is sent and
	// the result is B_BAD_VALUE.
	virtual	status_t			Invoke(BMessage* message = NULL);

			const char*			Label() const;
			int32				Value() const;
			bool				IsEnabled() const;

protected:
			bool				IsTracking() const;
			void				SetTracking(bool state);

private:
								BControl(const BControl&);
			BControl&			operator=(const BControl&);

			char*				fLabel;
			int32				fValue;
			bool				fEnabled;
			bool				fTracking;
};

#endif // _CONTROL_H
