// The file, descriptor and memory calls of a Unix-like host go through this
// table, so that a test can replace one entry to fail a chosen call with a
// chosen errno or to count calls. The entries follow the system calls' own
// contracts. The signal calls (sigaction, sigaltstack, signal, raise), the
// limits' getrlimit, getauxval and _exit are made directly: none of them fails
// on a path that a test must reach.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace korvane {

struct PosixCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, size_t count);
    ssize_t (*write)(int fd, const void* bytes, size_t count);
    int (*close)(int fd);
    int (*fstat)(int fd, struct stat* status);
    int (*stat)(const char* path, struct stat* status);
    int (*flock)(int fd, int operation);
    int (*ftruncate)(int fd, off_t length);
    int (*madvise)(void* address, size_t length, int advice);
};

extern PosixCalls posixCalls;

// The real system calls, for restoring the table after a test.
extern const PosixCalls REAL_POSIX_CALLS;

}  // namespace korvane
