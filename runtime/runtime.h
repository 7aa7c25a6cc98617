// The run-time frame: process entry, standard channels, the stop on a
// run-time error with its report, and the exit.
#pragma once

#include <cstdint>

#include "host/host.h"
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

// Binds channel to a standard handle that is open already.
void BindStandardChannel(TextChannel& channel, ChannelMode mode, OsHandle handle);

// The report of the recorded stop: headline, the location again, one line
// per caller, an empty line.
void WriteStopReport(TextChannel& channel);

// One line per frame record on the chain that begins at frame.
void WalkCallerFrames(TextChannel& channel, const void* frame);

// "  $" and the address's 8 upper-case hexadecimal digits.
ShortText FormatCodeAddress(const void* address);

// Takes a fault for a stop while fewer than MAX_PENDING_FAULTS faults are
// pending and fewer than that many have been taken in this process.
bool FaultFilter(FaultKind kind, const void* instruction);

// Reached from a taken fault, never by a call: stops with the newest pending
// fault's number and address.
[[noreturn]] void ResumeAfterFault();

// The frame's process-wide values.
extern bool ConsoleProgram;
extern uint32_t ExitStatus;
extern uint16_t StopNumber;
extern const void* StopAddress;  // non-null exactly when a stop is recorded
extern const void* StopFrame;

extern TextChannel standardInput;
extern TextChannel standardOutput;
extern TextChannel standardError;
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
