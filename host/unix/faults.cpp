// Faults on a Unix-like host: the fault signals are caught on a signal
// stack of their own, sorted by meaning and handed to the program's filter.
// A fault the filter takes resumes the thread in the resume routine on the
// resume stack, as though the faulting instruction had called it; a fault it
// declines gets the signal's default action, which ends the process (a
// breakpoint too, whose trap comes after its instruction has run). The
// soft CPU-time limit (SIGXCPU) is taken as a fault of the instruction it
// came at, so that it too ends in a report. The handler uses only
// async-signal-safe calls.
#include <csetjmp>
#include <csignal>
#include <cstring>

#include "facts/unix_fault_signals.h"
#include "host/host.h"
#include "host/unix/fault_record.h"
#include "host/unix/signal_origin.h"
#include "host/processor.h"
#include "host/resume_stack.h"

namespace korvane {
namespace {

// A memory fault this close to the stack pointer is the stack running out.
constexpr uintptr_t STACK_OVERFLOW_REACH = 64 * 1024;

// The handler runs here, so that it still runs when the stack has run out.
alignas(4096) uint8_t signalStack[64 * 1024];
struct sigaction previousActions[FAULT_SIGNAL_COUNT];

FaultFilterRoutine faultFilter = nullptr;
void (*resumeRoutine)() = nullptr;
ResumeStack resumeStack = {};
uint32_t resumedFaults = 0;

sigjmp_buf guardJump;
volatile sig_atomic_t guardActive = 0;

// The handler stays installed once it is. Releasing the faults clears caught
// instead of installing the earlier actions again, which would cost a system
// call per signal at the end of every run; a fault after that puts its
// signal's earlier action back and meets it, as it would have.
volatile sig_atomic_t caught = 0;
// The signals whose action is the handler now.
bool handlerInstalled[FAULT_SIGNAL_COUNT] = {};

bool NearStackPointer(const void* address, uintptr_t sp) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    return (at > sp ? at - sp : sp - at) <= STACK_OVERFLOW_REACH;
}

FaultKind ArithmeticFaultKind(int code) {
    for (const ArithmeticFault& fault : ARITHMETIC_FAULTS) {
        if (fault.code == code) return fault.kind;
    }
    return FaultKind::Other;
}

FaultKind KindOf(int signal, const siginfo_t& info, const FaultRecord& record) {
    switch (signal) {
        case SIGFPE:
            if (info.si_code == FPE_INTDIV && DivideErrorIsOverflow(record)) return FaultKind::IntegerOverflow;
            return ArithmeticFaultKind(info.si_code);
        case SIGSEGV:
            if (RaisedByKernelAlone(info) && IsPrivilegedInstruction(FaultAddress(record))) {
                return FaultKind::PrivilegedInstruction;
            }
            return NearStackPointer(info.si_addr, FaultStackPointer(record)) ? FaultKind::StackOverflow
                                                                             : FaultKind::AccessViolation;
        case SIGILL:
            // On 64-bit ARM a privileged instruction comes with the code of
            // an undefined one.
            if (info.si_code == ILL_PRVOPC || info.si_code == ILL_PRVREG ||
                IsPrivilegedInstruction(FaultAddress(record))) {
                return FaultKind::PrivilegedInstruction;
            }
            return FaultKind::IllegalInstruction;
        case SIGTRAP:
            return FaultKind::Trap;
        case SIGXCPU:
            return FaultKind::CpuTimeLimit;
        default:
            return FaultKind::AccessViolation;  // SIGBUS: memory that cannot be reached
    }
}

// A breakpoint instruction traps after it has run; the fault is still its.
const void* FaultingInstruction(int signal, const siginfo_t& info, const FaultRecord& record) {
    const uint8_t* at = FaultAddress(record);
    return signal == SIGTRAP && RaisedByKernelAlone(info) ? BreakpointBefore(at) : at;
}

// Whether the signal comes again by itself once the handler returns: a
// fault does, when its instruction is retried; a sent signal, the time
// limit's (until the next second of work) and a breakpoint's trap, which
// comes after the breakpoint has run, do not, and are sent again.
bool ComesAgain(int signal, const siginfo_t& info, const FaultRecord& record) {
    return info.si_code > 0 && signal != SIGXCPU && FaultingInstruction(signal, info, record) == FaultAddress(record);
}

void ForgetHandler(int signal) {
    for (int i = 0; i < FAULT_SIGNAL_COUNT; ++i) {
        if (FAULT_SIGNALS[i] == signal) handlerInstalled[i] = false;
    }
}

// The host's own handling from now on: the fault comes again when the
// instruction is retried, and ends the process.
void LeaveToDefault(int signal) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    ForgetHandler(signal);
}

// The action that was there before HostCatchFaults, back in place.
void RestorePrevious(int signal) {
    for (int i = 0; i < FAULT_SIGNAL_COUNT; ++i) {
        if (FAULT_SIGNALS[i] == signal) sigaction(signal, &previousActions[i], nullptr);
    }
    ForgetHandler(signal);
}

void OnFaultSignal(int signal, siginfo_t* info, void* context) {
    FaultRecord record = {static_cast<ucontext_t*>(context)->uc_mcontext};
    if (caught == 0) {
        // The signal meets that action once the handler returns.
        RestorePrevious(signal);
        if (!ComesAgain(signal, *info, record)) raise(signal);
        return;
    }
    if (info->si_code <= 0) {
        // Sent by a process, not raised by an instruction: not a fault, so
        // the signal's own default action follows once the handler returns.
        LeaveToDefault(signal);
        raise(signal);
        return;
    }
    if (guardActive != 0) {
        guardActive = 0;
        siglongjmp(guardJump, 1);
    }
    const void* instruction = FaultingInstruction(signal, *info, record);
    if (faultFilter == nullptr || resumeStack.sliceCount == 0 ||
        !faultFilter(KindOf(signal, *info, record), instruction)) {
        LeaveToDefault(signal);
        if (!ComesAgain(signal, *info, record)) raise(signal);
        return;
    }
    // Turns the return from this handler into a call of the resume routine
    // made by the faulting instruction, on the next slice of the resume stack.
    ResumeAsCall(record, resumeRoutine, NextResumeSliceTop(resumeStack, resumedFaults));
}

}  // namespace

void HostCatchFaults(FaultFilterRoutine filter, void (*resume)(), const ResumeStack& stack) {
    faultFilter = filter;
    resumeRoutine = resume;
    resumeStack = stack;
    resumedFaults = 0;  // a new resume stack is taken from its top
    AnnounceResumeStack(stack);

    stack_t alternate;
    std::memset(&alternate, 0, sizeof alternate);
    alternate.ss_sp = signalStack;
    alternate.ss_size = sizeof signalStack;
    sigaltstack(&alternate, nullptr);

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnFaultSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : FAULT_SIGNALS) sigaddset(&action.sa_mask, signal);
    for (int i = 0; i < FAULT_SIGNAL_COUNT; ++i) {
        if (handlerInstalled[i]) continue;
        sigaction(FAULT_SIGNALS[i], &action, &previousActions[i]);
        handlerInstalled[i] = true;
    }
    caught = 1;
}

void HostReleaseFaults() {
    caught = 0;
    faultFilter = nullptr;
}

bool HostRunGuarded(void (*body)(void*), void* context) {
    if (sigsetjmp(guardJump, 1) != 0) return false;  // the handler has cleared guardActive
    guardActive = 1;
    body(context);
    guardActive = 0;
    return true;
}

}  // namespace korvane
