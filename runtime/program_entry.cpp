// The process entry: start-up, one run of the program's body, the end. The
// body comes from the program's main; the run-time frame links no program.
#include "host/entry_call.h"
#include "runtime/frame_internal.h"

namespace korvane {
namespace {

constexpr uintptr_t RESUME_SLICE_SIZE = 16 * 1024;

// A stop after a fault runs here, apart from the stack the body runs on,
// which may have run out. One slice for each fault the filter may take. It
// is static, not on the entry's stack: a small stack limit would otherwise
// end the process at the entry, before any fault is caught.
alignas(4096) uint8_t resumeArea[RESUME_SLICE_SIZE * MAX_PENDING_FAULTS];

}  // namespace

void ProgramEntry(void (*body)()) {
    HostCatchFaults(FaultFilter, ResumeAfterFault, {resumeArea, RESUME_SLICE_SIZE, MAX_PENDING_FAULTS});

    processLayout.codeAddressBias = HostImageLoadBias();
    const uintptr_t stackHigh = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const uintptr_t reserve = HostStackReserve();
    processLayout.stackHigh = stackHigh;
    processLayout.stackLow = reserve < stackHigh ? stackHigh - reserve : 0;

    HostLetWritesFail();
    InitRuntime();

    // The body is entered as the host's walk of callers expects: its frame
    // record leads to no caller, and the call sits here, in ProgramEntry, so
    // its return address names ProgramEntry.
    CALL_WITH_NULL_FRAME(body);

    EndRun();
}

}  // namespace korvane
