// The whole program, with every system call of the host going through a
// wrapper that counts the calls and can record them or fail one of them.
// A test program only; the product takes no arguments.
//
//   korvane_inject                               runs as korvane does
//   korvane_inject trace FILE                    also writes one line per call to FILE:
//                                                "INDEX KIND FD RESULT PATH" (FD -1 and
//                                                PATH "-" where the call has none)
//   korvane_inject fail INDEX KIND errno N       call INDEX, which must be a KIND call,
//                                                fails with errno N
//   korvane_inject fail INDEX KIND short [SIZE]  a read or write at INDEX takes less than
//                                                it is asked for: half of it (no SIZE, or
//                                                "half"), at most SIZE bytes (a number), or
//                                                one byte less ("less"); at least 1 byte
//   korvane_inject fail INDEX KIND zero          a read or write at INDEX takes nothing
//
// Calls are counted from 0 over all kinds, in the order the program makes
// them; retries after EINTR are calls of their own. When call INDEX is of
// another kind the plan no longer fits the run: the program says so on the
// standard error and exits with status 99.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "host/unix/syscalls.h"
#include "runtime/runtime.h"
#include "solver/run_solver.h"

namespace korvane::inject {
namespace {

enum class FaultMode { None, Errno, Short, Zero };

struct Plan {
    long index = -1;
    std::string kind;
    FaultMode mode = FaultMode::None;
    int error = 0;
    long shortSize = 0;  // for Short: at most this many bytes; 0 half; -1 one less
};

Plan plan;
long callCount = 0;
int traceFd = -1;

[[noreturn]] void Misfit(const char* what) {
    const std::string text = std::string("inject: ") + what + "\n";
    (void)!::write(2, text.data(), text.size());
    _exit(99);
}

void Trace(long index, const char* kind, int fd, long result, const char* path) {
    if (traceFd < 0) return;
    char line[4200];
    const int length = std::snprintf(line, sizeof line, "%ld %s %d %ld %s\n", index, kind, fd, result,
                                     path != nullptr ? path : "-");
    if (length > 0) (void)!::write(traceFd, line, static_cast<size_t>(length));
}

// The decision for the next call of the given kind.
FaultMode Decide(const char* kind, long& index) {
    index = callCount++;
    if (index != plan.index) return FaultMode::None;
    if (plan.kind != kind) Misfit(("call " + std::to_string(index) + " is " + kind + ", not " + plan.kind).c_str());
    return plan.mode;
}

// How much of count a short read or write takes.
size_t ShortCount(size_t count) {
    if (count <= 1) return count;
    if (plan.shortSize == 0) return count / 2;
    if (plan.shortSize < 0) return count - 1;
    return count < static_cast<size_t>(plan.shortSize) ? count : static_cast<size_t>(plan.shortSize);
}

template <typename Result>
Result Fail() {
    errno = plan.error;
    return static_cast<Result>(-1);
}

int Open(const char* path, int flags, mode_t mode) {
    long index;
    if (Decide("open", index) == FaultMode::Errno) return Fail<int>();
    const int result = REAL_POSIX_CALLS.open(path, flags, mode);
    Trace(index, "open", -1, result, path);
    return result;
}

ssize_t Read(int fd, void* buffer, size_t count) {
    long index;
    ssize_t result = -1;
    switch (Decide("read", index)) {
        case FaultMode::Errno: return Fail<ssize_t>();
        case FaultMode::Zero: return 0;
        case FaultMode::Short: result = REAL_POSIX_CALLS.read(fd, buffer, ShortCount(count)); break;
        case FaultMode::None: result = REAL_POSIX_CALLS.read(fd, buffer, count); break;
    }
    Trace(index, "read", fd, static_cast<long>(result), nullptr);
    return result;
}

ssize_t Write(int fd, const void* bytes, size_t count) {
    long index;
    ssize_t result = -1;
    switch (Decide("write", index)) {
        case FaultMode::Errno: return Fail<ssize_t>();
        case FaultMode::Zero: return 0;
        case FaultMode::Short: result = REAL_POSIX_CALLS.write(fd, bytes, ShortCount(count)); break;
        case FaultMode::None: result = REAL_POSIX_CALLS.write(fd, bytes, count); break;
    }
    Trace(index, "write", fd, static_cast<long>(result), nullptr);
    return result;
}

int Close(int fd) {
    long index;
    if (Decide("close", index) == FaultMode::Errno) {
        // A failed close on Linux has released the descriptor all the same.
        REAL_POSIX_CALLS.close(fd);
        return Fail<int>();
    }
    const int result = REAL_POSIX_CALLS.close(fd);
    Trace(index, "close", fd, result, nullptr);
    return result;
}

int Fstat(int fd, struct stat* status) {
    long index;
    if (Decide("fstat", index) == FaultMode::Errno) return Fail<int>();
    const int result = REAL_POSIX_CALLS.fstat(fd, status);
    Trace(index, "fstat", fd, result, nullptr);
    return result;
}

int Stat(const char* path, struct stat* status) {
    long index;
    if (Decide("stat", index) == FaultMode::Errno) return Fail<int>();
    const int result = REAL_POSIX_CALLS.stat(path, status);
    Trace(index, "stat", -1, result, path);
    return result;
}

int Flock(int fd, int operation) {
    long index;
    if (Decide("flock", index) == FaultMode::Errno) return Fail<int>();
    const int result = REAL_POSIX_CALLS.flock(fd, operation);
    Trace(index, "flock", fd, result, nullptr);
    return result;
}

int Ftruncate(int fd, off_t length) {
    long index;
    if (Decide("ftruncate", index) == FaultMode::Errno) return Fail<int>();
    const int result = REAL_POSIX_CALLS.ftruncate(fd, length);
    Trace(index, "ftruncate", fd, result, nullptr);
    return result;
}

void ReadPlan(int argc, char** argv) {
    if (argc == 1) return;
    const std::string command = argv[1];
    if (command == "trace" && argc == 3) {
        const int fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) Misfit("cannot open the trace file");
        // Far above the descriptors the program gets, so that tracing does
        // not change them.
        traceFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 200);
        ::close(fd);
        if (traceFd < 0) Misfit("cannot move the trace file");
        return;
    }
    if (command == "fail" && (argc == 5 || argc == 6)) {
        plan.index = std::strtol(argv[2], nullptr, 10);
        plan.kind = argv[3];
        const std::string mode = argv[4];
        if (mode == "errno" && argc == 6) {
            plan.mode = FaultMode::Errno;
            plan.error = static_cast<int>(std::strtol(argv[5], nullptr, 10));
            return;
        }
        const bool transfer = plan.kind == "read" || plan.kind == "write";
        if (mode == "zero" && argc == 5 && transfer) {
            plan.mode = FaultMode::Zero;
            return;
        }
        if (mode == "short" && transfer) {
            plan.mode = FaultMode::Short;
            const std::string size = argc == 6 ? argv[5] : "half";
            plan.shortSize = size == "half" ? 0 : size == "less" ? -1 : std::strtol(size.c_str(), nullptr, 10);
            if (plan.shortSize > 0 || size == "half" || size == "less") return;
        }
    }
    Misfit("usage: korvane_inject [trace FILE | fail INDEX KIND (errno N | short [half|less|SIZE] | zero)]");
}

}  // namespace
}  // namespace korvane::inject

int main(int argc, char** argv) {
    using namespace korvane::inject;
    ReadPlan(argc, argv);
    // The large-page hint is only advice: its failure changes nothing to fault.
    korvane::posixCalls = {Open, Read, Write, Close, Fstat, Stat, Flock, Ftruncate,
                           korvane::REAL_POSIX_CALLS.madvise};
    korvane::ProgramEntry(korvane::RunSolver);
}
