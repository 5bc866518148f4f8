#ifndef _PATH_PRIVATE_H
#define _PATH_PRIVATE_H

namespace BPrivate {

// Turns path (absolute, or relative to the working directory) into the
// normalised absolute form, "." and ".." resolved, in memory to free();
// NULL when the working directory is unknown.
char* normalize_path(const char* path);

}	// namespace BPrivate

#endif // _PATH_PRIVATE_H
