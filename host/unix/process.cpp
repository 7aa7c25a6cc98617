// The process services of a Unix-like host: standard handles and exit.
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "host/host.h"
#include "host/unix/syscalls.h"

namespace korvane {

OsHandle HostStandardHandle(int which) {
    // A closed descriptor is no handle: a file opened later may take its
    // number, and must not then be taken for a standard handle.
    return posixCalls.fcntl(which, F_GETFD) < 0 ? NO_HANDLE : which;
}

// Two signals end a process for what its own writes meet: a pipe whose
// reader has gone (SIGPIPE), and a file grown past the file-size limit
// (SIGXFSZ). Ignored, each write fails instead, with EPIPE or EFBIG, and the
// channel stores its write failure; the run stops with its number, report
// and status as after a full disk.
void HostLetWritesFail() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void HostExitProcess(uint32_t status) { _exit(static_cast<int>(status & 0xFF)); }

}  // namespace korvane
