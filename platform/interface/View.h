#ifndef _VIEW_H
#define _VIEW_H

#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

class BBitmap;
class BLayout;
class BLayoutItem;
class BMessage;
class BWindow;

namespace BPrivate {
struct view_state;
struct render_target;
class ViewLayoutItem;
}

// view flags
enum {
	B_FULL_UPDATE_ON_RESIZE = 0x80000000UL,
	B_WILL_DRAW = 0x20000000UL,
	B_PULSE_NEEDED = 0x10000000UL,
	B_NAVIGABLE_JUMP = 0x08000000UL,
	B_FRAME_EVENTS = 0x04000000UL,
	B_NAVIGABLE = 0x02000000UL,
	B_SUBPIXEL_PRECISE = 0x01000000UL,
	B_DRAW_ON_CHILDREN = 0x00800000UL,
	B_INPUT_METHOD_AWARE = 0x00400000UL,
	B_SUPPORTS_LAYOUT = 0x00100000UL,
	B_INVALIDATE_AFTER_LAYOUT = 0x00080000UL
};

// Resizing modes; only views outside layouts use them. A nibble per edge,
// from the high end top, left, bottom, right, names the parent's edge that
// the view's edge keeps its distance to: 1 top, 2 left, 3 bottom, 4 right.
enum {
	B_FOLLOW_NONE = 0,
	B_FOLLOW_ALL_SIDES = 0x1234,
	B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES,
	B_FOLLOW_LEFT_TOP = 0x1212
};

// MouseMoved transits
enum {
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW,
	B_EXITED_VIEW,
	B_OUTSIDE_VIEW
};

// A rectangle of a window that draws itself and takes mouse events. Its
// frame is in its parent's coordinates, its bounds start at (0, 0).
//
// Drawing. Drawing calls take effect inside Draw (the window renders each
// view into its frame in turn, clipped to the view and its parents); made
// elsewhere they are dropped. A view's colour is painted before its Draw,
// but not under children that cover their own area: those with a view
// colour of their own, and buttons. A coordinate c lands on pixel floor(c + 0.5)
// on both axes: whole coordinates name pixels, half coordinates round up.
// FillRect(r) covers the pixels from floor(r.left + 0.5) through
// floor(r.right + 0.5), and likewise vertically. DrawBitmap(bitmap, p)
// places the bitmap's top-left pixel at (floor(p.x + 0.5), floor(p.y + 0.5))
// and its pixels one to one from there.
//
// Modes. B_OP_COPY writes the colour (or bitmap pixel) as it is. B_OP_OVER
// writes bitmap pixels whose alpha is not 0 as they are, and the high colour
// for fills. B_OP_ALPHA blends: with B_PIXEL_ALPHA the source's own alpha a
// (a bitmap pixel's, or the high colour's for fills), with B_CONSTANT_ALPHA
// the high colour's; each channel becomes d + (s - d) * a / 255, rounded to
// nearest. The other modes act as B_OP_COPY. Bitmaps in B_RGBA32 and B_RGB32
// (taken as opaque) are drawn; other colour spaces draw nothing, and so does
// a NULL bitmap.
//
// Patterns. Fills and strokes take the high colour where the pattern's bit
// is set and the low colour where it is clear; B_OP_OVER leaves the clear
// bits' pixels alone. The pattern is anchored at the window's top-left
// pixel.
class BView : public BHandler {
public:
								BView(BRect frame, const char* name,
									uint32 resizingMode, uint32 flags);
								BView(const char* name, uint32 flags,
									BLayout* layout = NULL);
	virtual						~BView();

	// hooks
	virtual	void				AttachedToWindow();
	virtual	void				DetachedFromWindow();
	virtual	void				Draw(BRect updateRect);
	virtual	void				MouseDown(BPoint where);
	virtual	void				MouseUp(BPoint where);
	virtual	void				MouseMoved(BPoint where, uint32 transit,
									const BMessage* dragMessage);
	// The focused view's keys. bytes is what the key types, UTF-8; the
	// window's current message holds "key", "modifiers" and the rest.
	// Tab and Shift+Tab move the focus on to the next navigable view.
	virtual	void				KeyDown(const char* bytes, int32 numBytes);
	virtual	void				KeyUp(const char* bytes, int32 numBytes);
	virtual	void				FrameMoved(BPoint newPosition);
	virtual	void				FrameResized(float newWidth, float newHeight);
	virtual	void				WindowActivated(bool active);
	virtual	void				MakeFocus(bool focus = true);
	virtual	void				MessageReceived(BMessage* message);

	// hierarchy
			BWindow*			Window() const;
			BView*				Parent() const;
			void				AddChild(BView* child, BView* before = NULL);
			bool				RemoveChild(BView* child);
			bool				RemoveSelf();
			int32				CountChildren() const;
			BView*				ChildAt(int32 index) const;
			BView*				FindView(const char* name) const;

