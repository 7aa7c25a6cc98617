/*
 * Tells on Linux whether a signal was raised by the kernel itself, going by its SI_KERNEL code.
 */
#include "host/unix/signal_origin.h"

namespace korvane {

bool RaisedByKernelAlone(const siginfo_t& info) { return info.si_code == SI_KERNEL; }

}  // namespace korvane
