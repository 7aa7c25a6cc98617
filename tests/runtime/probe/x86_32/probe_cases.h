// What the fault tests expect of the probe on 32-bit x86.
#pragma once

#include <cstring>

namespace korvane::test {

// The number of the fault at the bottom of "deep" and of "broken-link": a
// division by zero.
inline constexpr unsigned NEST_FAULT_NUMBER = 200;

// Why an action of the probe raises no fault here; null where it does. The
// processor raises them all; QEMU's user-mode emulator, which runs the tests
// where the kernel runs no 32-bit programs, raises no x87 exception.
inline const char* WhyNoFault(const char* action) {
    if (!TESTS_UNDER_EMULATOR || std::strncmp(action, "float-", 6) != 0) return nullptr;
    return "QEMU's user-mode emulator raises no x87 floating-point exception";
}

}  // namespace korvane::test
