/*
 * Replaces a file by way of a locked temporary in the same folder, so that the final rename stays
 * within one file system. Open settles the real target, clears leftovers and leaves the descriptor
 * and the temporary's name in the object; Write fills it, and Commit or Discard ends the run. An
 * open descriptor with an empty temporary name means the target itself is being written. The flock
 * on each temporary is what tells a live run from a dead one, so it has to be held until the name
 * is gone.
 */
#include "support/AtomicFile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <vector>


namespace BPrivate {

namespace {

const int kMaxLinks = 40;
const size_t kSuffixLength = 6;
const char kSuffixMark[] = ".tmp-";
// Leaves room for the dot and the suffix within a file name's 255 bytes.
const size_t kMaxBaseInName = 200;


std::string
folder_of(const std::string& path)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return ".";
	if (slash == 0)
		return "/";
	return path.substr(0, slash);
}


std::string
base_of(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}


// ".NAME.tmp-": the part of a temporary's name its target fixes.
std::string
temporary_prefix(const std::string& target)
{
	return "." + base_of(target).substr(0, kMaxBaseInName) + kSuffixMark;
}


// Gives "" for a bare name, so that "notes" yields ".notes.tmp-" and not "./.notes.tmp-".
std::string
folder_prefix(const std::string& target)
{
	std::string folder = folder_of(target);
	return target.find('/') == std::string::npos ? "" : folder + "/";
}


bool
is_suffix(const char* text)
{
	if (strlen(text) != kSuffixLength)
		return false;
	for (const char* c = text; *c != '\0'; c++) {
		if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9')))
			return false;
	}
	return true;
}


std::string
random_suffix()
{
	static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
	unsigned char bytes[kSuffixLength];
	if (getrandom(bytes, sizeof(bytes), GRND_NONBLOCK)
			!= (ssize_t)sizeof(bytes)) {
		// good enough: the name is taken with O_EXCL and retried
		struct timespec now;
		clock_gettime(CLOCK_MONOTONIC, &now);
		uint64_t seed = (uint64_t)now.tv_nsec ^ (uint64_t)getpid() << 16;
		for (unsigned char& byte : bytes) {
			// The low bits of such a multiply-and-add sequence repeat quickly, so each byte is
			// taken from bit 33 up.
			seed = seed * 6364136223846793005ull + 1442695040888963407ull;
			byte = (unsigned char)(seed >> 33);
		}
	}
	std::string suffix;
	for (unsigned char byte : bytes)
		suffix += kDigits[byte % (sizeof(kDigits) - 1)];
	return suffix;
}


bool
same_file(const struct stat& a, const struct stat& b)
{
	return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace


// Follows one link per round with lstat. A missing file counts as success, since Open may be about
// to create it; a chain of 40 links or more gives ELOOP.
int
resolve_link_target(const char* path, std::string* target)
{
	std::string current = path;
	for (int i = 0; i < kMaxLinks; i++) {
		struct stat st;
		if (lstat(current.c_str(), &st) != 0) {
			if (errno != ENOENT)
				return errno;
			*target = current;
			return 0;
		}
		if (!S_ISLNK(st.st_mode)) {
			*target = current;
			return 0;
		}
		// Some links, such as those in /proc, report a size of 0, hence the extra PATH_MAX.
		std::vector<char> buffer((size_t)st.st_size + PATH_MAX + 1);
		ssize_t length = readlink(current.c_str(), buffer.data(),
			buffer.size() - 1);
		if (length < 0)
			return errno;
		std::string link(buffer.data(), (size_t)length);
		if (link.empty())
			return ENOENT;
		// A relative link counts from the folder that holds it: "a/b" pointing to "c" becomes
		// "a/c".
		current = link[0] == '/' ? link : folder_prefix(current) + link;
	}
	return ELOOP;
}


void
remove_stale_temporaries(const std::string& target)
{
	std::string prefix = temporary_prefix(target);
	std::string folder = folder_of(target);
	DIR* dir = opendir(folder.c_str());
	if (dir == NULL)
		return;
	// Names are gathered first, because removing entries during readdir may disturb the listing.
	std::vector<std::string> stale;
	while (struct dirent* entry = readdir(dir)) {
		if (strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0
			&& is_suffix(entry->d_name + prefix.size()))
			stale.push_back(folder_prefix(target) + entry->d_name);
	}
	closedir(dir);

	for (const std::string& path : stale) {
		// The flags keep a link of that name from being followed and a FIFO from blocking the
		// open.
		int fd = open(path.c_str(),
			O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
		if (fd < 0)
			continue;
		// A live run holds its lock until it has renamed the file away.
		struct stat held, named;
		// The lock is tried without waiting. The name is then compared with the locked file, as
		// another run may have put a new file there since the open.
		if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
			&& flock(fd, LOCK_EX | LOCK_NB) == 0
			&& lstat(path.c_str(), &named) == 0 && same_file(held, named))
			unlink(path.c_str());
		close(fd);
	}
}


AtomicFile::AtomicFile()
	:
	fFD(-1)
{
}


AtomicFile::~AtomicFile()
{
	Discard();
}


// Discards an unfinished run first, so one object can serve several files in turn.
int
AtomicFile::Open(const char* path)
{
	Discard();
	if (path == NULL || path[0] == '\0')
		return ENOENT;
	int error = resolve_link_target(path, &fTarget);
	if (error != 0)
		return error;
	struct stat existing;
	bool exists = stat(fTarget.c_str(), &existing) == 0;
	if (exists && S_ISDIR(existing.st_mode))
		return EISDIR;
	if (exists && !S_ISREG(existing.st_mode)) {
		// a device or a FIFO (-o /dev/null) is written to, not replaced
		int fd = open(fTarget.c_str(), O_WRONLY | O_CLOEXEC);
		if (fd < 0)
			return errno;
		fFD = fd;
		return 0;
	}

	remove_stale_temporaries(fTarget);

	std::string start = folder_prefix(fTarget) + temporary_prefix(fTarget);
	// A taken name or a lost race costs one attempt and brings a new suffix; other open errors end
	// the search.
	for (int attempt = 0; attempt < 100; attempt++) {
		std::string name = start + random_suffix();
		int fd = open(name.c_str(),
			O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
		if (fd < 0) {
			if (errno == EEXIST)
				continue;
			return errno;
		}
		// Another run may have taken the new, not yet locked file for a
		// leftover and removed it: then it is not ours any more.
		struct stat held, named;
		if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &held) != 0
			|| lstat(name.c_str(), &named) != 0 || !same_file(held, named)) {
			close(fd);
			continue;
		}
		// The owner is set before the mode, because changing the owner may clear the set-user-ID
		// and set-group-ID bits.
		if (exists) {
			if (existing.st_uid != held.st_uid
				|| existing.st_gid != held.st_gid) {
				// only some may give a file away; the mode matters more
				int ignored = fchown(fd, existing.st_uid, existing.st_gid);
				(void)ignored;
			}
			if (fchmod(fd, existing.st_mode & 07777) != 0) {
				int cause = errno;
				unlink(name.c_str());
				close(fd);
				return cause;
			}
		}
		fFD = fd;
		fTemporary = name;
		return 0;
	}
	return EEXIST;
}


int
AtomicFile::Write(const void* data, size_t size)
{
	if (fFD < 0)
		return EBADF;
	const char* bytes = (const char*)data;
	size_t done = 0;
	// write may take fewer bytes than asked, so the rest is offered again; a signal before the
	// first byte is no failure.
	while (done < size) {
		ssize_t written = write(fFD, bytes + done, size - done);
		if (written < 0) {
			if (errno == EINTR)
				continue;
			return errno;
		}
		if (written == 0)
			return EIO;
		done += (size_t)written;
	}
	return 0;
}


int
AtomicFile::Commit(bool durable)
{
	if (fFD < 0)
		return EBADF;
	// A device or FIFO has nothing to rename, and durable has no effect on it.
	if (fTemporary.empty()) {
		int fd = fFD;
		fFD = -1;
		return close(fd) == 0 ? 0 : errno;
	}
	// Renamed while still locked, so no other run takes it for a leftover.
	if ((durable && fsync(fFD) != 0)
		|| rename(fTemporary.c_str(), fTarget.c_str()) != 0) {
		// Kept before Discard, whose unlink and close can change errno.
		int cause = errno;
		Discard();
		return cause;
	}
	// The name now belongs to the target's history; clearing it keeps a later Discard from
	// unlinking it.
	fTemporary.clear();
	int fd = fFD;
	fFD = -1;
	return close(fd) == 0 ? 0 : errno;
}


// Does nothing once Commit has closed the file, so the destructor can call it in any state. The
// unlink precedes the close to keep the lock while the name exists.
void
AtomicFile::Discard()
{
	if (fFD < 0)
		return;
	if (!fTemporary.empty())
		unlink(fTemporary.c_str());
	close(fFD);
	fFD = -1;
	fTemporary.clear();
}


int
write_file_atomically(const char* path, const void* data, size_t size,
	bool durable)
{
	AtomicFile file;
	// When a step fails, the destructor of file removes the temporary.
	int error = file.Open(path);
	if (error == 0)
		error = file.Write(data, size);
	if (error == 0)
		error = file.Commit(durable);
	return error;
}

} // namespace BPrivate
