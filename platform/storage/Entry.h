#ifndef _ENTRY_H
#define _ENTRY_H

#include <sys/types.h>

#include <SupportDefs.h>

class BPath;

// Names an entry by the device and directory that hold it and its leaf
// name. This stand-in keeps the entry's full path beside them, which is
// what BPath reads, so it (and app_info) is larger than the platform's;
// dev_t and ino_t are the host's.
struct entry_ref {
								entry_ref();
								entry_ref(dev_t device, ino_t directory,
									const char* name);
								entry_ref(const entry_ref& other);
								~entry_ref();

			status_t			set_name(const char* name);

			bool				operator==(const entry_ref& other) const;
			bool				operator!=(const entry_ref& other) const;
			entry_ref&			operator=(const entry_ref& other);

			dev_t				device;
			ino_t				directory;
			char*				name;

private:
	friend class BPath;
	friend status_t get_ref_for_path(const char* path, entry_ref* ref);

			char*				fPath;
};

// Fills ref for an absolute or relative path whose directory exists.
status_t get_ref_for_path(const char* path, entry_ref* ref);

#endif // _ENTRY_H
