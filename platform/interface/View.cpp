/*
 * Implements the view tree: parent and child links, attachment to a window, frames and
 * coordinates, drawing state, layout sizes and drawing into a pixel buffer. Children form a doubly
 * linked list that is drawn from first to last and hit-tested from last to first, so later ones
 * lie on top. Rendering runs down the tree from _Render, which sets a target, an origin and a clip
 * around each view's Draw; the drawing methods work from these and put down no pixels without a
 * target. Changes to the tree, a frame or the view colour ask the window for an update instead of
 * drawing at once.
 */
#include <View.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include <Bitmap.h>
#include <Layout.h>
#include <Message.h>
#include <Window.h>

#include "interface/ViewPrivate.h"

using BPrivate::render_target;
using BPrivate::view_state;


// Rounds to the nearest pixel, halves going up on both sides of zero: 2.5 gives 3 and -0.5 gives
// 0. A bare cast would cut towards zero and shift negative positions.
static inline int32
pixel_of(float coordinate)
{
	return (int32)floorf(coordinate + 0.5f);
}


// Width and height are replaced independently, so an explicit size can fix one and leave the other
// natural.
static BSize
compose_size(BSize natural, BSize explicitSize)
{
	if (explicitSize.IsWidthSet())
		natural.width = explicitSize.width;
	if (explicitSize.IsHeightSet())
		natural.height = explicitSize.height;
	return natural;
}


BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	:
	BHandler(name)
{
	_InitData(frame, name, resizingMode, flags);
}


BView::BView(const char* name, uint32 flags, BLayout* layout)
	:
	BHandler(name)
{
	// With this empty frame _Render skips the view, until a layout or a caller gives it a real
	// one.
	_InitData(BRect(0, 0, -1, -1), name, B_FOLLOW_NONE, flags);
	if (layout != NULL)
		SetLayout(layout);
}


BView::~BView()
{
	// RemoveChild also drops the parent's layout item and detaches from the window; a view with a
	// window but no parent has to detach itself. The subclass is already destroyed here, so the
	// DetachedFromWindow that runs is this class's empty one.
	if (fParent != NULL)
		fParent->RemoveChild(this);
	else if (fWindow != NULL)
		_Detach();

	// Unlinked before it is deleted, so the child's destructor finds no parent to call back.
	while (fFirstChild != NULL) {
		BView* child = fFirstChild;
		RemoveChild(child);
		delete child;
	}

	// The pointer and the layout's owner are cleared first; otherwise each item dropped by the
	// layout's destructor would send an invalidation to this half-destroyed view.
	if (fLayout != NULL) {
		BLayout* layout = fLayout;
		fLayout = NULL;
		layout->_SetOwner(NULL);
		delete layout;
	}

	// Frees the base state together with those left by PushState calls that had no matching
	// PopState.
	while (fState != NULL) {
		view_state* previous = fState->previous;
		delete fState;
		fState = previous;
	}
}


// #pragma mark - hooks


void
BView::AttachedToWindow()
{
}


void
BView::DetachedFromWindow()
{
}


void
BView::Draw(BRect)
{
}


void
BView::MouseDown(BPoint)
{
}


void
BView::MouseUp(BPoint)
{
}


void
BView::MouseMoved(BPoint, uint32, const BMessage*)
{
}


// Default handling of Tab: asks the window to navigate, with true for plain Tab and false when
// Shift is held. Command, Control or Option turn it off. A subclass that overrides this and still
// wants Tab navigation has to call it.
void
BView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1 || bytes[0] != B_TAB || fWindow == NULL)
		return;
	BMessage* message = fWindow->CurrentMessage();
	int32 modifiers = 0;
	if (message != NULL)
		message->FindInt32("modifiers", &modifiers);
	if ((modifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) != 0)
		return;
	fWindow->_Navigate((modifiers & B_SHIFT_KEY) == 0);
}


void
BView::KeyUp(const char*, int32)
{
}


void
BView::FrameMoved(BPoint)
{
}


void
BView::FrameResized(float, float)
{
}


void
BView::WindowActivated(bool)
{
}


void
BView::MakeFocus(bool focus)
{
	if (focus == fIsFocus)
		return;
	// In a window the request goes to the window and the flag is not touched here; a view without
	// one just records it.
	if (fWindow != NULL)
		fWindow->_SetFocus(focus ? this : NULL);
	else
		fIsFocus = focus;
}


void
BView::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}


// #pragma mark - hierarchy


BWindow*
BView::Window() const
{
	return fWindow;
}


BView*
BView::Parent() const
{
	return fParent;
}


