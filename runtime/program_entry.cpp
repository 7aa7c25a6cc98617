// The process entry: start-up, one run of the solver, the end.
#include "runtime/runtime.h"
#include "solver/solver.h"

namespace korvane {
namespace {

constexpr uintptr_t RESUME_SLICE_SIZE = 16 * 1024;

}  // namespace

void ProgramEntry() {
    ConsoleProgram = true;

    // A stop after a fault runs here, at the top of the stack above the
    // solver's frames: the stack below may have run out. One slice for each
    // fault the filter may take.
    alignas(16) uint8_t resumeArea[RESUME_SLICE_SIZE * MAX_PENDING_FAULTS];
    HostCatchFaults(FaultFilter, ResumeAfterFault, {resumeArea, RESUME_SLICE_SIZE, MAX_PENDING_FAULTS});

    processLayout.codeAddressBias = HostImageLoadBias();
    const uintptr_t stackHigh = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const uintptr_t reserve = HostStackReserve();
    processLayout.stackHigh = stackHigh;
    processLayout.stackLow = reserve < stackHigh ? stackHigh - reserve : 0;

    HostIgnoreBrokenPipes();
    InitRuntime();

    // RunSolver is entered with a null frame pointer, so its frame record
    // links to no caller and every walk of callers ends there. The call sits
    // here, in ProgramEntry, so its return address names ProgramEntry. Below
    // the red zone, aligned to 16; rbp goes twice to keep that alignment.
    void (*solver)() = RunSolver;
    asm volatile(
        "mov %%rsp, %%rbx\n\t"
        "lea -128(%%rsp), %%rsp\n\t"
        "and $-16, %%rsp\n\t"
        "push %%rbp\n\t"
        "push %%rbp\n\t"
        "xor %%ebp, %%ebp\n\t"
        "call *%%rax\n\t"
        "pop %%rbp\n\t"
        "pop %%rbp\n\t"
        "mov %%rbx, %%rsp"
        : "+a"(solver)
        :
        : "rbx", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11", "memory", "cc", "xmm0", "xmm1", "xmm2",
          "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14",
          "xmm15", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");

    EndRun();
}

}  // namespace korvane
