// What the fault handling keeps for the walk of callers.
#pragma once

#include <windows.h>

namespace korvane {

// The registers of the newest fault taken for a stop, or null.
const CONTEXT* LastTakenFault();

}  // namespace korvane
