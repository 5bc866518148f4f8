#ifndef _ATOMIC_FILE_H
#define _ATOMIC_FILE_H

#include <stddef.h>
#include <sys/types.h>

#include <string>


namespace BPrivate {

// Writes a file whole or not at all: into a temporary beside it, renamed
// over it at the end, so a failed or killed run leaves the old file as it
// was. A symbolic link is written through: the file it points to is
// replaced, the link stays. An existing file keeps its mode (and, where
// allowed, its owner); a rename cannot keep hard links, so they split. A
// device or a FIFO is written to directly.
//
// The temporary is ".NAME.tmp-XXXXXX" and stays locked while its run
// lives. Opening removes the unlocked ones of the same file: leftovers of
// runs that were killed, never those of a run still writing.
//
// Every call returns 0 or the errno value of the failure.
class AtomicFile {
public:
								AtomicFile();
								~AtomicFile();

			int					Open(const char* path);
			int					Write(const void* data, size_t size);
			// Syncs (unless not durable), renames over the target and
			// closes.
			int					Commit(bool durable = true);
			// Removes the temporary; the target stays as it was.
			void				Discard();

			// What a symbolic link at the path pointed to.
			const std::string&	Target() const { return fTarget; }

private:
								AtomicFile(const AtomicFile&);
			AtomicFile&			operator=(const AtomicFile&);

			std::string			fTarget;
			std::string			fTemporary;
			int					fFD;
};


// Resolves a chain of symbolic links at the end of a path (not in its
// folders); a dangling link gives the missing file it names.
int resolve_link_target(const char* path, std::string* target);

// Removes the temporaries of a file that no live run holds.
void remove_stale_temporaries(const std::string& target);

// The whole file in one go.
int write_file_atomically(const char* path, const void* data, size_t size,
	bool durable = true);

} // namespace BPrivate

#endif // _ATOMIC_FILE_H
