#ifndef _APP_PRIVATE_H
#define _APP_PRIVATE_H

#include <SupportDefs.h>

namespace BPrivate {

enum {
	// A window has left the application's list (posted to be_app).
	kMsgWindowGone = '_WGN'
};

}	// namespace BPrivate

#endif // _APP_PRIVATE_H