// Refuses a child that already has a parent, the view itself, and a before that is not a child of
// this view. The links are made first, then the layout item, then the attachment, so
// AttachedToWindow finds the child in its final place.
void
BView::AddChild(BView* child, BView* before)
{
	if (child == NULL || child->fParent != NULL || child == this
		|| (before != NULL && before->fParent != this))
		return;

	child->fParent = this;
	if (before != NULL) {
		child->fNextSibling = before;
		child->fPreviousSibling = before->fPreviousSibling;
		if (before->fPreviousSibling != NULL)
			before->fPreviousSibling->fNextSibling = child;
		else
			fFirstChild = child;
		before->fPreviousSibling = child;
	} else {
		// Without a before the child goes last, which puts it on top when drawn. The end is found
		// by walking the list.
		BView* last = fFirstChild;
		while (last != NULL && last->fNextSibling != NULL)
			last = last->fNextSibling;
		child->fPreviousSibling = last;
		child->fNextSibling = NULL;
		if (last != NULL)
			last->fNextSibling = child;
		else
			fFirstChild = child;
	}

	// When the call comes from the layout's AddView the item exists already, and the check
	// prevents a second one. When it does not, fParent is set by now, so the layout does not call
	// AddChild back.
	if (fLayout != NULL && fLayout->IndexOfView(child) < 0)
		fLayout->AddView(child);
	if (fWindow != NULL)
		child->_Attach(fWindow);
	InvalidateLayout();
	Invalidate();
}


// Takes the child out without deleting it; the caller is responsible for it afterwards.
bool
BView::RemoveChild(BView* child)
{
	if (child == NULL || child->fParent != this)
		return false;

	if (fLayout != NULL)
		fLayout->RemoveView(child);
	// Detached while still linked, so that DetachedFromWindow can still reach the parent and the
	// window.
	if (child->fWindow != NULL)
		child->_Detach();

	if (child->fPreviousSibling != NULL)
		child->fPreviousSibling->fNextSibling = child->fNextSibling;
	else
		fFirstChild = child->fNextSibling;
	if (child->fNextSibling != NULL)
		child->fNextSibling->fPreviousSibling = child->fPreviousSibling;
	child->fParent = NULL;
	child->fNextSibling = NULL;
	child->fPreviousSibling = NULL;

	InvalidateLayout();
	Invalidate();
	return true;
}


bool
BView::RemoveSelf()
{
	return fParent != NULL && fParent->RemoveChild(this);
}


int32
BView::CountChildren() const
{
	int32 count = 0;
	for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling)
		count++;
	return count;
}


BView*
BView::ChildAt(int32 index) const
{
	BView* child = fFirstChild;
	while (child != NULL && index-- > 0)
		child = child->fNextSibling;
	return index < 0 ? child : NULL;
}


// Searches depth first, starting with this view, so a match deep inside an earlier child wins over
// a later child. An unnamed view does not match, but its children are searched.
BView*
BView::FindView(const char* name) const
{
	if (name == NULL)
		return NULL;
	if (Name() != NULL && strcmp(Name(), name) == 0)
		return const_cast<BView*>(this);
	for (BView* child = fFirstChild; child != NULL;
			child = child->fNextSibling) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return NULL;
}


// #pragma mark - geometry


BRect
BView::Frame() const
{
	return fFrame;
}


// The frame with its position taken off: 10 to 29 in the parent becomes 0 to 19 here.
BRect
BView::Bounds() const
{
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}


void
BView::MoveTo(BPoint where)
{
	MoveTo(where.x, where.y);
}


void
BView::MoveTo(float x, float y)
{
	_SetFrame(fFrame.OffsetToCopy(x, y), true);
}


void
BView::ResizeTo(float width, float height)
{
	_SetFrame(BRect(fFrame.left, fFrame.top, fFrame.left + width,
		fFrame.top + height), true);
	// _SetFrame moves children by their resizing mode but runs no layout, so that is done here.
	Relayout();
}


void
BView::ConvertToParent(BPoint* point) const
{
	*point = ConvertToParent(*point);
}


BPoint
BView::ConvertToParent(BPoint point) const
{
	return point + fFrame.LeftTop();
}


void
BView::ConvertFromParent(BPoint* point) const
{
	*point = ConvertFromParent(*point);
}


BPoint
BView::ConvertFromParent(BPoint point) const
{
	return point - fFrame.LeftTop();
}


