// The probe's RunSolver: one action, called straight from here, so that the
// frame record current at a stop or fault links to RunSolver's. A stop is
// the program's own, at the caller's place.
#include "runtime/runtime.h"
#include "tests/runtime/probe/probe.h"

namespace korvane {

void RunSolver() {
    using probe::Action;
    const uint16_t number = static_cast<uint16_t>(probe::request.number);
    switch (probe::request.action) {
        case Action::Stop: StopRunAtCaller(number); break;
        case Action::Divide: probe::DivideByZero(); break;
        case Action::Overflow: probe::DivideOverflowing(); break;
        case Action::Null: probe::WriteThroughNull(); break;
        case Action::NullPageCall: probe::CallIntoNullPage(); break;
        case Action::Illegal: probe::ExecuteUndefined(); break;
        case Action::Privileged: probe::ExecutePrivileged(); break;
        case Action::PortInput: probe::ReadPort(); break;
        case Action::Breakpoint: probe::ExecuteBreakpoint(); break;
        case Action::SingleStep: probe::StepOnce(); break;
        case Action::Bus: probe::ReadPastMappedFile(); break;
        case Action::FloatDivide: probe::FloatDivideByZero(); break;
        case Action::FloatOverflow: probe::FloatOverflow(); break;
        case Action::FloatUnderflow: probe::FloatUnderflow(); break;
        case Action::FloatInvalid: probe::FloatInvalid(); break;
        case Action::FloatInexact: probe::FloatInexact(); break;
        case Action::Stack: probe::RecurseWithoutEnd(0); break;
        case Action::Deep: probe::Nest(static_cast<int>(probe::request.number)); break;
        case Action::BrokenLink: probe::DivideWithBrokenLink(); break;
        case Action::FaultInStop:
            probe::MakeWritesFault();
            StopRunAtCaller(number);
            break;
        case Action::SentSignal: probe::SendSegmentationSignal(); break;
    }
    // Something after every action, so that none is reached by a tail jump
    // from a RunSolver that has already left its frame.
    asm volatile("" ::: "memory");
}

}  // namespace korvane
