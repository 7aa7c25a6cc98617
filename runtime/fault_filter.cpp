// Faults become stops: the filter gives each fault its run-time error number
// and keeps it pending, and the resumed thread stops with it.
#include "host/frame_record.h"
#include "runtime/run_errors.h"
#include "runtime/frame_internal.h"

namespace korvane {
namespace {

uint8_t NumberOfFault(FaultKind kind) {
    for (const FaultNumber& entry : FAULT_NUMBERS) {
        if (entry.kind == kind) return entry.number;
    }
    return FAULT_NUMBERS[FAULT_NUMBER_COUNT - 1].number;
}

}  // namespace

// A stop whose report faults is taken again, its stop faults again, and so
// on; the pending list empties each time. The count of conversions ends that
// chain: the 17th fault of a process is left to the host, whose default
// action ends the process. Every entry is a conversion, so the list's own
// count never reaches its room first; it is tested all the same, because it
// is the bound of the write below, which must not rest on the other count.
bool FaultFilter(FaultKind kind, const void* instruction) {
    if (PendingFaults.count >= MAX_PENDING_FAULTS || faultConversions >= MAX_PENDING_FAULTS) return false;
    ++faultConversions;
    PendingFaults.entries[PendingFaults.count++] = {instruction, NumberOfFault(kind)};
    return true;
}

void ResumeAfterFault() {
    // The host entered here as though the faulting instruction had made a
    // call, with the fault's frame pointer: this routine's own frame record
    // links to the frame record current at the fault.
    const void* faultRecord = CallerFramePointer(__builtin_frame_address(0));
    const PendingFault fault = PendingFaults.entries[--PendingFaults.count];
    StopWithRuntimeError(fault.number, fault.address, faultRecord);
}

}  // namespace korvane
