// Usage: korvane_probe [log] ACTION [N]. With "log", the size of each write
// to standard output is appended, one decimal line each, to writes.log in the
// current directory.
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "host/unix/syscalls.h"
#include "runtime/runtime.h"
#include "tests/runtime/probe/probe.h"
#include "tests/runtime/probe/probe_faults.h"

namespace korvane::probe {
namespace {

constexpr int USAGE_STATUS = 64;

int writeLog = -1;

void AppendToLog(ssize_t size) {
    char digits[24];
    int length = 0;
    char line[24];
    int at = 0;
    if (size < 0) {
        line[at++] = '-';
        size = -size;
    }
    do {
        digits[length++] = static_cast<char>('0' + size % 10);
        size /= 10;
    } while (size != 0);
    while (length > 0) line[at++] = digits[--length];
    line[at++] = '\n';
    REAL_POSIX_CALLS.write(writeLog, line, static_cast<size_t>(at));
}

// Runs inside stops after faults too: write(2) only.
ssize_t LoggedWrite(int fd, const void* bytes, size_t count) {
    const ssize_t result = REAL_POSIX_CALLS.write(fd, bytes, count);
    if (fd == 1) AppendToLog(result);
    return result;
}

bool ParseRequest(int argc, char** argv) {
    int next = 1;
    if (next < argc && std::strcmp(argv[next], "log") == 0) {
        writeLog = open("writes.log", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (writeLog < 0) return false;
        posixCalls.write = LoggedWrite;
        ++next;
    }
    return ParseAction(argc, argv, next);
}

}  // namespace

Request request = {};

}  // namespace korvane::probe

int main(int argc, char** argv) {
    // Faults the probe lets through must not leave core files behind.
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (!korvane::probe::ParseRequest(argc, argv)) return korvane::probe::USAGE_STATUS;
    korvane::ProgramEntry(korvane::RunSolver);
}
