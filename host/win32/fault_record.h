// The record of a fault's registers on Windows: the exception's context,
// which the processor folder reads and changes (host/processor.h).
#pragma once

#include <windows.h>

namespace korvane {

struct FaultRecord {
    CONTEXT& context;
};

}  // namespace korvane