BPoint
BView::ConvertToWindow(BPoint point) const
{
	// Adds up the frame positions, the topmost view's included: 3 in a view at 10 inside a view at
	// 20 gives 33.
	for (const BView* view = this; view != NULL; view = view->fParent)
		point = view->ConvertToParent(point);
	return point;
}


BPoint
BView::ConvertFromWindow(BPoint point) const
{
	// The conversion is a pure shift, so subtracting the window position of the view's origin
	// undoes it.
	return point - ConvertToWindow(B_ORIGIN);
}


uint32
BView::Flags() const
{
	return fFlags;
}


void
BView::SetFlags(uint32 flags)
{
	fFlags = flags;
}


uint32
BView::ResizingMode() const
{
	return fResizingMode;
}


bool
BView::IsFocus() const
{
	return fIsFocus;
}


bool
BView::IsHidden() const
{
	return false;
}


// #pragma mark - drawing state


void
BView::SetViewColor(rgb_color color)
{
	// B_TRANSPARENT_32_BIT turns off the background fill in _Render.
	fViewColor = color;
	Invalidate();
}


void
BView::SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetViewColor(make_color(r, g, b, a));
}


rgb_color
BView::ViewColor() const
{
	return fViewColor;
}


void
BView::SetHighColor(rgb_color color)
{
	// Drawing state acts on later drawing calls, not on what is already there, so no update is
	// requested.
	fState->highColor = color;
}


void
BView::SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetHighColor(make_color(r, g, b, a));
}


rgb_color
BView::HighColor() const
{
	return fState->highColor;
}


void
BView::SetLowColor(rgb_color color)
{
	fState->lowColor = color;
}


rgb_color
BView::LowColor() const
{
	return fState->lowColor;
}


void
BView::SetDrawingMode(drawing_mode mode)
{
	fState->drawingMode = mode;
}


drawing_mode
BView::DrawingMode() const
{
	return fState->drawingMode;
}


void
BView::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
{
	fState->sourceAlpha = srcAlpha;
	fState->alphaFunction = alphaFunc;
}


void
BView::GetBlendingMode(source_alpha* srcAlpha,
	alpha_function* alphaFunc) const
{
	if (srcAlpha != NULL)
		*srcAlpha = fState->sourceAlpha;
	if (alphaFunc != NULL)
		*alphaFunc = fState->alphaFunction;
}


void
BView::SetPenSize(float size)
{
	fState->penSize = size;
}


float
BView::PenSize() const
{
	return fState->penSize;
}


void
BView::MovePenTo(BPoint point)
{
	fState->penLocation = point;
}


BPoint
BView::PenLocation() const
{
	return fState->penLocation;
}


void
BView::PushState()
{
	// The whole state is copied, so drawing goes on with the same colours, mode and pen. The copy
	// also takes over the old previous pointer, which must then be pointed at the state it was
	// copied from.
	view_state* state = new view_state(*fState);
	state->previous = fState;
	fState = state;
}


void
BView::PopState()
{
	// The base state stays, so a surplus PopState does nothing and the drawing methods still find
	// a state.
	if (fState->previous == NULL)
		return;
	view_state* previous = fState->previous;
	delete fState;
	fState = previous;
}


// #pragma mark - drawing


void
BView::FillRect(BRect rect, ::pattern pattern)
{
	// The target is set just around Draw in _Render; at other times this has no effect.
	if (fTarget == NULL || !rect.IsValid())
		return;
	// Edges are rounded after the origin is added, and the right and bottom pixels are filled too:
	// 0 to 9 covers ten pixels a side.
	_FillPattern(pixel_of(rect.left + fTargetOrigin.x),
		pixel_of(rect.top + fTargetOrigin.y),
		pixel_of(rect.right + fTargetOrigin.x),
		pixel_of(rect.bottom + fTargetOrigin.y), pattern);
}


void
BView::StrokeRect(BRect rect, ::pattern pattern)
{
	if (fTarget == NULL || !rect.IsValid())
		return;
	int32 left = pixel_of(rect.left + fTargetOrigin.x);
	int32 top = pixel_of(rect.top + fTargetOrigin.y);
	int32 right = pixel_of(rect.right + fTargetOrigin.x);
	int32 bottom = pixel_of(rect.bottom + fTargetOrigin.y);
	_FillPattern(left, top, right, top, pattern);
	// The two rows take the corners and the columns below take the rows between them, so no pixel
	// is drawn twice; in B_OP_ALPHA a second pass would blend the corners twice. The checks cover
	// rectangles one pixel high or wide.
	if (bottom > top)
		_FillPattern(left, bottom, right, bottom, pattern);
	if (bottom - top > 1) {
		_FillPattern(left, top + 1, left, bottom - 1, pattern);
		if (right > left)
			_FillPattern(right, top + 1, right, bottom - 1, pattern);
	}
}


