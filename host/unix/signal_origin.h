// What a Unix-like system says of a fault signal beyond what POSIX fixes:
// each system of the tier answers in its own folder.
#pragma once

#include <csignal>

namespace korvane {

// Whether the kernel raised the signal with no code of a specific fault:
// Linux does so for a general protection fault (a privileged instruction on
// x86-64) and for a breakpoint instruction's trap.
bool RaisedByKernelAlone(const siginfo_t& info);

}  // namespace korvane
