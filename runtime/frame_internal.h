// The run-time frame's own parts, shared by its files and open to its tests:
// start-up, the report and its walk of callers, the fault filter and the
// process-wide values of a stop. Other folders use runtime.h.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "runtime/run_errors.h"
#include "runtime/runtime.h"

namespace korvane {

// Standard handles and the five standard channels; PendingIoCode := 0.
void InitRuntime();

// Binds channel to a standard handle that is open already.
void BindStandardChannel(TextChannel& channel, ChannelMode mode, OsHandle handle);

// The report of the recorded stop: headline, the location again, one line
// per caller, an empty line.
void WriteStopReport(TextChannel& channel);

// One line per caller of the routine at location, whose frame pointer is
// framePointer.
void WalkCallers(TextChannel& channel, const void* location, const void* framePointer);

// The walk of callers ends after CONSOLE_WALK_LINES caller lines to a
// console, after WALK_LINES elsewhere: report facts (facts/report_facts.h).

// "  $" and the address's 8 upper-case hexadecimal digits.
ShortText FormatCodeAddress(const void* address);

// Takes a fault for a stop while fewer than MAX_PENDING_FAULTS faults are
// pending and fewer than that many have been taken in this process.
bool FaultFilter(FaultKind kind, const void* instruction);

// Reached from a taken fault, never by a call: stops with the newest pending
// fault's number and address.
[[noreturn]] void ResumeAfterFault();

// The run-time frame's process-wide values.
extern uint32_t ExitStatus;
extern uint16_t StopNumber;
extern const void* StopAddress;  // non-null exactly when a stop is recorded
extern const void* StopRecord;   // the frame record the walk of callers begins at

// frameOutput and frameError are the run-time frame's own: the report goes
// to frameOutput.
extern TextChannel frameOutput;
extern TextChannel frameError;

inline constexpr uint8_t MAX_PENDING_FAULTS = 16;

struct PendingFault {
    const void* address;
    uint8_t number;
};

struct PendingFaultList {
    uint8_t count;
    PendingFault entries[MAX_PENDING_FAULTS];  // newest last
};

extern PendingFaultList PendingFaults;

// Faults taken so far. A stop that faults is taken again, and again, and the
// pending list empties each time; this count is what ends such a chain.
extern uint8_t faultConversions;

// Where the program lies, recorded at start-up. Reported code addresses are
// relative to codeAddressBias, so they match the image file and stay the same
// from run to run; the walk reads frame records only in [stackLow, stackHigh).
struct ProcessLayout {
    uintptr_t codeAddressBias;
    uintptr_t stackLow;
    uintptr_t stackHigh;
};

extern ProcessLayout processLayout;

}  // namespace korvane
