/*
 * Builds a window whose layout holds a single icon button.
 */
#include "MainWindow.h"

#include <GroupLayout.h>
#include <InterfaceDefs.h>
#include <View.h>

#include "ImageButton.h"


MainWindow::MainWindow(const BRect& frame)
	:
	BWindow(frame, "test", B_DOCUMENT_WINDOW,
		B_OUTLINE_RESIZE | B_ASYNCHRONOUS_CONTROLS | B_QUIT_ON_WINDOW_CLOSE
			| B_AUTO_UPDATE_SIZE_LIMITS,
		B_CURRENT_WORKSPACE)
{
	// Margin 0.0 makes the icon scale 1, so the icon fills the shorter side. B_FRAME_EVENTS is
	// required: the button loads its bitmap only in FrameResized().
	ImageButton* button = new ImageButton("next", 0.0, NULL, "im_button",
		B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);

	BGroupLayout* layout = new BGroupLayout(B_VERTICAL, -2.0);
	SetLayout(layout);
	// The layout has an owner only once it is set on the window.
	layout->Owner()->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	layout->AddView(button);
}


MainWindow::~MainWindow()
{
}


void
MainWindow::MessageReceived(BMessage* message)
{
	BWindow::MessageReceived(message);
}
