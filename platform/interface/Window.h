#ifndef _WINDOW_H
#define _WINDOW_H

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>

class BLayout;
class BMessage;
class BView;

namespace BPrivate {
struct window_data;
class WindowDisplayClient;
}

// A window: a looper whose thread (started by the first Show) renders its
// views into a frame of its own and hands the frame to the display. Its
// frame is the content area in screen coordinates. It owns its views and
// layout and deletes them when it quits; a window that quits is deleted
// by its own thread once its loop ends.
//
// Resizes coalesce: when several are queued only the last reaches the
// views. With B_AUTO_UPDATE_SIZE_LIMITS the size limits follow the layout.
// With B_QUIT_ON_WINDOW_CLOSE the application is asked to quit once the
// window has quit. With B_OUTLINE_RESIZE the user's drag reaches the views
// once, when it ends; ResizeTo and ResizeBy apply at once either way.
//
// Keys go to the focused view. The window's own shortcuts come first:
// Command+W asks the window to close (not with B_NOT_CLOSABLE), Command+Q
// asks the application to quit, Escape closes with B_CLOSE_ON_ESCAPE; Tab
// and Shift+Tab move the focus among the B_NAVIGABLE views. A click that
// activates the window only activates it, unless the window has
// B_WILL_ACCEPT_FIRST_CLICK.
class BWindow : public BLooper {
public:
								BWindow(BRect frame, const char* title,
									window_type type, uint32 flags,
									uint32 workspace = B_CURRENT_WORKSPACE);
	virtual						~BWindow();

	// hooks
	virtual	void				DispatchMessage(BMessage* message,
									BHandler* handler);
	virtual	void				MessageReceived(BMessage* message);
	virtual	void				FrameMoved(BPoint newPosition);
	virtual	void				FrameResized(float newWidth, float newHeight);
	virtual	void				WindowActivated(bool active);
	virtual	bool				QuitRequested();
	virtual	void				Quit();
	virtual	void				Show();
	virtual	void				Hide();
			bool				IsHidden() const;
	virtual	void				SetLayout(BLayout* layout);

			BLayout*			GetLayout() const;
			void				AddChild(BView* child, BView* before = NULL);
			bool				RemoveChild(BView* child);
			int32				CountChildren() const;
			BView*				ChildAt(int32 index) const;
			BView*				FindView(const char* name) const;
			BView*				CurrentFocus() const;

			BRect				Frame() const;
			BRect				Bounds() const;
			const char*			Title() const;
			void				SetTitle(const char* title);
			window_type			Type() const;
			uint32				Flags() const;
			uint32				Workspaces() const;
			bool				IsActive() const;

			void				ResizeTo(float width, float height);
			void				ResizeBy(float dx, float dy);

			void				SetSizeLimits(float minWidth, float maxWidth,
									float minHeight, float maxHeight);
			void				GetSizeLimits(float* minWidth,
									float* maxWidth, float* minHeight,
									float* maxHeight);
			void				InvalidateLayout(bool descendants = false);

private:
	friend class BView;
	friend class BPrivate::WindowDisplayClient;

								BWindow(const BWindow&);
			BWindow&			operator=(const BWindow&);

			void				_Resized(BMessage* message);
			void				_Mouse(BMessage* message);
			void				_Key(BMessage* message);
			bool				_HandleShortcut(BMessage* message);
			void				_Navigate(bool forward);
			void				_ApplySize(float width, float height);
			void				_Layout();
			void				_UpdateSizeLimits();
			void				_Render();
			void				_SetIcon();
			void				_RequestUpdate();
			void				_SetFocus(BView* view);
			void				_ViewGone(BView* view);

			char*				fTitle;
			BRect				fFrame;
			window_type			fType;
			uint32				fFlags;
			uint32				fWorkspaces;
			BView*				fTopView;
			BView*				fFocus;
			BView*				fMouseTarget;
			int64				fActivatedAt;
			bool				fClickedSinceActivation;
			bool				fSwallowingClick;
			bool				fShown;
			int32				fShowLevel;
			bool				fActive;
			bool				fUpdatePending;
			bool				fLayoutValid;
			float				fMinWidth;
			float				fMaxWidth;
			float				fMinHeight;
			float				fMaxHeight;
			BPrivate::window_data* fData;
};

#endif // _WINDOW_H
