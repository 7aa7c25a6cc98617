// The record of a fault's registers on a Unix-like host: the machine context of
// the signal handler's ucontext, which the processor folder reads and
// changes (host/processor.h).
#pragma once

#include <ucontext.h>

namespace korvane {

struct FaultRecord {
    mcontext_t& machine;
};

}  // namespace korvane