void
BView::StrokeLine(BPoint toPoint, ::pattern pattern)
{
	StrokeLine(fState->penLocation, toPoint, pattern);
}


void
BView::StrokeLine(BPoint start, BPoint end, ::pattern pattern)
{
	// The pen moves even without a target, so a chain of StrokeLine calls keeps its position.
	fState->penLocation = end;
	if (fTarget == NULL)
		return;

	int32 x0 = pixel_of(start.x + fTargetOrigin.x);
	int32 y0 = pixel_of(start.y + fTargetOrigin.y);
	int32 x1 = pixel_of(end.x + fTargetOrigin.x);
	int32 y1 = pixel_of(end.y + fTargetOrigin.y);
	// Level and upright lines, single points included, become one fill. The ends are put in order
	// because _FillPattern draws nothing for a reversed range.
	if (x0 == x1 || y0 == y1) {
		_FillPattern(min_c(x0, x1), min_c(y0, y1), max_c(x0, x1),
			max_c(y0, y1), pattern);
		return;
	}

	// Bresenham, both ends included.
	int32 dx = abs(x1 - x0);
	// Kept negative so that a single error term can serve steps along both axes.
	int32 dy = -abs(y1 - y0);
	int32 sx = x0 < x1 ? 1 : -1;
	int32 sy = y0 < y1 ? 1 : -1;
	int32 error = dx + dy;
	for (;;) {
		_FillPattern(x0, y0, x0, y0, pattern);
		if (x0 == x1 && y0 == y1)
			break;
		// From (0, 0) to (3, 1) dx is 3, dy is -1 and error starts at 2. Twice that is 4, so just
		// x steps; next it is 2, so both step; then 6, so x alone again. The pixels are (0, 0),
		// (1, 0), (2, 1) and (3, 1).
		int32 twice = 2 * error;
		if (twice >= dy) {
			error += dy;
			x0 += sx;
		}
		if (twice <= dx) {
			error += dx;
			y0 += sy;
		}
	}
}


void
BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, B_ORIGIN);
}


