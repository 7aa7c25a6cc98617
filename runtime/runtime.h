// The run-time frame: process entry, standard channels, the checks and the
// stop on a run-time error with its report, and the exit. It knows nothing
// of the program it runs: the program hands its body to ProgramEntry.
#pragma once

#include <cstdint>

#include "runtime/run_errors.h"
#include "textio/textio.h"

namespace korvane {

// The process entry: start-up, one run of body, then the end.
[[noreturn]] void ProgramEntry(void (*body)());

// Ends the run with run-time error number at location (a code address), the
// walk of callers starting at callerRecord, the frame pointer of the routine
// at location. Never returns.
[[noreturn]] void StopWithRuntimeError(uint16_t number, const void* location, const void* callerRecord);

// The program's checks. Each stops the run at its caller's place (the return
// address) with its caller's frame pointer; the caller must reach them by a
// real call, never by a tail jump.
// Returns only when no result code is pending; otherwise stops with it.
void CheckIo();
// Stops with number.
void StopRunAtCaller(uint16_t number);

// Report if a stop was recorded, write out the standard channels, exit.
[[noreturn]] void EndRun();

// The standard channels belong to the run-time frame's contract with any
// program it runs, even where this program never writes them: they, and the
// frame's own two of frame_internal.h, are bound at start-up and written out
// at the end of every run.
extern TextChannel standardInput;
extern TextChannel standardOutput;
extern TextChannel standardError;

}  // namespace korvane
