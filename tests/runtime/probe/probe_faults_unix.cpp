// The probe's faulting actions that are the POSIX host's own; the others are
// in probe_faults.cpp.
#include <cfenv>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include "host/unix/syscalls.h"
#include "tests/runtime/probe/probe.h"
#include "tests/runtime/probe/probe_faults.h"

#include "probe_processor.h"

namespace korvane::probe {
namespace {

// Exit status for a probe whose mapped file cannot be set up, ending it without any fault.
constexpr int SETUP_FAILED_STATUS = 70;
// 8 MiB, the soft stack limit used when the current one is unlimited or larger.
constexpr rlim_t STACK_LIMIT = 8 * 1024 * 1024;

int* volatile nullTarget = nullptr;

// Has write's signature; once MakeWritesFault installs it, every write faults in this frame, and
// the return is never reached.
KEEP_FAULT ssize_t FaultingWrite(int, const void*, size_t) {
    FRAME_FENCE();
    *nullTarget = 1;
    FRAME_FENCE();
    return -1;
}

}  // namespace

// A bounded limit keeps the recursion short where the stack is unlimited.
void PrepareEndlessRecursion() {
    rlimit limit;
    if (getrlimit(RLIMIT_STACK, &limit) != 0) return;
    // A finite limit of at most 8 MiB already ends the recursion soon; only the soft limit is
    // lowered, the hard limit stays.
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= STACK_LIMIT) return;
    limit.rlim_cur = STACK_LIMIT;
    setrlimit(RLIMIT_STACK, &limit);
}

KEEP_FAULT void ReadPastMappedFile() {
    FRAME_FENCE();
    const int fd = open("probe.map", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The file was just truncated to zero length, so the whole mapped page lies past its end and a
    // read of it raises SIGBUS.
    void* page = fd < 0 ? MAP_FAILED : mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
    if (page == MAP_FAILED) _exit(SETUP_FAILED_STATUS);
    integerSink = *static_cast<volatile char*>(page);  // the file is empty
    FRAME_FENCE();
}

KEEP_FAULT void FloatDivideByZero() {
    FRAME_FENCE();
    // Only this one exception is unmasked, so the division below traps with SIGFPE instead of
    // giving infinity.
    feenableexcept(FE_DIVBYZERO);
    floatSink = floatOne / floatZero;
    FRAME_FENCE();
}

KEEP_FAULT void FloatOverflow() {
    FRAME_FENCE();
    feenableexcept(FE_OVERFLOW);
    floatSink = floatHuge * floatHuge;
    FRAME_FENCE();
}

KEEP_FAULT void FloatUnderflow() {
    FRAME_FENCE();
    feenableexcept(FE_UNDERFLOW);
    floatSink = floatTiny * floatTiny;
    FRAME_FENCE();
}

KEEP_FAULT void FloatInvalid() {
    FRAME_FENCE();
    feenableexcept(FE_INVALID);
    floatSink = floatZero / floatZero;
    FRAME_FENCE();
}

KEEP_FAULT void FloatInexact() {
    FRAME_FENCE();
    feenableexcept(FE_INEXACT);
    // One third is not exact in binary, so the quotient is rounded and raises the inexact
    // exception.
    floatSink = floatOne / floatThree;
    FRAME_FENCE();
}

KEEP_FAULT void DivideWithBrokenLink() { BREAK_LINK_AND_FAULT(); }

// Every later write made through posixCalls runs FaultingWrite and faults.
void MakeWritesFault() { posixCalls.write = FaultingWrite; }

// The signal is sent by raise, so no instruction of the process faults.
void SendSegmentationSignal() { raise(SIGSEGV); }

}  // namespace korvane::probe