	// geometry
			BRect				Frame() const;
			BRect				Bounds() const;
			void				MoveTo(BPoint where);
			void				MoveTo(float x, float y);
			void				ResizeTo(float width, float height);
			void				ConvertToParent(BPoint* point) const;
			BPoint				ConvertToParent(BPoint point) const;
			void				ConvertFromParent(BPoint* point) const;
			BPoint				ConvertFromParent(BPoint point) const;
			BPoint				ConvertToWindow(BPoint point) const;
			BPoint				ConvertFromWindow(BPoint point) const;

			uint32				Flags() const;
	virtual	void				SetFlags(uint32 flags);
			uint32				ResizingMode() const;
			bool				IsFocus() const;
			bool				IsHidden() const;

	// drawing state
	virtual	void				SetViewColor(rgb_color color);
			void				SetViewColor(uint8 r, uint8 g, uint8 b,
									uint8 a = 255);
			rgb_color			ViewColor() const;
	virtual	void				SetHighColor(rgb_color color);
			void				SetHighColor(uint8 r, uint8 g, uint8 b,
									uint8 a = 255);
			rgb_color			HighColor() const;
	virtual	void				SetLowColor(rgb_color color);
			rgb_color			LowColor() const;
	virtual	void				SetDrawingMode(drawing_mode mode);
			drawing_mode		DrawingMode() const;
			void				SetBlendingMode(source_alpha srcAlpha,
									alpha_function alphaFunc);
			void				GetBlendingMode(source_alpha* srcAlpha,
									alpha_function* alphaFunc) const;
	virtual	void				SetPenSize(float size);
			float				PenSize() const;
			void				MovePenTo(BPoint point);
			BPoint				PenLocation() const;
			void				PushState();
			void				PopState();

	// drawing
			void				FillRect(BRect rect,
									::pattern pattern = B_SOLID_HIGH);
			void				StrokeRect(BRect rect,
									::pattern pattern = B_SOLID_HIGH);
			void				StrokeLine(BPoint toPoint,
									::pattern pattern = B_SOLID_HIGH);
			void				StrokeLine(BPoint start, BPoint end,
									::pattern pattern = B_SOLID_HIGH);
			void				DrawBitmap(const BBitmap* bitmap,
									BPoint where);
			void				DrawBitmap(const BBitmap* bitmap);
			void				Invalidate();
			void				Invalidate(BRect invalRect);

	// layout
	virtual	BSize				MinSize();
	virtual	BSize				MaxSize();
	virtual	BSize				PreferredSize();
			void				SetExplicitMinSize(BSize size);
			void				SetExplicitMaxSize(BSize size);
			void				SetExplicitPreferredSize(BSize size);
			BSize				ExplicitMinSize() const;
			BSize				ExplicitMaxSize() const;
			BSize				ExplicitPreferredSize() const;
	virtual	void				SetLayout(BLayout* layout);
			BLayout*			GetLayout() const;
			void				InvalidateLayout(bool descendants = false);
			// Lays out the view's own layout in its bounds.
			void				Relayout();

protected:
	// What the view would have without explicit sizes.
	virtual	BSize				_NaturalMinSize();
	virtual	BSize				_NaturalMaxSize();
	virtual	BSize				_NaturalPreferredSize();
	// Whether Draw paints every pixel of the bounds opaquely, so that the
	// parent need not paint its colour there first.
	virtual	bool				_DrawsOpaque() const;

private:
	friend class BWindow;
	friend class BLayout;
	friend class BPrivate::ViewLayoutItem;

								BView(const BView&);
			BView&				operator=(const BView&);

			void				_InitData(BRect frame, const char* name,
									uint32 resizingMode, uint32 flags);
			void				_Attach(BWindow* window);
			void				_Detach();
			void				_SetFrame(BRect frame, bool notify);
			void				_Render(BPrivate::render_target* target,
									BPoint origin, BRect clip);
			void				_FillPixels(int32 left, int32 top,
									int32 right, int32 bottom,
									rgb_color color);
			void				_FillPattern(int32 left, int32 top,
									int32 right, int32 bottom,
									const ::pattern& pattern);
			// The view colour over the visible part, but for the children
			// that paint their own area in full.
			void				_Erase(BPoint origin, BRect visible);
			BView*				_ViewAt(BPoint where);
			void				_ResizeChildrenFollowing(float dw, float dh);

			BRect				fFrame;
			uint32				fFlags;
			uint32				fResizingMode;
			BWindow*			fWindow;
			BView*				fParent;
			BView*				fFirstChild;
			BView*				fNextSibling;
			BView*				fPreviousSibling;
			rgb_color			fViewColor;
			BPrivate::view_state* fState;
			BSize				fExplicitMin;
			BSize				fExplicitMax;
			BSize				fExplicitPreferred;
			BLayout*			fLayout;
			bool				fIsFocus;
			BPrivate::render_target* fTarget;
			BPoint				fTargetOrigin;
			BRect				fTargetClip;
};

#endif // _VIEW_H
