// The run-time frame: process entry, standard channels, the stop on a
// run-time error with its report, and the exit.
#pragma once

#include <cstdint>

#include "textio/textio.h"

namespace korvane {

// The process entry: start-up, one run of the solver, then the end.
[[noreturn]] void ProgramEntry();

// Standard handles and the five standard channels; PendingIoCode := 0.
void InitRuntime();

// Ends the run with run-time error number at location (a code address), the
// caller walk starting at frame (a frame record). Never returns.
[[noreturn]] void StopWithRuntimeError(uint16_t number, const void* location, const void* frame);

// Report if a stop was recorded, write out the standard channels, exit.
[[noreturn]] void EndRun();

extern uint32_t ExitStatus;

}  // namespace korvane
