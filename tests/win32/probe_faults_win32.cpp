// The probe's faulting actions on Windows. Each is a real call (noipa) that
// faults in its own frame; operands are volatile so that the fault happens
// at run time. Actions this host cannot provoke end the probe with
// NOT_AVAILABLE_STATUS.
#include <windows.h>

#include <climits>
#include <cfloat>

#include "host/win32/win32_calls.h"
#include "tests/runtime/probe/probe.h"

#define KEEP_FAULT __attribute__((noipa))

// The compiler may build a routine's frame late and take it down early,
// around the very instruction that faults; a fence at either end holds it.
#define FRAME_FENCE() asm volatile("" : : "r"(__builtin_frame_address(0)) : "memory")

// An x87 exception waits for the unit's next instruction; this one is still
// in the faulting routine's frame.
#if defined(__i386__)
#define RAISE_PENDING_FLOAT() asm volatile("fwait" : : : "memory")
#else
#define RAISE_PENDING_FLOAT()
#endif

namespace korvane::probe {
namespace {

constexpr UINT NOT_AVAILABLE_STATUS = 70;
constexpr uint32_t MXCSR_DIVIDE_BY_ZERO_MASK = 0x200;
constexpr uint32_t MXCSR_OVERFLOW_MASK = 0x400;
constexpr uint32_t MXCSR_UNDERFLOW_MASK = 0x800;
constexpr uint32_t MXCSR_INVALID_MASK = 0x80;
constexpr uint32_t MXCSR_INEXACT_MASK = 0x1000;

volatile int integerSeven = 7;  // 1 / x would compile to a comparison
volatile int integerZero = 0;
volatile int integerMin = INT_MIN;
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

void NotAvailable() { ExitProcess(NOT_AVAILABLE_STATUS); }

// The arithmetic raises the exception whose mask bit is cleared. The 32-bit
// build computes doubles on the x87 unit, whose control word holds the same
// masks seven bits lower.
void Unmask(uint32_t mask) {
    uint32_t mxcsr;
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr &= ~mask;
    asm volatile("ldmxcsr %0" : : "m"(mxcsr));
#if defined(__i386__)
    uint16_t control;
    asm volatile("fnstcw %0" : "=m"(control));
    control &= static_cast<uint16_t>(~(mask >> 7));
    asm volatile("fldcw %0" : : "m"(control));
#endif
}

KEEP_FAULT BOOL WINAPI FaultingWrite(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) {
    FRAME_FENCE();
    *nullTarget = 1;
    FRAME_FENCE();
    return FALSE;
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
    asm volatile(".byte 0x3E\n\tinb $0x80, %%al" : : : "eax");  // a DS prefix, then IN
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
#if defined(_WIN64)
    asm volatile("pushfq\n\torq $0x100, (%%rsp)\n\tpopfq\n\tnop" : : : "memory", "cc");
#else
    asm volatile("pushfl\n\torl $0x100, (%%esp)\n\tpopfl\n\tnop" : : : "memory", "cc");
#endif
    FRAME_FENCE();
}

// Reserved but never committed: the address exists, the page does not.
KEEP_FAULT void ReadPastMappedFile() {
    FRAME_FENCE();
    void* page = VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_READWRITE);
    if (page == nullptr) NotAvailable();
    integerSink = *static_cast<volatile char*>(page);
    FRAME_FENCE();
}

KEEP_FAULT void FloatDivideByZero() {
    FRAME_FENCE();
    Unmask(MXCSR_DIVIDE_BY_ZERO_MASK);
    floatSink = floatOne / floatZero;
    RAISE_PENDING_FLOAT();
    FRAME_FENCE();
}

KEEP_FAULT void FloatOverflow() {
    FRAME_FENCE();
    Unmask(MXCSR_OVERFLOW_MASK);
    floatSink = floatHuge * floatHuge;
    RAISE_PENDING_FLOAT();
    FRAME_FENCE();
}

KEEP_FAULT void FloatUnderflow() {
    FRAME_FENCE();
    Unmask(MXCSR_UNDERFLOW_MASK);
    floatSink = floatTiny * floatTiny;
    RAISE_PENDING_FLOAT();
    FRAME_FENCE();
}

KEEP_FAULT void FloatInvalid() {
    FRAME_FENCE();
    Unmask(MXCSR_INVALID_MASK);
    floatSink = floatZero / floatZero;
    RAISE_PENDING_FLOAT();
    FRAME_FENCE();
}

KEEP_FAULT void FloatInexact() {
    FRAME_FENCE();
    Unmask(MXCSR_INEXACT_MASK);
    floatSink = floatOne / floatThree;
    RAISE_PENDING_FLOAT();
    FRAME_FENCE();
}

// The depth test only keeps the recursion from being provably endless.
KEEP_FAULT int RecurseWithoutEnd(int depth) {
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

// The broken frame link and the sent signal have no counterpart here.
void DivideWithBrokenLink() { NotAvailable(); }
void SendSegmentationSignal() { NotAvailable(); }

void MakeWritesFault() { win32Calls.writeFile = FaultingWrite; }

}  // namespace korvane::probe