void
BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (fTarget == NULL || bitmap == NULL || !bitmap->IsValid())
		return;
	color_space space = bitmap->ColorSpace();
	if (space != B_RGBA32 && space != B_RGB32)
		return;

	BRect bounds = bitmap->Bounds();
	int32 width = bounds.IntegerWidth() + 1;
	int32 height = bounds.IntegerHeight() + 1;
	int32 sourceBytesPerRow = bitmap->BytesPerRow();
	const uint8* sourceBits = (const uint8*)bitmap->Bits();
	// The row and length checks keep the reads below inside the bitmap's bits. The product is
	// taken in 64 bits because it could overflow an int32.
	if (width <= 0 || height <= 0 || sourceBits == NULL
		|| sourceBytesPerRow < width * 4
		|| (int64)sourceBytesPerRow * height > bitmap->BitsLength())
		return;

	int32 left = pixel_of(where.x + fTargetOrigin.x);
	int32 top = pixel_of(where.y + fTargetOrigin.y);

	// The part of the bitmap inside the clip, in frame pixels.
	int32 x0 = max_c(left, (int32)fTargetClip.left);
	int32 y0 = max_c(top, (int32)fTargetClip.top);
	// Added in 64 bits, so a bitmap placed far to the right does not wrap around before the clip
	// limits it.
	int32 x1 = min_c((int64)left + width - 1, (int64)fTargetClip.right);
	int32 y1 = min_c((int64)top + height - 1, (int64)fTargetClip.bottom);
	if (x0 > x1 || y0 > y1)
		return;

	drawing_mode mode = fState->drawingMode;
	bool hasAlpha = space == B_RGBA32;
	bool pixelAlpha = fState->sourceAlpha == B_PIXEL_ALPHA;
	uint8 constantAlpha = fState->highColor.alpha;

	for (int32 y = y0; y <= y1; y++) {
		// Starts at the first visible pixel: a bitmap that begins 5 pixels left of the clip is
		// read from byte 20 of its row.
		const uint8* source = sourceBits
			+ (int64)(y - top) * sourceBytesPerRow + (int64)(x0 - left) * 4;
		uint8* destination = fTarget->bits
			+ (int64)y * fTarget->bytesPerRow + (int64)x0 * 4;
		if (mode == B_OP_ALPHA && pixelAlpha && hasAlpha) {
			// The icon's case, kept tight: most of an icon is clear or
			// solid, four pixels at a time.
			for (int32 x = x0; x <= x1; x++, source += 4, destination += 4) {
				// Four alpha bytes are tested together: an OR of 0 means all are clear, an AND of
				// 255 that all are solid. A mixed group falls to the single-pixel code below,
				// which handles one pixel before the next group is tried.
				while (x + 3 <= x1) {
					if ((source[3] | source[7] | source[11] | source[15])
							== 0) {
					} else if ((source[3] & source[7] & source[11]
							& source[15]) == 255) {
						// The four alphas are 255, so copying the bytes whole also leaves the
						// target opaque.
						memcpy(destination, source, 16);
					} else
						break;
					x += 4;
					source += 16;
					destination += 16;
				}
				// The groups may have ended exactly at the end of the row, with no pixel left at
				// x.
				if (x > x1)
					break;
				uint8 a = source[3];
				if (a == 0)
					continue;
				if (a == 255) {
					destination[0] = source[0];
					destination[1] = source[1];
					destination[2] = source[2];
				} else {
					destination[0] = BPrivate::blend_channel(destination[0],
						source[0], a);
					destination[1] = BPrivate::blend_channel(destination[1],
						source[1], a);
					destination[2] = BPrivate::blend_channel(destination[2],
						source[2], a);
				}
				// The target stays opaque: a written pixel gets 255 here, whatever the source's
				// alpha was.
				destination[3] = 255;
			}
			continue;
		}
		for (int32 x = x0; x <= x1; x++, source += 4, destination += 4) {
			// The fourth byte of a B_RGB32 bitmap is not read as alpha; its pixels count as solid.
			uint8 alpha = hasAlpha ? source[3] : 255;
			if (mode == B_OP_ALPHA) {
				uint8 a = alpha;
				if (!pixelAlpha) {
					// The high colour's alpha scales the pixel's own, rounded to the nearest step:
					// 128 and 128 give (16384 + 127) / 255 = 64.
					a = hasAlpha ? (uint8)((constantAlpha * alpha + 127) / 255)
						: constantAlpha;
				}
				// Most pixels of an icon are clear or solid.
				if (a == 0)
					continue;
				if (a != 255) {
					destination[0] = BPrivate::blend_channel(destination[0],
						source[0], a);
					destination[1] = BPrivate::blend_channel(destination[1],
						source[1], a);
					destination[2] = BPrivate::blend_channel(destination[2],
						source[2], a);
					destination[3] = 255;
					continue;
				}
			} else if (mode == B_OP_OVER && alpha == 0)
				continue;
			// Reached by solid pixels in B_OP_ALPHA, by pixels that are not fully clear in
			// B_OP_OVER, and by all pixels in other modes, where clear ones overwrite the target
			// too.
			destination[0] = source[0];
			destination[1] = source[1];
			destination[2] = source[2];
			destination[3] = 255;
		}
	}
}


void
BView::Invalidate()
{
	if (fWindow != NULL)
		fWindow->_RequestUpdate();
}


void
BView::Invalidate(BRect)
{
	// The rectangle is not used; the request is the same as for the whole view.
	Invalidate();
}


// #pragma mark - layout


BSize
BView::MinSize()
{
	// An explicit minimum replaces the natural one even when it is smaller.
	return compose_size(_NaturalMinSize(), fExplicitMin);
}


BSize
BView::MaxSize()
{
	BSize max = compose_size(_NaturalMaxSize(), fExplicitMax);
	BSize min = MinSize();
	// The minimum wins over a smaller maximum: a maximum of 50 with a minimum of 80 gives 80.
	return BSize(max_c(max.width, min.width), max_c(max.height, min.height));
}


BSize
BView::PreferredSize()
{
	BSize preferred = compose_size(_NaturalPreferredSize(),
		fExplicitPreferred);
	BSize min = MinSize();
	BSize max = MaxSize();
	// Held between the limits: a preferred width of 200 with a minimum of 50 and a maximum of 120
	// gives 120. MaxSize is at least MinSize, so the two do not conflict.
	return BSize(max_c(min.width, min_c(preferred.width, max.width)),
		max_c(min.height, min_c(preferred.height, max.height)));
}


void
BView::SetExplicitMinSize(BSize size)
{
	// B_SIZE_UNSET in a dimension hands that one back to the natural size.
	fExplicitMin = size;
	InvalidateLayout();
}


void
BView::SetExplicitMaxSize(BSize size)
{
	fExplicitMax = size;
	InvalidateLayout();
}


