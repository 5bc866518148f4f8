/*
 * Draws a push button and turns a mouse click or a Space or Enter press into one Invoke(). The
 * pressed look is simply the control's value: a press sets it to B_CONTROL_ON, and the release
 * sets it back before the message goes out. A mouse press is remembered by the tracking flag in
 * BControl, a key press by fPressingKey. Losing the focus or the active window drops a key press
 * without a message.
 */
#include <Button.h>

#include <string.h>

#include <Window.h>


static rgb_color
mix_color(rgb_color a, rgb_color b, float amount)
{
	// The cast truncates, so adding 0.5 rounds to the nearest value: from 200 to 100 at 0.25 gives
	// 175.5, stored as 175. The amount must lie in 0 to 1 or a channel may leave the range of
	// uint8.
	return make_color(
		(uint8)(a.red + (b.red - a.red) * amount + 0.5f),
		(uint8)(a.green + (b.green - a.green) * amount + 0.5f),
		(uint8)(a.blue + (b.blue - a.blue) * amount + 0.5f));
}


BButton::BButton(const char* name, const char* label, BMessage* message,
	uint32 flags)
	:
	BControl(name, label, message, flags),
	fPressingKey(0)
{
}


BButton::BButton(BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags)
	:
	BControl(name, label, message, flags),
	fPressingKey(0)
{
	MoveTo(frame.LeftTop());
	ResizeTo(frame.Width(), frame.Height());
	(void)resizingMode;
}


BButton::BButton(const char* label, BMessage* message)
	:
	BControl(NULL, label, message,
		B_WILL_DRAW | B_NAVIGABLE | B_FULL_UPDATE_ON_RESIZE),
	fPressingKey(0)
{
}


BButton::~BButton()
{
}


void
BButton::Draw(BRect)
{
	BRect bounds = Bounds();
	if (!bounds.IsValid())
		return;

	PushState();
	SetDrawingMode(B_OP_COPY);

	rgb_color base = ui_color(B_PANEL_BACKGROUND_COLOR);
	bool pressed = IsPressed();
	bool enabled = IsEnabled();

	// A darker outline, then a bevel, then the face with a soft vertical
	// gradient; pressed, the face darkens and the bevel turns inward.
	rgb_color border = tint_color(base, enabled ? 1.45f : 1.2f);
	// Tints above 1 darken and those below 1 lighten. Pressed, light gets 1.25 and shadow 1.05, so
	// the top left edges become the darker ones.
	rgb_color light = tint_color(base, pressed ? 1.25f : B_LIGHTEN_2_TINT);
	rgb_color shadow = tint_color(base, pressed ? 1.05f : 1.22f);
	rgb_color faceTop = tint_color(base, pressed ? 1.22f : 0.6f);
	rgb_color faceBottom = tint_color(base, pressed ? 1.12f : 1.04f);

	SetHighColor(border);
	StrokeRect(bounds);

	BRect face = bounds.InsetByCopy(1, 1);
	if (face.IsValid()) {
		float height = face.Height();
		for (float y = face.top; y <= face.bottom; y++) {
			// Runs from 0 in the top row to 1 in the bottom row; a face one pixel high has height
			// 0 and must not be divided by.
			float amount = height > 0 ? (y - face.top) / height : 0;
			SetHighColor(mix_color(faceTop, faceBottom, amount));
			StrokeLine(BPoint(face.left, y), BPoint(face.right, y));
		}
		SetHighColor(light);
		StrokeLine(face.LeftBottom(), face.LeftTop());
		StrokeLine(face.LeftTop(), face.RightTop());
		// Drawn after the light edges, so the two corners they share end up in the shadow colour.
		SetHighColor(shadow);
		StrokeLine(face.RightTop(), face.RightBottom());
		StrokeLine(face.RightBottom(), face.LeftBottom());
	}

	if (IsFocus() && Window() != NULL && Window()->IsActive()) {
		// Three pixels in, past the border, the bevel and one row of face.
		BRect mark = bounds.InsetByCopy(3, 3);
		if (mark.IsValid()) {
			SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
			StrokeRect(mark);
		}
	}

	PopState();
}


void
BButton::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	SetValue(B_CONTROL_ON);
}


void
BButton::MouseUp(BPoint where)
{
	// A release counts only if the press began here, which a disabled button does not allow.
	if (!IsTracking())
		return;
	SetTracking(false);
	bool inside = Bounds().Contains(where);
	SetValue(B_CONTROL_OFF);
	if (inside)
		Invoke();
}


void
BButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!IsTracking())
		return;
	SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
}


void
BButton::KeyDown(const char* bytes, int32 numBytes)
{
	// The key is remembered so that KeyUp() accepts only the release of the same one.
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		// Repeats of the held key change nothing.
		if (fPressingKey != 0 || IsTracking() || !IsEnabled())
			return;
		fPressingKey = bytes[0];
		SetValue(B_CONTROL_ON);
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}


void
BButton::KeyUp(const char* bytes, int32 numBytes)
{
	if (fPressingKey == 0 || numBytes != 1 || bytes[0] != fPressingKey) {
		BControl::KeyUp(bytes, numBytes);
		return;
	}
	fPressingKey = 0;
	SetValue(B_CONTROL_OFF);
	Invoke();
}


void
BButton::WindowActivated(bool active)
{
	// The release would go to another window: no click.
	if (!active)
		_CancelKeyPress();
	BControl::WindowActivated(active);
}


void
BButton::MakeFocus(bool focus)
{
	if (!focus)
		_CancelKeyPress();
	BControl::MakeFocus(focus);
}


void
BButton::FrameResized(float newWidth, float newHeight)
{
	BControl::FrameResized(newWidth, newHeight);
	// The border and gradient depend on the whole size, so the newly exposed strip alone is not
	// enough.
	Invalidate();
}


void
BButton::SetValue(int32 value)
{
	// Reduces any nonzero value to B_CONTROL_ON, which IsPressed() compares against. The base
	// redraws only on a change, so moving the mouse within the button costs no repaint.
	BControl::SetValue(value != B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
}


bool
BButton::IsPressed() const
{
	return Value() == B_CONTROL_ON;
}


void
BButton::_CancelKeyPress()
{
	// Leaves a press held by the mouse alone.
	if (fPressingKey == 0)
		return;
	fPressingKey = 0;
	SetValue(B_CONTROL_OFF);
}


bool
BButton::_DrawsOpaque() const
{
	// Border and face cover the bounds, copied, in opaque colours.
	return true;
}


BSize
BButton::_NaturalMinSize()
{
	// Room for the label at an average glyph width, and a button's height.
	const char* label = Label();
	// Counts bytes, not letters. "Cancel" gives 42 + 20 = 62; "OK" gives 34 and is raised to 50.
	float labelWidth = label != NULL ? 7.0f * strlen(label) : 0;
	return BSize(max_c(labelWidth + 20, 50.0f), 24);
}


BSize
BButton::_NaturalPreferredSize()
{
	BSize min = _NaturalMinSize();
	return BSize(max_c(min.width, 75.0f), min.height);
}
