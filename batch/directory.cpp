/*
 * Reaches a batch directory one name at a time with openat, then works inside it only through that
 * handle. Inside it, the code moves earlier results aside by renaming them, opens korvane.in after
 * checking it, and places each new file by writing a fresh temporary and renaming it onto the
 * result name. Failures go into the Outcome as a status and reason, and the functions then return
 * -1, -2 or false. ClearResults and CreateTemporary both draw names from TemporaryName and retry
 * up to CREATE_ATTEMPTS times when a name exists. DiscardAside later unlinks the names that
 * ClearResults lists.
 */
#include "directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korvane::batch {

namespace {

// The files ClearResults checks in this order; each existing one is renamed aside before a run.
constexpr const char* RESULT_NAMES[] = {"korvane.out", "korvane.report", "korvane.status"};
// Bounds the retries when a temporary name is already taken, so a directory full of leftovers
// cannot loop forever.
constexpr int CREATE_ATTEMPTS = 16;

}  // namespace

// Any mode that matches none of these tests gets the last phrase, regular files included.
const char* KindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

namespace {

// Returns -1 so that a caller expecting a handle can return it directly.
int Refuse(Outcome& outcome, const char* status, std::string reason) {
    outcome.status = status;
    outcome.result = std::move(reason);
    return -1;
}

// AT_FDCWD is never closed, since it stands for the process's working directory rather than an
// opened handle.
int CloseAndRefuse(int fd, Outcome& outcome, const char* status, std::string reason) {
    if (fd >= 0 && fd != AT_FDCWD) close(fd);
    return Refuse(outcome, status, std::move(reason));
}

// A name no earlier batch left: this process's number and a count.
std::string TemporaryName() {
    // The counter is shared by every caller, so with the process number two calls never repeat a
    // name, for example ".korvane-batch.4242.0" and then ".korvane-batch.4242.1"; a leftover from
    // another process is caught by the callers' retries.
    static unsigned sequence = 0;
    return ".korvane-batch." + std::to_string(getpid()) + "." + std::to_string(sequence++);
}

}  // namespace

int OpenDirectory(const std::string& path, bool followLinks, Outcome& outcome) {
    // An empty name is no directory's, least of all the batch's own.
    if (path.empty()) return Refuse(outcome, "refused", "an empty name: not run");
    // A relative path is walked from the working directory, an absolute one from "/".
    int current = AT_FDCWD;
    size_t start = 0;
    if (path[0] == '/') {
        current = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (current < 0) return Refuse(outcome, "refused", std::string("/: ") + std::strerror(errno));
        start = 1;
    }
    const int linkFlag = followLinks ? 0 : O_NOFOLLOW;
    // The loop ends once start passes the end; for "a//b/" it opens "a" and then "b" and skips
    // both empty names.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end == start) {  // an empty name: a doubled or trailing slash
            start = end + 1;
            continue;
        }
        const std::string name = path.substr(start, end - start);
        // Each step opens only one name relative to the handle before it.
        const int next = openat(current, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | linkFlag);
        if (next < 0) {
            // errno is saved before substr and fstatat can change it.
            const int error = errno;
            // Only the path up to the failing name, for example "/data/x" when "/data/x/in" fails
            // at "x".
            const std::string where = path.substr(0, end);
            struct stat status;
            // A no-follow stat tells a link apart from other non-directories, so each gets its own
            // message and status.
            if (error == ENOTDIR && fstatat(current, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISLNK(status.st_mode)) {
                    return CloseAndRefuse(current, outcome, "refused", where + " is a symbolic link (--follow-links follows it)");
                }
                return CloseAndRefuse(current, outcome, "missing", where + " is " + KindOf(status.st_mode) + ", not a directory");
            }
            if (error == ENOENT) return CloseAndRefuse(current, outcome, "missing", "no such directory");
            return CloseAndRefuse(current, outcome, "refused", where + ": " + std::strerror(error));
        }
        // The handle before this one is closed only now, because next was opened relative to it.
        if (current != AT_FDCWD) close(current);
        current = next;
        start = end + 1;
    }
    // A non-empty path always opens at least one name or "/", so this is never AT_FDCWD; the
    // caller owns it.
    return current;
}

