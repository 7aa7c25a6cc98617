/*
 * Fills the unwinder table with the system's own unwind calls.
 */
#include "host/x86_64/unwind_calls_win32.h"

namespace korvane {

const UnwindCalls REAL_UNWIND_CALLS = {
    RtlCaptureContext,
    RtlLookupFunctionEntry,
    RtlVirtualUnwind,
};

UnwindCalls unwindCalls = REAL_UNWIND_CALLS;

}  // namespace korvane
