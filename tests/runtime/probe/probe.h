// korvane_probe: the program's run-time frame with the solver replaced by
// one action named on the command line, so that tests reach the stops and
// faults that the solver itself never causes.
#pragma once

#include <cstdint>

namespace korvane::probe {

enum class Action {
    Stop,             // stop N: a stop with number N, taken as CheckIo takes it
    Divide,           // integer division by zero
    Overflow,         // integer division whose quotient does not fit
    Null,             // a write through a null pointer
    NullPageCall,     // a call through a routine pointer into the null page
    Illegal,          // an undefined instruction
    Privileged,       // an instruction reserved to the kernel
    PortInput,        // an IN from an I/O port, with a prefix in front
    Breakpoint,       // a breakpoint instruction
    SingleStep,       // one instruction run with the trace flag set
    Bus,              // a read of a mapped page past the end of its file
    FloatDivide,      // floating-point division by zero, exceptions unmasked
    FloatOverflow,
    FloatUnderflow,
    FloatInvalid,
    FloatInexact,
    Stack,            // recursion without end
    Deep,             // deep N: N nested calls, the innermost dividing by zero
    BrokenLink,       // a division by zero with a frame pointer that leads nowhere
    FaultInStop,      // stop N while every write to a handle faults
    SentSignal,       // a SIGSEGV sent to the process: a signal, not a fault
};

struct Request {
    Action action;
    uint32_t number;
};

extern Request request;

// The faulting actions; each faults in its own frame.
void DivideByZero();
void DivideOverflowing();
void WriteThroughNull();
void CallIntoNullPage();
void ExecuteUndefined();
void ExecutePrivileged();
void ReadPort();
void ExecuteBreakpoint();
void StepOnce();
void ReadPastMappedFile();
void FloatDivideByZero();
void FloatOverflow();
void FloatUnderflow();
void FloatInvalid();
void FloatInexact();
int RecurseWithoutEnd(int depth);
int Nest(int depth);
void DivideWithBrokenLink();
void MakeWritesFault();
void SendSegmentationSignal();

}  // namespace korvane::probe

namespace korvane {

// The probe's body, which ProgramEntry runs in place of the solver's. It has
// the solver's name, so that the reports of both name the same function; the
// probe links no solver.
void RunSolver();

}  // namespace korvane
