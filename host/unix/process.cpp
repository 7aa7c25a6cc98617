// The process services of a Unix-like host: standard handles and exit.
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "host/host.h"
#include "host/unix/descriptor_kinds.h"
#include "host/unix/syscalls.h"

namespace korvane {

OsHandle HostStandardHandle(int which) {
    // A closed descriptor is no handle: a file opened later may take its
    // number, and must not then be taken for a standard handle. The one look
    // also tells the channels whether it is a device.
    struct stat status;
    if (posixCalls.fstat(which, &status) == 0) {
        RememberKind(which, status.st_mode);
    } else {
        ForgetKind(which);
        if (errno == EBADF) return NO_HANDLE;
    }
    return which;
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
