// Faults on Windows. The unhandled-exception filter takes every fault that
// nothing else handles, as the program's platform provides. A stack overflow
// never gets that far: the search for handlers runs on the exhausted stack
// itself, so it is taken first, by a vectored handler, which the system
// calls before any frame-based search. The walk's guard is a vectored
// handler too, so that a fault inside the walk reaches nothing else.
// A taken fault resumes the thread in the resume routine on the resume
// stack, as though the faulting instruction had called it.
#include "host/win32/faults.h"

#include "host/host.h"
#include "host/processor.h"
#include "host/resume_stack.h"
#include "host/win32/exception_kinds.h"
#include "host/win32/fault_record.h"
#include "host/win32/win32_calls.h"

namespace korvane {
namespace {

constexpr LONG CONTINUE_EXECUTION = -1;
constexpr LONG CONTINUE_SEARCH = 0;
constexpr uint32_t STACK_OVERFLOW_CODE = 0xC00000FD;
constexpr uint32_t ACCESS_VIOLATION_CODE = 0xC0000005;

FaultFilterRoutine faultFilter = nullptr;
void (*resumeRoutine)() = nullptr;
ResumeStack resumeStack = {};
uint32_t resumedFaults = 0;
uintptr_t recordedCodeMode = 0;
PVOID vectoredHandler = nullptr;
DWORD catchingThread = 0;  // the thread that asked for its faults: the program's only one

alignas(16) CONTEXT lastTakenFault;
bool faultTaken = false;

alignas(16) CONTEXT guardReturn;
volatile bool guardActive = false;
volatile bool guardTripped = false;
volatile DWORD guardThread = 0;

// A prefetch never faults by its own fault; bytes that cannot be read count
// as no prefetch.
bool PrefetchAt(const uint8_t* instruction) {
    uint8_t bytes[16] = {};
    SIZE_T got = 0;
    if (!win32Calls.readProcessMemory(win32Calls.getCurrentProcess(), instruction, bytes, sizeof bytes, &got) ||
        got != sizeof bytes) {
        return false;
    }
    return IsPrefetch(bytes);
}

LONG TakeFault(EXCEPTION_POINTERS* information) {
    EXCEPTION_RECORD& record = *information->ExceptionRecord;
    FaultRecord registers = {*information->ContextRecord};
    if (faultFilter == nullptr || resumeStack.sliceCount == 0) return CONTINUE_SEARCH;
    if (FaultCodeMode(registers) != recordedCodeMode) return CONTINUE_SEARCH;
    const uint32_t code = record.ExceptionCode;
    const uint8_t* instruction = FaultAddress(registers);
    if (code == ACCESS_VIOLATION_CODE && PrefetchAt(instruction)) {
        record.ExceptionCode = 0;
        return CONTINUE_EXECUTION;
    }
    if (!faultFilter(KindOfException(code), instruction)) return CONTINUE_SEARCH;
    lastTakenFault = registers.context;
    faultTaken = true;
    // The thread goes on in the resume routine as though the faulting
    // instruction had called it, on the next slice of the resume stack.
    ResumeAsCall(registers, resumeRoutine, NextResumeSliceTop(resumeStack, resumedFaults));
    record.ExceptionCode = 0;
    return CONTINUE_EXECUTION;
}

LONG WINAPI UnhandledFault(EXCEPTION_POINTERS* information) { return TakeFault(information); }

// A fault of the processor or of memory, not an exception raised by a
// program's own call nor a notice: only those end a guarded body. Memory
// faults that the sorting leaves to other kinds count too: a page that cannot
// be read in, a guard page, a misaligned datum.
constexpr uint32_t IN_PAGE_ERROR_CODE = 0xC0000006;
constexpr uint32_t GUARD_PAGE_CODE = 0x80000001;
constexpr uint32_t MISALIGNMENT_CODE = 0x80000002;

bool IsProcessorFault(uint32_t code) {
    if (code == IN_PAGE_ERROR_CODE || code == GUARD_PAGE_CODE || code == MISALIGNMENT_CODE) return true;
    const FaultKind kind = KindOfException(code);
    return kind != FaultKind::Other && kind != FaultKind::Trap;
}

// Runs before any other handler, for every exception of every thread. A
// fault of the guarded body returns from HostRunGuarded with false; a stack
// overflow of the thread whose faults are caught is taken here. Anything
// else, and anything of another thread, goes on to the other handlers as it
// came: the saved registers belong to one thread and would wreck any other.
LONG WINAPI FirstLookAtFault(EXCEPTION_POINTERS* information) {
    const uint32_t code = information->ExceptionRecord->ExceptionCode;
    const DWORD thread = win32Calls.getCurrentThreadId();
    if (guardActive && thread == guardThread && IsProcessorFault(code)) {
        guardActive = false;
        guardTripped = true;
        *information->ContextRecord = guardReturn;
        return CONTINUE_EXECUTION;
    }
    if (code == STACK_OVERFLOW_CODE && faultFilter != nullptr && thread == catchingThread) {
        return TakeFault(information);
    }
    return CONTINUE_SEARCH;
}

}  // namespace

const CONTEXT* LastTakenFault() { return faultTaken ? &lastTakenFault : nullptr; }

void HostCatchFaults(FaultFilterRoutine filter, void (*resume)(), const ResumeStack& stack) {
    faultFilter = filter;
    resumeRoutine = resume;
    resumeStack = stack;
    resumedFaults = 0;  // a new resume stack is taken from its top
    recordedCodeMode = CurrentCodeMode();
    catchingThread = win32Calls.getCurrentThreadId();
    win32Calls.setUnhandledExceptionFilter(UnhandledFault);
    vectoredHandler = win32Calls.addVectoredExceptionHandler(1, FirstLookAtFault);
}

void HostReleaseFaults() {
    win32Calls.setUnhandledExceptionFilter(nullptr);
    if (vectoredHandler != nullptr) win32Calls.removeVectoredExceptionHandler(vectoredHandler);
    vectoredHandler = nullptr;
    faultFilter = nullptr;
}

// RtlCaptureContext returns here a second time when the handler puts its
// context back after a fault in the body. It is called directly, not through
// the table: like setjmp it records its caller's own frame, and a stand-in
// could only record its own, which is gone by the time the handler returns
// there.
bool HostRunGuarded(void (*body)(void*), void* context) {
    guardTripped = false;
    guardThread = win32Calls.getCurrentThreadId();
    RtlCaptureContext(&guardReturn);
    if (guardTripped) {
        guardTripped = false;
        return false;
    }
    // A guard needs its handler even outside the span in which faults are caught.
    if (vectoredHandler == nullptr) vectoredHandler = win32Calls.addVectoredExceptionHandler(1, FirstLookAtFault);
    guardActive = true;
    body(context);
    guardActive = false;
    return true;
}

}  // namespace korvane
