// The probe's faulting actions that are the Windows host's own; the others
// are in tests/runtime/probe/probe_faults.cpp. Actions this host cannot
// provoke end the probe with NOT_AVAILABLE_STATUS.
#include <windows.h>

#include "host/win32/win32_calls.h"
#include "tests/runtime/probe/probe.h"
#include "tests/runtime/probe/probe_faults.h"

#include "probe_processor.h"

namespace korvane::probe {
namespace {

constexpr UINT NOT_AVAILABLE_STATUS = 70;
constexpr uint32_t MXCSR_DIVIDE_BY_ZERO_MASK = 0x200;
constexpr uint32_t MXCSR_OVERFLOW_MASK = 0x400;
constexpr uint32_t MXCSR_UNDERFLOW_MASK = 0x800;
constexpr uint32_t MXCSR_INVALID_MASK = 0x80;
constexpr uint32_t MXCSR_INEXACT_MASK = 0x1000;

int* volatile nullTarget = nullptr;

void NotAvailable() { ExitProcess(NOT_AVAILABLE_STATUS); }

// The arithmetic raises the exception whose mask bit is cleared.
void Unmask(uint32_t mask) {
    uint32_t mxcsr;
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr &= ~mask;
    asm volatile("ldmxcsr %0" : : "m"(mxcsr));
    UnmaskX87(mask);
}

KEEP_FAULT BOOL WINAPI FaultingWrite(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) {
    FRAME_FENCE();
    *nullTarget = 1;
    FRAME_FENCE();
    return FALSE;
}

}  // namespace

// The stack overflows soon at its reserved size.
void PrepareEndlessRecursion() {}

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

// The broken frame link and the sent signal have no counterpart here.
void DivideWithBrokenLink() { NotAvailable(); }
void SendSegmentationSignal() { NotAvailable(); }

void MakeWritesFault() { win32Calls.writeFile = FaultingWrite; }

}  // namespace korvane::probe
