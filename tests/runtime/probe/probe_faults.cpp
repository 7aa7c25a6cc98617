// The faulting actions that are the same on every host, and the table of the
// actions' names. Operands are volatile so that the fault happens at run time.
#include "tests/runtime/probe/probe_faults.h"

#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "tests/runtime/probe/probe.h"

#include "probe_processor.h"

namespace korvane::probe {

volatile int integerSeven = 7;
volatile int integerZero = 0;
volatile int integerSink;
volatile double floatOne = 1.0;
volatile double floatZero = 0.0;
volatile double floatThree = 3.0;
volatile double floatHuge = DBL_MAX;
volatile double floatTiny = DBL_MIN;
volatile double floatSink;

namespace {

volatile int integerMin = INT_MIN;
volatile int integerMinusOne = -1;
int* volatile nullTarget = nullptr;
// A routine pointer into the first page, which is never mapped, as a null
// record's field gives; at address 0 itself a stop has no place to report.
void (*volatile strayRoutine)() = reinterpret_cast<void (*)()>(uintptr_t{0x100});
volatile int endlessDepth = -1;

struct ActionName {
    const char* name;
    Action action;
    bool takesNumber;
};

constexpr ActionName ACTIONS[] = {
    {"stop", Action::Stop, true},
    {"divide", Action::Divide, false},
    {"overflow", Action::Overflow, false},
    {"null", Action::Null, false},
    {"null-page-call", Action::NullPageCall, false},
    {"illegal", Action::Illegal, false},
    {"privileged", Action::Privileged, false},
    {"port-input", Action::PortInput, false},
    {"breakpoint", Action::Breakpoint, false},
    {"single-step", Action::SingleStep, false},
    {"bus", Action::Bus, false},
    {"float-divide", Action::FloatDivide, false},
    {"float-overflow", Action::FloatOverflow, false},
    {"float-underflow", Action::FloatUnderflow, false},
    {"float-invalid", Action::FloatInvalid, false},
    {"float-inexact", Action::FloatInexact, false},
    {"stack", Action::Stack, false},
    {"deep", Action::Deep, true},
    {"broken-link", Action::BrokenLink, false},
    {"fault-in-stop", Action::FaultInStop, true},
    {"sent-signal", Action::SentSignal, false},
};

}  // namespace

bool ParseAction(int argc, char** argv, int next) {
    if (next >= argc) return false;
    for (const ActionName& entry : ACTIONS) {
        if (std::strcmp(argv[next], entry.name) != 0) continue;
        request.action = entry.action;
        if (!entry.takesNumber) return next + 1 == argc;
        if (next + 2 != argc) return false;
        request.number = static_cast<uint32_t>(std::strtoul(argv[next + 1], nullptr, 10));
        return true;
    }
    return false;
}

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

// The call pushes its return address and faults at an address where no
// routine lies: the walk must take the caller from the top of the stack.
KEEP_FAULT void CallIntoNullPage() {
    FRAME_FENCE();
    strayRoutine();
    FRAME_FENCE();
}

KEEP_FAULT void ExecuteUndefined() {
    FRAME_FENCE();
    EXECUTE_UNDEFINED();
    FRAME_FENCE();
}

KEEP_FAULT void ExecutePrivileged() {
    FRAME_FENCE();
    EXECUTE_PRIVILEGED();
    FRAME_FENCE();
}

KEEP_FAULT void ReadPort() {
    FRAME_FENCE();
    READ_PORT();
    FRAME_FENCE();
}

KEEP_FAULT void ExecuteBreakpoint() {
    FRAME_FENCE();
    EXECUTE_BREAKPOINT();
    FRAME_FENCE();
}

KEEP_FAULT void StepOnce() {
    FRAME_FENCE();
    SET_TRACE_FLAG();
    FRAME_FENCE();
}

// The depth test only keeps the recursion from being provably endless.
KEEP_FAULT int RecurseWithoutEnd(int depth) {
    if (depth == 0) PrepareEndlessRecursion();
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth == endlessDepth) return pad[0];
    int result = RecurseWithoutEnd(depth + 1);
    asm volatile("" : "+r"(result));  // no tail call: every level keeps its frame
    return result + pad[0];
}

KEEP_FAULT int Nest(int depth) {
    FRAME_FENCE();
    const int result = depth <= 1 ? NEST_FAULT() : Nest(depth - 1);
    FRAME_FENCE();  // also keeps the call from becoming a jump
    return result;
}

}  // namespace korvane::probe