void
BView::SetExplicitPreferredSize(BSize size)
{
	fExplicitPreferred = size;
	InvalidateLayout();
}


BSize
BView::ExplicitMinSize() const
{
	return fExplicitMin;
}


BSize
BView::ExplicitMaxSize() const
{
	return fExplicitMax;
}


BSize
BView::ExplicitPreferredSize() const
{
	return fExplicitPreferred;
}


void
BView::SetLayout(BLayout* layout)
{
	if (layout == fLayout)
		return;
	// The view owns its layout, so the old one is deleted together with its items, while the views
	// it placed stay children. It loses its owner first, so that its destructor sends nothing back
	// here.
	if (fLayout != NULL) {
		BLayout* old = fLayout;
		fLayout = NULL;
		old->_SetOwner(NULL);
		delete old;
	}
	// Stored before _SetOwner, which may call AddChild; that looks in fLayout to see that the view
	// is listed already.
	fLayout = layout;
	if (layout != NULL)
		layout->_SetOwner(this);
	InvalidateLayout();
}


BLayout*
BView::GetLayout() const
{
	return fLayout;
}


void
BView::InvalidateLayout(bool)
{
	if (fWindow != NULL)
		fWindow->InvalidateLayout();
}


void
BView::Relayout()
{
	// A layout reaches the children itself, since its view items call Relayout on their views.
	// Without one the call is just handed down, to find layouts deeper in the tree.
	if (fLayout != NULL)
		fLayout->Relayout(true);
	else {
		for (BView* child = fFirstChild; child != NULL;
				child = child->fNextSibling)
			child->Relayout();
	}
}


BSize
BView::_NaturalMinSize()
{
	if (fLayout != NULL)
		return fLayout->MinSize();
	return BSize(0, 0);
}


BSize
BView::_NaturalMaxSize()
{
	if (fLayout != NULL)
		return fLayout->MaxSize();
	return BSize(B_SIZE_UNLIMITED, B_SIZE_UNLIMITED);
}


// True promises that Draw covers the whole bounds, which lets _Erase leave out the area under a
// transparent view with B_WILL_DRAW. False costs at most some pixels painted twice.
bool
BView::_DrawsOpaque() const
{
	return false;
}


BSize
BView::_NaturalPreferredSize()
{
	if (fLayout != NULL)
		return fLayout->PreferredSize();
	return _NaturalMinSize();
}


// #pragma mark - private


void
BView::_InitData(BRect frame, const char*, uint32 resizingMode, uint32 flags)
{
	fFrame = frame;
	fFlags = flags;
	fResizingMode = resizingMode;
	fWindow = NULL;
	fParent = NULL;
	fFirstChild = NULL;
	fNextSibling = NULL;
	fPreviousSibling = NULL;
	fViewColor = make_color(255, 255, 255);
	fState = new view_state;
	fState->highColor = make_color(0, 0, 0);
	fState->lowColor = make_color(255, 255, 255);
	fState->drawingMode = B_OP_COPY;
	fState->sourceAlpha = B_PIXEL_ALPHA;
	fState->alphaFunction = B_ALPHA_OVERLAY;
	fState->penSize = 1.0f;
	fState->penLocation = B_ORIGIN;
	fState->previous = NULL;
	fExplicitMin = BSize();
	fExplicitMax = BSize();
	fExplicitPreferred = BSize();
	fLayout = NULL;
	fIsFocus = false;
	fTarget = NULL;
	fTargetOrigin = B_ORIGIN;
	fTargetClip = BRect();
}


void
BView::_Attach(BWindow* window)
{
	fWindow = window;
	window->AddHandler(this);
	// The window is set and the handler added before the hook, so the hook can use both. A
	// parent's hook runs before those of its children.
	AttachedToWindow();
	for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling)
		child->_Attach(window);
}


void
BView::_Detach()
{
	// Children go first, the reverse of _Attach. The window pointer stays set until the end
	// because the hook and the calls after it need it.
	for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling)
		child->_Detach();
	DetachedFromWindow();
	if (fWindow != NULL) {
		fWindow->_ViewGone(this);
		fWindow->RemoveHandler(this);
		fWindow->InvalidateLayout();
		fWindow->_RequestUpdate();
	}
	fWindow = NULL;
	fIsFocus = false;
}


