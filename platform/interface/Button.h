#ifndef _BUTTON_H
#define _BUTTON_H

#include <Control.h>

// A push button: a bevelled face with a soft vertical gradient, darker
// while pressed with the pointer inside, and a focus mark when it has the
// keyboard focus in an active window. A click sends its message (if any)
// when the mouse button is released inside it; with the focus, Space or
// Enter presses it and sends the message on release. The label is not
// drawn by this stand-in.
class BButton : public BControl {
public:
								BButton(const char* name, const char* label,
									BMessage* message,
									uint32 flags = B_WILL_DRAW | B_NAVIGABLE
										| B_FULL_UPDATE_ON_RESIZE);
								BButton(BRect frame, const char* name,
									const char* label, BMessage* message,
									uint32 resizingMode = B_FOLLOW_LEFT_TOP,
									uint32 flags = B_WILL_DRAW | B_NAVIGABLE
										| B_FULL_UPDATE_ON_RESIZE);
								BButton(const char* label,
									BMessage* message = NULL);
	virtual						~BButton();

	// hooks
	virtual	void				Draw(BRect updateRect);
	virtual	void				MouseDown(BPoint where);
	virtual	void				MouseUp(BPoint where);
	virtual	void				MouseMoved(BPoint where, uint32 transit,
									const BMessage* dragMessage);
	virtual	void				KeyDown(const char* bytes, int32 numBytes);
	virtual	void				KeyUp(const char* bytes, int32 numBytes);
	virtual	void				WindowActivated(bool active);
	virtual	void				MakeFocus(bool focus = true);
	virtual	void				FrameResized(float newWidth, float newHeight);
	virtual	void				SetValue(int32 value);

			bool				IsPressed() const;

protected:
	virtual	BSize				_NaturalMinSize();
	virtual	BSize				_NaturalPreferredSize();
	virtual	bool				_DrawsOpaque() const;

private:
								BButton(const BButton&);
			BButton&			operator=(const BButton&);

			void				_CancelKeyPress();

			// the key (Space or Enter) that holds it pressed, or 0
			char				fPressingKey;
};

#endif // _BUTTON_H
