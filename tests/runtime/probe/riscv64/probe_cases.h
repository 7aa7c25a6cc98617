// What the fault tests expect of the probe on 64-bit RISC-V.
#pragma once

#include "../no_fault_reasons.h"

namespace korvane::test {

// The number of the fault at the bottom of "deep" and of "broken-link": a
// read or write through a null pointer.
inline constexpr unsigned NEST_FAULT_NUMBER = 216;

// Why an action of the probe raises no fault on this processor; null where it does.
inline const char* WhyNoFault(const char* action) {
    static constexpr NoFaultReason REASONS[] = {
        {"divide", "integer division by zero does not trap on RISC-V (7 / 0 gives -1)"},
        {"overflow", "integer division does not trap on RISC-V (INT_MIN / -1 gives INT_MIN)"},
        {"port-input", "RISC-V has no port input instructions"},
        {"single-step", "a RISC-V program cannot step itself"},
        {"float-divide", "RISC-V floating point never traps: it only sets the flags in fcsr"},
        {"float-overflow", "RISC-V floating point never traps: it only sets the flags in fcsr"},
        {"float-underflow", "RISC-V floating point never traps: it only sets the flags in fcsr"},
        {"float-invalid", "RISC-V floating point never traps: it only sets the flags in fcsr"},
        {"float-inexact", "RISC-V floating point never traps: it only sets the flags in fcsr"},
    };
    return FindNoFaultReason(REASONS, action);
}

}  // namespace korvane::test