void
BView::_SetFrame(BRect frame, bool notify)
{
	BRect old = fFrame;
	// Stored before the hooks run, so that they read the new frame.
	fFrame = frame;
	bool moved = old.left != frame.left || old.top != frame.top;
	bool resized = old.Width() != frame.Width()
		|| old.Height() != frame.Height();

	// Resizing modes count just for views without a layout; a layout places the children itself.
	if (resized && fLayout == NULL)
		_ResizeChildrenFollowing(frame.Width() - old.Width(),
			frame.Height() - old.Height());
	if (notify && (fFlags & B_FRAME_EVENTS) != 0) {
		if (moved)
			FrameMoved(frame.LeftTop());
		if (resized)
			FrameResized(frame.Width(), frame.Height());
	}
	if (moved || resized)
		Invalidate();
}


void
BView::_ResizeChildrenFollowing(float dw, float dh)
{
	for (BView* child = fFirstChild; child != NULL;
			child = child->fNextSibling) {
		if (child->fResizingMode != B_FOLLOW_ALL)
			continue;
		// A child with B_FOLLOW_ALL grows by as much as its parent and so keeps its distance to
		// the right and bottom edges: a parent going from 100 to 120 widens it by 20. Other
		// children keep their frames.
		BRect frame = child->fFrame;
		frame.right += dw;
		frame.bottom += dh;
		child->_SetFrame(frame, true);
	}
}


void
BView::_FillPattern(int32 left, int32 top, int32 right, int32 bottom,
	const ::pattern& pattern)
{
	if (pattern == B_SOLID_HIGH) {
		_FillPixels(left, top, right, bottom, fState->highColor);
		return;
	}
	// In B_OP_OVER the low colour stands for transparent, so its pixels are left out.
	bool over = fState->drawingMode == B_OP_OVER;
	if (pattern == B_SOLID_LOW) {
		if (!over)
			_FillPixels(left, top, right, bottom, fState->lowColor);
		return;
	}
	// _FillPixels clips again, but without this the loops would walk rows and columns that cannot
	// be seen.
	left = max_c(left, (int32)fTargetClip.left);
	top = max_c(top, (int32)fTargetClip.top);
	right = min_c(right, (int32)fTargetClip.right);
	bottom = min_c(bottom, (int32)fTargetClip.bottom);

	// Runs of one colour along each row.
	for (int32 y = top; y <= bottom; y++) {
		// The 8 by 8 pattern is aligned to the target's pixels, not to the view, so it joins up
		// across neighbouring views. The highest bit is the leftmost pixel.
		uint8 row = pattern.data[y & 7];
		int32 x = left;
		while (x <= right) {
			bool high = (row >> (7 - (x & 7)) & 1) != 0;
			int32 end = x;
			// Extends the run while the next pixel has the same bit: a row of 0xF0 from x = 0
			// gives a high run from 0 to 3 and a low one from 4 to 7.
			while (end < right
				&& ((row >> (7 - ((end + 1) & 7)) & 1) != 0) == high)
				end++;
			if (high || !over) {
				_FillPixels(x, y, end, y, high ? fState->highColor
					: fState->lowColor);
			}
			x = end + 1;
		}
	}
}


void
BView::_FillPixels(int32 left, int32 top, int32 right, int32 bottom,
	rgb_color color)
{
	// Fills, strokes and the background erase end here, and this clip keeps their writes inside
	// the visible part of the view.
	left = max_c(left, (int32)fTargetClip.left);
	top = max_c(top, (int32)fTargetClip.top);
	right = min_c(right, (int32)fTargetClip.right);
	bottom = min_c(bottom, (int32)fTargetClip.bottom);
	if (left > right || top > bottom)
		return;

	// Just B_OP_ALPHA looks at the colour's alpha. An alpha of 255 needs no blending and takes the
	// faster path below, like the other modes.
	drawing_mode mode = fState->drawingMode;
	if (mode == B_OP_ALPHA && color.alpha == 0)
		return;
	if (mode == B_OP_ALPHA && color.alpha != 255) {
		for (int32 y = top; y <= bottom; y++) {
			uint8* pixel = fTarget->bits + (int64)y * fTarget->bytesPerRow
				+ (int64)left * 4;
			for (int32 x = left; x <= right; x++, pixel += 4) {
				pixel[0] = BPrivate::blend_channel(pixel[0], color.blue,
					color.alpha);
				pixel[1] = BPrivate::blend_channel(pixel[1], color.green,
					color.alpha);
				pixel[2] = BPrivate::blend_channel(pixel[2], color.red,
					color.alpha);
				pixel[3] = 255;
			}
		}
		return;
	}

	// The target's bytes run blue, green, red, alpha. Packing them with memcpy keeps that order on
	// any machine, so whole pixels can then be written as one value.
	const uint8 bytes[4] = {color.blue, color.green, color.red, 255};
	uint32 value;
	memcpy(&value, bytes, sizeof(value));
	for (int32 y = top; y <= bottom; y++) {
		uint32* pixel = (uint32*)(fTarget->bits
			+ (int64)y * fTarget->bytesPerRow) + left;
		std::fill(pixel, pixel + (right - left + 1), value);
	}
}


