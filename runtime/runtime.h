// The run-time frame: process entry, standard channels, the checks and the
// stop on a run-time error with its report, and the exit. It knows nothing
// of the program it runs: the program hands its body to ProgramEntry.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "runtime/run_errors.h"
#include "textio/textio.h"

namespace korvane {

// The process entry: start-up, one run of body, then the end.
[[noreturn]] void ProgramEntry(void (*body)());

// Standard handles and the five standard channels; PendingIoCode := 0.
void InitRuntime();

// Ends the run with run-time error number at location (a code address), the
// caller walk starting at the frame record callerRecord. Never returns.
[[noreturn]] void StopWithRuntimeError(uint16_t number, const void* location, const void* callerRecord);

// The program's checks. Each stops the run at its caller's place (the return
// address) with its caller's frame record; the caller must reach them by a
// real call, never by a tail jump.
// Returns only when no result code is pending; otherwise stops with it.
void CheckIo();
// Stops with number.
void StopRunAtCaller(uint16_t number);

// Report if a stop was recorded, write out the standard channels, exit.
[[noreturn]] void EndRun();

// Binds channel to a standard handle that is open already.
void BindStandardChannel(TextChannel& channel, ChannelMode mode, OsHandle handle);

// The report of the recorded stop: headline, the location again, one line
// per caller, an empty line.
void WriteStopReport(TextChannel& channel);

// One line per frame record on the chain that begins at record.
void WalkCallerRecords(TextChannel& channel, const void* record);

// The walk of callers ends once its count of records passes the limit: at
// most 9 lines to a console, at most 257 elsewhere.
inline constexpr int32_t CONSOLE_WALK_LIMIT = 8;
inline constexpr int32_t WALK_LIMIT = 256;

// "  $" and the address's 8 upper-case hexadecimal digits.
ShortText FormatCodeAddress(const void* address);

// Takes a fault for a stop while fewer than MAX_PENDING_FAULTS faults are
// pending and fewer than that many have been taken in this process.
bool FaultFilter(FaultKind kind, const void* instruction);

// Reached from a taken fault, never by a call: stops with the newest pending
// fault's number and address.
[[noreturn]] void ResumeAfterFault();

// The run-time frame's process-wide values.
extern bool ConsoleProgram;
extern uint32_t ExitStatus;
extern uint16_t StopNumber;
extern const void* StopAddress;  // non-null exactly when a stop is recorded
extern const void* StopRecord;   // the frame record the walk of callers begins at

// The five standard channels belong to the run-time frame's contract with
// any program it runs, even where this program never writes them: they are
// bound at start-up and written out at the end of every run. frameOutput and
// frameError are the run-time frame's own: the report goes to frameOutput.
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
