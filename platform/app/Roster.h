#ifndef _ROSTER_H
#define _ROSTER_H

#include <Entry.h>
#include <SupportDefs.h>

// Room for a MIME type with its terminating null.
#define B_MIME_TYPE_LENGTH	240

// launch flags
enum {
	B_SINGLE_LAUNCH = 0x00000000,
	B_MULTIPLE_LAUNCH = 0x00000001,
	B_EXCLUSIVE_LAUNCH = 0x00000002,
	B_LAUNCH_MASK = 0x00000003,
	B_BACKGROUND_APP = 0x00000004,
	B_ARGV_ONLY = 0x00000008
};

// What the system knows of a running application.
struct app_info {
								app_info();
								~app_info();

			thread_id			thread;
			team_id				team;
			port_id				port;
			uint32				flags;
			entry_ref			ref;
			char				signature[B_MIME_TYPE_LENGTH];
};

#endif // _ROSTER_H
