#include "host/unix/syscalls.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/file.h>
#include <unistd.h>

namespace korvane {
namespace {

// open and fcntl are variadic; the table holds fixed signatures.
int RealOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int RealFcntl(int fd, int command) { return ::fcntl(fd, command); }

}  // namespace

const PosixCalls REAL_POSIX_CALLS = {
    RealOpen, ::read, ::write, ::close, ::fstat, ::stat, ::flock, ::ftruncate, RealFcntl, ::madvise,
};

PosixCalls posixCalls = REAL_POSIX_CALLS;

}  // namespace korvane
