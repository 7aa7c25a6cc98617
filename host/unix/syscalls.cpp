#include "host/unix/syscalls.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/file.h>
#include <unistd.h>

namespace korvane {
namespace {

// open is variadic; the table holds a fixed signature.
int RealOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

}  // namespace

const PosixCalls REAL_POSIX_CALLS = {
    RealOpen, ::read, ::write, ::close, ::fstat, ::stat, ::flock, ::ftruncate, ::madvise,
};

PosixCalls posixCalls = REAL_POSIX_CALLS;

}  // namespace korvane