// parentOrigin is the parent's position in the target, and clip the part of the target the parent
// may draw in.
void
BView::_Render(render_target* target, BPoint parentOrigin, BRect clip)
{
	BPoint origin = parentOrigin + fFrame.LeftTop();
	int32 left = pixel_of(origin.x);
	int32 top = pixel_of(origin.y);
	BRect visible(max_c((float)left, clip.left), max_c((float)top, clip.top),
		min_c((float)pixel_of(origin.x + fFrame.Width()), clip.right),
		min_c((float)pixel_of(origin.y + fFrame.Height()), clip.bottom));
	// Children are clipped to this view, so when nothing of it shows they are skipped as well.
	if (!visible.IsValid())
		return;

	fTarget = target;
	fTargetOrigin = origin;
	fTargetClip = visible;
	if (fViewColor != B_TRANSPARENT_32_BIT) {
		// The drawing state outlives a Draw call, so a mode left from the last one could make the
		// erase blend; it is forced to B_OP_COPY and the state put back.
		view_state erase = *fState;
		fState->drawingMode = B_OP_COPY;
		_Erase(origin, visible);
		*fState = erase;
	}
	if ((fFlags & B_WILL_DRAW) != 0)
		Draw(Bounds());
	// Cleared before the children are drawn, so this view's drawing methods do nothing from here
	// on.
	fTarget = NULL;

	for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling)
		child->_Render(target, origin, visible);
}


void
BView::_Erase(BPoint origin, BRect visible)
{
	// Children whose own colour or drawing covers them, in frame pixels
	// within the visible part; the parent's colour would be painted over.
	std::vector<BRect> covered;
	for (BView* child = fFirstChild; child != NULL;
			child = child->fNextSibling) {
		if (child->fViewColor == B_TRANSPARENT_32_BIT
			&& ((child->fFlags & B_WILL_DRAW) == 0 || !child->_DrawsOpaque()))
			continue;
		BPoint corner = origin + child->fFrame.LeftTop();
		// Rounded exactly as _Render rounds the child's own clip. A difference of one pixel would
		// leave a line painted by neither parent nor child.
		BRect area(max_c((float)pixel_of(corner.x), visible.left),
			max_c((float)pixel_of(corner.y), visible.top),
			min_c((float)pixel_of(corner.x + child->fFrame.Width()),
				visible.right),
			min_c((float)pixel_of(corner.y + child->fFrame.Height()),
				visible.bottom));
		if (area.IsValid())
			covered.push_back(area);
	}

	int32 left = (int32)visible.left;
	int32 right = (int32)visible.right;
	if (covered.empty()) {
		_FillPixels(left, (int32)visible.top, right, (int32)visible.bottom,
			fViewColor);
		return;
	}
	// In order of left edges, one pass from left to right finds the gaps in a row.
	std::sort(covered.begin(), covered.end(),
		[](const BRect& a, const BRect& b) { return a.left < b.left; });
	for (int32 y = (int32)visible.top; y <= (int32)visible.bottom; y++) {
		int32 x = left;
		for (const BRect& area : covered) {
			if (y < (int32)area.top || y > (int32)area.bottom)
				continue;
			if ((int32)area.left > x)
				_FillPixels(x, y, (int32)area.left - 1, y, fViewColor);
			// The maximum keeps overlapping children from moving x back. In a row from 0 to 99
			// with children at 10 to 39 and 20 to 29, the first fills 0 to 9 and sets x to 40, the
			// second leaves it there, and the rest, 40 to 99, is filled after the loop.
			x = max_c(x, (int32)area.right + 1);
		}
		if (x <= right)
			_FillPixels(x, y, right, y, fViewColor);
	}
}


// Finds the deepest view under a point given in this view's coordinates. The last child is tried
// first because it is drawn on top. If no child contains the point the result is this view,
// without a check that the point lies within it, so the caller has to know that.
BView*
BView::_ViewAt(BPoint where)
{
	BView* last = fFirstChild;
	while (last != NULL && last->fNextSibling != NULL)
		last = last->fNextSibling;
	for (BView* child = last; child != NULL; child = child->fPreviousSibling) {
		if (child->fFrame.Contains(where))
			return child->_ViewAt(child->ConvertFromParent(where));
	}
	return this;
}
