/*
 * A window that builds its content in the constructor and leaves messages to BWindow.
 */
#ifndef MAIN_WINDOW_H
#define MAIN_WINDOW_H

#include <Window.h>

class MainWindow : public BWindow {
public:
								MainWindow(const BRect& frame);
	virtual						~MainWindow();

	virtual	void				MessageReceived(BMessage* message);
};

#endif // MAIN_WINDOW_H
