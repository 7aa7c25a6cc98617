// The read-ahead of regular files on this host: its cases
// (read_ahead_cases.h) with the file in memory behind the read call of the
// host's table.
#include <cerrno>

#include "host/unix/syscalls.h"
#include "tests/host/read_ahead_cases.h"

namespace korvane::test {
namespace {

ssize_t FakeRead(int fd, void* buffer, size_t count) {
    if (fd != FAKE_FILE) {
        errno = EBADF;
        return -1;
    }
    const std::optional<size_t> served = FakeFile::Serve(buffer, count);
    if (!served.has_value()) {
        errno = static_cast<int>(FakeFile::failureCode);
        return -1;
    }
    return static_cast<ssize_t>(*served);
}

}  // namespace

void ServeReadsFromFakeFile() { posixCalls.read = FakeRead; }
void RestoreHostReads() { posixCalls = REAL_POSIX_CALLS; }

std::vector<HostReadFailure> HostReadFailures() { return {{"EIO", EIO, OS_ERROR_READ_FAULT}}; }

}  // namespace korvane::test
