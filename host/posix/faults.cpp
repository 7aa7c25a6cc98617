// Faults on a POSIX host (x86-64): the fault signals are caught on a signal
// stack of their own, sorted by meaning and handed to the program's filter.
// A fault the filter takes resumes the thread in the resume routine on the
// resume stack, as though the faulting instruction had called it; a fault it
// declines gets the signal's default action, which ends the process. The
// handler uses only async-signal-safe calls.
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <ucontext.h>

#include "host/host.h"
#include "host/posix/divide_error.h"
#include "host/posix/privileged_instruction.h"

namespace korvane {
namespace {

constexpr int FAULT_SIGNALS[] = {SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGTRAP};
constexpr int FAULT_SIGNAL_COUNT = sizeof FAULT_SIGNALS / sizeof FAULT_SIGNALS[0];

// A memory fault this close to the stack pointer is the stack running out.
constexpr uintptr_t STACK_OVERFLOW_REACH = 64 * 1024;

constexpr uint8_t INT3_OPCODE = 0xCC;
constexpr greg_t TRAP_FLAG = 0x100;
constexpr greg_t DIRECTION_FLAG = 0x400;
constexpr uint32_t MXCSR_MASK_ALL = 0x1F80;
constexpr uint32_t MXCSR_FLAGS = 0x3F;
constexpr uint16_t X87_MASK_ALL = 0x3F;
constexpr uint16_t X87_FLAGS = 0x80FF;  // exception flags, stack fault, summary, busy

// The handler runs here, so that it still runs when the stack has run out.
alignas(16) uint8_t signalStack[64 * 1024];
struct sigaction previousActions[FAULT_SIGNAL_COUNT];

FaultFilterRoutine faultFilter = nullptr;
void (*resumeRoutine)() = nullptr;
ResumeStack resumeStack = {};
uint32_t resumedFaults = 0;

sigjmp_buf guardJump;
volatile sig_atomic_t guardActive = 0;

bool NearStackPointer(const void* address, greg_t stackPointer) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    const uintptr_t sp = static_cast<uintptr_t>(stackPointer);
    return (at > sp ? at - sp : sp - at) <= STACK_OVERFLOW_REACH;
}

FaultKind ArithmeticFaultKind(int code) {
    switch (code) {
        case FPE_INTDIV: return FaultKind::IntegerDivideByZero;
        case FPE_INTOVF: return FaultKind::IntegerOverflow;
        case FPE_FLTDIV: return FaultKind::FloatDivideByZero;
        case FPE_FLTOVF: return FaultKind::FloatOverflow;
        case FPE_FLTUND: return FaultKind::FloatUnderflow;
        case FPE_FLTRES: return FaultKind::FloatInexact;
        case FPE_FLTINV: return FaultKind::FloatInvalid;
        case FPE_FLTSUB: return FaultKind::FloatSubscript;
        default: return FaultKind::Other;
    }
}

DivideRegisters RegistersOf(const mcontext_t& machine) {
    constexpr int ENCODING_ORDER[16] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                                        REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
    DivideRegisters registers;
    for (int i = 0; i < 16; ++i) registers.values[i] = static_cast<uint64_t>(machine.gregs[ENCODING_ORDER[i]]);
    return registers;
}

FaultKind KindOf(int signal, const siginfo_t& info, const mcontext_t& machine) {
    switch (signal) {
        case SIGFPE:
            if (info.si_code == FPE_INTDIV &&
                DivisorIsNonzero(reinterpret_cast<const uint8_t*>(machine.gregs[REG_RIP]), RegistersOf(machine))) {
                return FaultKind::IntegerOverflow;
            }
            return ArithmeticFaultKind(info.si_code);
        case SIGSEGV:
            if (info.si_code == SI_KERNEL &&
                IsPrivilegedInstruction(reinterpret_cast<const uint8_t*>(machine.gregs[REG_RIP]))) {
                return FaultKind::PrivilegedInstruction;
            }
            return NearStackPointer(info.si_addr, machine.gregs[REG_RSP]) ? FaultKind::StackOverflow
                                                                         : FaultKind::AccessViolation;
        case SIGILL:
            return info.si_code == ILL_PRVOPC || info.si_code == ILL_PRVREG ? FaultKind::PrivilegedInstruction
                                                                           : FaultKind::IllegalInstruction;
        case SIGTRAP:
            return FaultKind::Trap;
        default:
            return FaultKind::AccessViolation;  // SIGBUS: memory that cannot be reached
    }
}

// A breakpoint instruction traps after it has run; the fault is still its.
const void* FaultingInstruction(int signal, const siginfo_t& info, const mcontext_t& machine) {
    const uint8_t* next = reinterpret_cast<const uint8_t*>(machine.gregs[REG_RIP]);
    if (signal == SIGTRAP && info.si_code == SI_KERNEL && next[-1] == INT3_OPCODE) return next - 1;
    return next;
}

// The host's own handling from now on: the fault comes again when the
// instruction is retried, and ends the process.
void LeaveToDefault(int signal) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// The stop that follows must not meet the fault's floating-point exceptions
// again, unmasked and pending as they were.
void ClearFloatExceptions(mcontext_t& machine) {
    if (machine.fpregs == nullptr) return;
    machine.fpregs->mxcsr = (machine.fpregs->mxcsr | MXCSR_MASK_ALL) & ~MXCSR_FLAGS;
    machine.fpregs->cwd |= X87_MASK_ALL;
    machine.fpregs->swd &= static_cast<uint16_t>(~X87_FLAGS);
}

// Turns the return from this handler into a call of the resume routine made
// by the faulting instruction, on the next slice of the resume stack; the
// frame pointer stays the fault's.
void ResumeInRoutine(mcontext_t& machine) {
    const uint32_t slice = resumedFaults < resumeStack.sliceCount ? resumedFaults : resumeStack.sliceCount - 1;
    ++resumedFaults;
    uint8_t* top = resumeStack.base + (resumeStack.sliceCount - slice) * resumeStack.sliceSize;
    uint8_t* returnSlot = top - sizeof(greg_t);  // the routine starts as after a call
    std::memcpy(returnSlot, &machine.gregs[REG_RIP], sizeof(greg_t));
    machine.gregs[REG_RSP] = reinterpret_cast<greg_t>(returnSlot);
    machine.gregs[REG_RIP] = reinterpret_cast<greg_t>(resumeRoutine);
    machine.gregs[REG_EFL] &= ~(DIRECTION_FLAG | TRAP_FLAG);  // the stop runs forward, without single steps
    ClearFloatExceptions(machine);
}

void OnFaultSignal(int signal, siginfo_t* info, void* context) {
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
    mcontext_t& machine = static_cast<ucontext_t*>(context)->uc_mcontext;
    const void* instruction = FaultingInstruction(signal, *info, machine);
    if (faultFilter == nullptr || resumeStack.sliceCount == 0 ||
        !faultFilter(KindOf(signal, *info, machine), instruction)) {
        LeaveToDefault(signal);
        return;
    }
    ResumeInRoutine(machine);
}

}  // namespace

void HostCatchFaults(FaultFilterRoutine filter, void (*resume)(), const ResumeStack& stack) {
    faultFilter = filter;
    resumeRoutine = resume;
    resumeStack = stack;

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
    for (int i = 0; i < FAULT_SIGNAL_COUNT; ++i) sigaction(FAULT_SIGNALS[i], &action, &previousActions[i]);
}

void HostReleaseFaults() {
    for (int i = 0; i < FAULT_SIGNAL_COUNT; ++i) sigaction(FAULT_SIGNALS[i], &previousActions[i], nullptr);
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
