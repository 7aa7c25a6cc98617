// The faulting actions. Each is a real call (noipa) that faults in its own
// frame. Operands are volatile so that the fault happens at run time, and the
// sanitizers are kept out where they would report the fault before the
// processor raises it.
#include <cfenv>
#include <cfloat>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include "host/posix/syscalls.h"
#include "tests/runtime/probe/probe.h"

#define KEEP_FAULT __attribute__((noipa, no_sanitize("address", "undefined")))

// The compiler may leave out the frame record of a routine that needs no
// stack, or build it late and take it down early, around the very instruction
// that faults. A fence at either end holds it in place for the whole body.
#define FRAME_FENCE() asm volatile("" : : "r"(__builtin_frame_address(0)) : "memory")

namespace korvane::probe {
namespace {

constexpr int SETUP_FAILED_STATUS = 70;
constexpr rlim_t STACK_LIMIT = 8 * 1024 * 1024;

volatile int integerSeven = 7;  // 1 / x would compile to a comparison
volatile int integerZero = 0;
volatile int integerMin = INT32_MIN;
volatile int integerMinusOne = -1;
volatile int integerSink;
int* volatile nullTarget = nullptr;
volatile double floatOne = 1.0;
volatile double floatZero = 0.0;
volatile double floatThree = 3.0;
volatile double floatHuge = DBL_MAX;
volatile double floatTiny = DBL_MIN;
volatile double floatSink;
volatile int endlessDepth = -1;

KEEP_FAULT ssize_t FaultingWrite(int, const void*, size_t) {
    FRAME_FENCE();
    *nullTarget = 1;
    FRAME_FENCE();
    return -1;
}

// A bounded limit keeps the recursion short where the stack is unlimited.
void BoundStack() {
    rlimit limit;
    if (getrlimit(RLIMIT_STACK, &limit) != 0) return;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= STACK_LIMIT) return;
    limit.rlim_cur = STACK_LIMIT;
    setrlimit(RLIMIT_STACK, &limit);
}

}  // namespace

KEEP_FAULT void DivideByZero() {
    FRAME_FENCE();
    integerSink = integerSeven / integerZero;
    FRAME_FENCE();
}

KEEP_FAULT void DivideOverflowing() {
    FRAME_FENCE();
    integerSink = integerMin / integerMinusOne;
    FRAME_FENCE();
}

KEEP_FAULT void WriteThroughNull() {
    FRAME_FENCE();
    *nullTarget = 1;
    FRAME_FENCE();
}

KEEP_FAULT void ExecuteUndefined() {
    FRAME_FENCE();
    __builtin_trap();
    FRAME_FENCE();
}

KEEP_FAULT void ExecutePrivileged() {
    FRAME_FENCE();
    asm volatile("hlt");
    FRAME_FENCE();
}

KEEP_FAULT void ReadPort() {
    FRAME_FENCE();
    asm volatile(".byte 0x3E\n\tinb $0x80, %%al" : : : "rax");  // a DS prefix, then IN
    FRAME_FENCE();
}

KEEP_FAULT void ExecuteBreakpoint() {
    FRAME_FENCE();
    asm volatile("int3");
    FRAME_FENCE();
}

// The trace flag makes the instruction after the one that sets it trap.
KEEP_FAULT void StepOnce() {
    FRAME_FENCE();
    asm volatile("pushfq\n\torq $0x100, (%%rsp)\n\tpopfq\n\tnop" : : : "memory", "cc");
    FRAME_FENCE();
}

KEEP_FAULT void ReadPastMappedFile() {
    FRAME_FENCE();
    const int fd = open("probe.map", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    void* page = fd < 0 ? MAP_FAILED : mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
    if (page == MAP_FAILED) _exit(SETUP_FAILED_STATUS);
    integerSink = *static_cast<volatile char*>(page);  // the file is empty
    FRAME_FENCE();
}

KEEP_FAULT void FloatDivideByZero() {
    FRAME_FENCE();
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
    floatSink = floatOne / floatThree;
    FRAME_FENCE();
}

// The depth test only keeps the recursion from being provably endless.
KEEP_FAULT int RecurseWithoutEnd(int depth) {
    if (depth == 0) BoundStack();
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth == endlessDepth) return pad[0];
    int result = RecurseWithoutEnd(depth + 1);
    asm volatile("" : "+r"(result));  // no tail call: every level keeps its frame
    return result + pad[0];
}

KEEP_FAULT int Nest(int depth) {
    FRAME_FENCE();
    const int result = depth <= 1 ? integerSeven / integerZero : Nest(depth - 1);
    FRAME_FENCE();  // also keeps the call from becoming a jump
    return result;
}

// The frame pointer is spoilt and the division follows in the same asm, so
// no code in between can use it.
KEEP_FAULT void DivideWithBrokenLink() {
    asm volatile(
        "mov $8, %%rbp\n\t"
        "xor %%ecx, %%ecx\n\t"
        "mov $1, %%eax\n\t"
        "cltd\n\t"
        "idiv %%ecx"
        :
        :
        : "rax", "rcx", "rdx", "memory");
}

void MakeWritesFault() { posixCalls.write = FaultingWrite; }

void SendSegmentationSignal() { raise(SIGSEGV); }

}  // namespace korvane::probe
