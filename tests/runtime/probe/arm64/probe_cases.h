// What the fault tests expect of the probe on 64-bit ARM.
#pragma once

#include "../no_fault_reasons.h"

namespace korvane::test {

// The number of the fault at the bottom of "deep" and of "broken-link": a
// read or write through a null pointer.
inline constexpr unsigned NEST_FAULT_NUMBER = 216;

// Why an action of the probe raises no fault on this processor; null where it does.
inline const char* WhyNoFault(const char* action) {
    static constexpr NoFaultReason REASONS[] = {
        {"divide", "integer division by zero does not trap on 64-bit ARM (7 / 0 gives 0)"},
        {"overflow", "integer division does not trap on 64-bit ARM (INT_MIN / -1 gives INT_MIN)"},
        {"port-input", "64-bit ARM has no port input instructions"},
        {"single-step", "a program cannot set the single-step bit on 64-bit ARM"},
        {"float-divide", "64-bit ARM cores do not trap floating-point exceptions (the enable bits read as zero)"},
        {"float-overflow", "64-bit ARM cores do not trap floating-point exceptions (the enable bits read as zero)"},
        {"float-underflow", "64-bit ARM cores do not trap floating-point exceptions (the enable bits read as zero)"},
        {"float-invalid", "64-bit ARM cores do not trap floating-point exceptions (the enable bits read as zero)"},
        {"float-inexact", "64-bit ARM cores do not trap floating-point exceptions (the enable bits read as zero)"},
    };
    return FindNoFaultReason(REASONS, action);
}

}  // namespace korvane::test
