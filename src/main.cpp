/*
 * Creates the application, runs its message loop and deletes it afterwards.
 */
#include "MainApplication.h"


int
main(int, char**)
{
	// The BApplication constructor sets be_app, which is used from here on.
	new MainApplication();
	be_app->Run();
	delete be_app;
	return 0;
}
