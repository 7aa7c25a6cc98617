// Files on a Unix-like host, with the behaviour the channel layer expects of the
// Windows calls: opens that share nothing, whole writes, and errors given as
// Windows error numbers. Interrupted calls are retried, never reported.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "host/host.h"
#include "host/read_ahead.h"
#include "host/unix/descriptor_kinds.h"
#include "host/unix/errors.h"
#include "host/unix/syscalls.h"

namespace korvane {
namespace {

// ENOENT means a missing file, or a missing directory on the way to it.
uint32_t MissingFileError(const char* name) {
    const char* lastSlash = std::strrchr(name, '/');
    if (lastSlash == nullptr || lastSlash == name) return OS_ERROR_FILE_NOT_FOUND;
    char directory[4096];
    const size_t length = static_cast<size_t>(lastSlash - name);
    if (length >= sizeof directory) return OS_ERROR_FILE_NOT_FOUND;
    std::memcpy(directory, name, length);
    directory[length] = '\0';
    struct stat status;
    int result;
    do result = posixCalls.stat(directory, &status);
    while (result < 0 && errno == EINTR);
    if (result < 0 && (errno == ENOENT || errno == ENOTDIR)) return OS_ERROR_PATH_NOT_FOUND;
    return OS_ERROR_FILE_NOT_FOUND;
}

uint32_t OpenError(int error, const char* name) {
    if (error == ENOENT) return MissingFileError(name);
    return WindowsErrorFromErrno(error, PosixCallKind::Open);
}

uint32_t FailAndClose(int fd, uint32_t error, OsHandle& handle) {
    ForgetKind(fd);
    posixCalls.close(fd);
    handle = NO_HANDLE;
    return error;
}

}  // namespace

uint32_t HostOpenFile(const char* name, OsAccess access, OsHandle& handle) {
    handle = NO_HANDLE;
    // No O_TRUNC here: the file is cut only once it is ours, so that a
    // refused open never empties a file another process is writing.
    const int flags = access == OsAccess::Read ? O_RDONLY : (O_WRONLY | O_CREAT);
    int fd;
    do fd = posixCalls.open(name, flags | O_CLOEXEC | O_NOCTTY, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return OpenError(errno, name);

    struct stat status;
    if (posixCalls.fstat(fd, &status) < 0) {
        return FailAndClose(fd, WindowsErrorFromErrno(errno, PosixCallKind::Open), handle);
    }
    if (S_ISDIR(status.st_mode)) return FailAndClose(fd, OS_ERROR_ACCESS_DENIED, handle);
    RememberKind(fd, status.st_mode);

    // Stands in for opening without sharing: a second holder of the same
    // file is refused. Devices and pipes are shared by nature and stay so.
    if (S_ISREG(status.st_mode)) {
        int locked;
        do locked = posixCalls.flock(fd, LOCK_EX | LOCK_NB);
        while (locked < 0 && errno == EINTR);
        if (locked < 0 && errno == EWOULDBLOCK) {
            return FailAndClose(fd, OS_ERROR_SHARING_VIOLATION, handle);
        }
        // Any other lock failure means the file system keeps no such locks;
        // the open goes on without one.
    }

    if (access == OsAccess::Write && S_ISREG(status.st_mode)) {
        int cut;
        do cut = posixCalls.ftruncate(fd, 0);
        while (cut < 0 && errno == EINTR);
        if (cut < 0) return FailAndClose(fd, WindowsErrorFromErrno(errno, PosixCallKind::Write), handle);
    }
    if (access == OsAccess::Read && S_ISREG(status.st_mode)) ReadAheadAttach(fd);
    handle = fd;
    return 0;
}

uint32_t ReadAheadFromHost(OsHandle handle, uint8_t* into, int32_t room, int32_t& got) {
    for (;;) {
        const ssize_t read = posixCalls.read(handle, into, static_cast<size_t>(room));
        // An interrupted read took no bytes: asking again loses nothing.
        if (read < 0 && errno == EINTR) continue;
        got = read > 0 ? static_cast<int32_t>(read) : 0;
        return read < 0 ? WindowsErrorFromErrno(errno, PosixCallKind::Read) : 0;
    }
}

uint32_t HostRead(OsHandle handle, uint8_t* buffer, int32_t count, int32_t& done) {
    if (ReadAheadServes(handle)) return ReadAheadRead(buffer, count, done);
    // Pipes and terminals give what is there now, without waiting for more.
    ssize_t result;
    do result = posixCalls.read(handle, buffer, static_cast<size_t>(count));
    while (result < 0 && errno == EINTR);
    if (result < 0) {
        done = 0;
        return WindowsErrorFromErrno(errno, PosixCallKind::Read);
    }
    done = static_cast<int32_t>(result);
    return 0;
}

uint32_t HostWrite(OsHandle handle, const uint8_t* bytes, int32_t count, int32_t& done) {
    done = 0;
    while (done < count) {
        const ssize_t result = posixCalls.write(handle, bytes + done, static_cast<size_t>(count - done));
        if (result < 0) {
            if (errno == EINTR) continue;
            return WindowsErrorFromErrno(errno, PosixCallKind::Write);
        }
        // A device that takes nothing and reports no error cannot take the rest.
        if (result == 0) return OS_ERROR_WRITE_FAULT;
        done += static_cast<int32_t>(result);
    }
    return 0;
}

void HostClose(OsHandle handle) {
    ReadAheadDetach(handle);
    ForgetKind(handle);
    // A close that reports EINTR has released the descriptor on Linux; never retry.
    posixCalls.close(handle);
}

bool HostIsCharacterDevice(OsHandle handle) {
    bool characterDevice = false;
    if (KnownCharacterDevice(handle, characterDevice)) return characterDevice;
    struct stat status;
    return posixCalls.fstat(handle, &status) == 0 && S_ISCHR(status.st_mode);
}

}  // namespace korvane
