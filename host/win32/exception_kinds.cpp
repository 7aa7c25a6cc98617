#include "host/win32/exception_kinds.h"

namespace korvane {

FaultKind KindOfException(uint32_t code) {
    switch (code) {
        case 0xC0000094: return FaultKind::IntegerDivideByZero;
        case 0xC000008E: return FaultKind::FloatDivideByZero;
        case 0xC000008C: return FaultKind::FloatSubscript;
        case 0xC00000FD: return FaultKind::StackOverflow;
        case 0xC0000091: return FaultKind::FloatOverflow;
        case 0xC000008D:  // denormal operand
        case 0xC0000093: return FaultKind::FloatUnderflow;
        case 0xC000008F: return FaultKind::FloatInexact;
        case 0xC0000090:
        case 0xC0000092: return FaultKind::FloatInvalid;  // invalid operation, x87 stack check
        case 0xC0000095: return FaultKind::IntegerOverflow;
        case 0xC000001D: return FaultKind::IllegalInstruction;
        case 0xC0000005: return FaultKind::AccessViolation;
        case 0xC0000096: return FaultKind::PrivilegedInstruction;
        default: break;
    }
    // Error severity (both top bits) is an error of another kind, Ctrl-C
    // included; any lower severity is a notice such as a breakpoint.
    return (code >> 30) == 3 ? FaultKind::Other : FaultKind::Trap;
}

}  // namespace korvane
