/*
 * Message codes, looper defaults and thread priorities shared by loopers and the application. The
 * codes are four-character constants compared as plain integers.
 */
#ifndef _APP_DEFS_H
#define _APP_DEFS_H

#include <SupportDefs.h>

// System message codes
enum {
	B_ABOUT_REQUESTED = '_ABR',
	// Equal to the next code, so one switch cannot have a case for both.
	B_WINDOW_ACTIVATED = '_ACT',
	B_APP_ACTIVATED = '_ACT',
	B_ARGV_RECEIVED = '_ARG',
	// Equal to the next code: a close request arrives as a quit request.
	B_QUIT_REQUESTED = '_QRQ',
	B_CLOSE_REQUESTED = '_QRQ',
	B_CANCEL = '_CNC',
	B_INVALIDATE = '_IVL',
	B_KEY_DOWN = '_KYD',
	B_KEY_UP = '_KYU',
	B_MOUSE_DOWN = '_MDN',
	B_MOUSE_MOVED = '_MMV',
	B_MOUSE_UP = '_MUP',
	B_PULSE = '_PUL',
	B_READY_TO_RUN = '_RTR',
	B_REFS_RECEIVED = '_RRC',
	B_VIEW_MOVED = '_VMV',
	B_VIEW_RESIZED = '_VRS',
	B_WINDOW_MOVED = '_WMV',
	B_WINDOW_RESIZED = '_WRS',
	B_MESSAGE_NOT_UNDERSTOOD = 'MNOT',
	B_NO_REPLY = 'NONE'
};

// Looper defaults
#define B_LOOPER_PORT_DEFAULT_CAPACITY	200

enum {
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15
};

// Internal codes, never seen by application hooks.
enum {
	_UPDATE_ = '_UPD',
	_QUIT_ = '_QIT'
};

#endif // _APP_DEFS_H
