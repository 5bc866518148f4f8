/*
 * An application object that creates one main window in ReadyToRun().
 */
#ifndef MAIN_APPLICATION_H
#define MAIN_APPLICATION_H

#include <Application.h>

class MainWindow;

class MainApplication : public BApplication {
public:
								MainApplication();
	virtual						~MainApplication();

	virtual	void				ReadyToRun();

private:
			// NULL until ReadyToRun(); not deleted by the destructor.
			MainWindow*			fMainWindow;
};

#endif // MAIN_APPLICATION_H
