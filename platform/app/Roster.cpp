/*
 * Starts an app_info with ids of -1 and an empty signature.
 */
#include <Roster.h>


app_info::app_info()
	:
	thread(-1),
	team(-1),
	port(-1),
	flags(0)
{
	signature[0] = '\0';
}


app_info::~app_info()
{
}
