/*
 * Opens the main window once the application is ready to run.
 */
#include "MainApplication.h"

#include <Rect.h>

#include "MainWindow.h"


MainApplication::MainApplication()
	:
	BApplication("application/x-vnd.halde.Tolm"),
	fMainWindow(NULL)
{
}


MainApplication::~MainApplication()
{
}


void
MainApplication::ReadyToRun()
{
	BRect frame(50, 50, 900, 650);
	// On the heap, because a BWindow deletes itself when it quits.
	fMainWindow = new MainWindow(frame);
	fMainWindow->Show();
}