bool ClearResults(int directory, Outcome& outcome, std::vector<std::string>& aside) {
    for (const char* name : RESULT_NAMES) {
        struct stat status;
        if (fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) < 0) {
            if (errno == ENOENT) continue;
            Refuse(outcome, "refused", std::string("cannot remove the earlier ") + name + ": " + std::strerror(errno));
            return false;
        }
        if (S_ISDIR(status.st_mode)) {
            Refuse(outcome, "refused", std::string(name) + " is a directory: the results cannot take its place");
            return false;
        }
        // Starts as EEXIST so the loop runs at least once.
        int error = EEXIST;
        for (int attempt = 0; attempt < CREATE_ATTEMPTS && error == EEXIST; ++attempt) {
            const std::string temporary = TemporaryName();
            // RENAME_NOREPLACE keeps an existing file of the temporary's name intact and gives
            // EEXIST instead, which tries a new name.
            error = renameat2(directory, name, directory, temporary.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
            if (error == 0) aside.push_back(temporary);
        }
        // ENOENT means the file went away after the stat, which leaves the name as clear as a
        // rename would; sixteen clashes leave EEXIST and refuse the run.
        if (error != 0 && error != ENOENT) {
            Refuse(outcome, "refused", std::string("cannot remove the earlier ") + name + ": " + std::strerror(error));
            return false;
        }
    }
    return true;
}

void DiscardAside(int directory, std::vector<std::string>& aside) {
    // Failures to unlink are ignored, and the list is emptied either way.
    for (const std::string& name : aside) unlinkat(directory, name.c_str(), 0);
    aside.clear();
}

int OpenInput(int directory, bool followLinks, Outcome& outcome) {
    const int linkFlag = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    struct stat checked;
    if (fstatat(directory, "korvane.in", &checked, linkFlag) < 0) {
        if (errno == ENOENT) return -1;
        Refuse(outcome, "refused", std::string("korvane.in: ") + std::strerror(errno));
        return -2;
    }
    // With followLinks, any type reached through links is accepted.
    if (!followLinks && !S_ISREG(checked.st_mode)) {
        Refuse(outcome, "refused", std::string("korvane.in is ") + KindOf(checked.st_mode) + ": not run");
        return -2;
    }
    // Without waiting for a FIFO's writer, and never taking a terminal.
    const int fd = openat(directory, "korvane.in",
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    struct stat opened;
    // ENOENT, ELOOP and ENOTDIR mean the name no longer is what the stat saw, so they fall to the
    // changed-file message below.
    if (fd < 0 && errno != ENOENT && errno != ELOOP && errno != ENOTDIR) {
        // Not a change of the name: the system's own reason (EACCES, EMFILE, ...).
        Refuse(outcome, "refused", std::string("korvane.in cannot be opened: ") + std::strerror(errno));
        return -2;
    }
    // Device and inode must match the stat, so the handle is the very file that was checked.
    if (fd < 0 || fstat(fd, &opened) < 0 || opened.st_dev != checked.st_dev || opened.st_ino != checked.st_ino ||
        (!followLinks && !S_ISREG(opened.st_mode))) {
        if (fd >= 0) close(fd);
        Refuse(outcome, "refused", "korvane.in changed while it was checked: not run");
        return -2;
    }
    return fd;
}

int CreateTemporary(int directory, std::string& name) {
    for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
        name = TemporaryName();
        // O_EXCL fails with EEXIST on any existing name, a link included, so nothing is written
        // through a link; the mode is reduced by the umask.
        const int fd = openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a clash retries; any other error returns at once with errno set.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

int WriteAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes gives EIO, so the loop cannot spin without progress.
        if (written <= 0) return written < 0 ? errno : EIO;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

int PlaceFile(int directory, const char* name, const char* bytes, size_t size) {
    std::string temporaryName;
    const int fd = CreateTemporary(directory, temporaryName);
    if (fd < 0) return errno;
    const char* temporary = temporaryName.c_str();
    int error = WriteAll(fd, bytes, size);
    // A close error counts only when the writes succeeded, and EINTR on close is not one.
    if (close(fd) < 0 && errno != EINTR && error == 0) error = errno;
    // The rename replaces name in one step, so a reader sees either the old file or the whole new
    // one.
    if (error == 0 && renameat(directory, temporary, directory, name) < 0) error = errno;
    // On any failure the temporary is removed, so no partial file stays behind.
    if (error != 0) unlinkat(directory, temporary, 0);
    return error;
}

}  // namespace korvane::batch
