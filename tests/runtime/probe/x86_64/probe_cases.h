// What the fault tests expect of the probe on x86-64.
#pragma once

namespace korvane::test {

// The number of the fault at the bottom of "deep" and of "broken-link": a
// division by zero.
inline constexpr unsigned NEST_FAULT_NUMBER = 200;

// Every action of the probe raises its fault here.
inline const char* WhyNoFault(const char*) { return nullptr; }

}  // namespace korvane::test
