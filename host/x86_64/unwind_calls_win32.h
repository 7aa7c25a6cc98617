// The system's unwinder on 64-bit Windows, which the walk of callers uses,
// in a replaceable table of its own beside host/win32/win32_calls.h: these
// calls exist only on this processor, and the shared table serves both.
#pragma once

#include <windows.h>

namespace korvane {

struct UnwindCalls {
    void(WINAPI* captureContext)(PCONTEXT context);
    PRUNTIME_FUNCTION(WINAPI* lookupFunctionEntry)(DWORD64 address, PDWORD64 imageBase,
                                                   PUNWIND_HISTORY_TABLE history);
    PEXCEPTION_ROUTINE(WINAPI* virtualUnwind)(DWORD handlerType, DWORD64 imageBase, DWORD64 address,
                                              PRUNTIME_FUNCTION entry, PCONTEXT context, PVOID* handlerData,
                                              PDWORD64 establisherFrame, PKNONVOLATILE_CONTEXT_POINTERS pointers);
};

extern UnwindCalls unwindCalls;

// The real calls, for restoring the table after a test.
extern const UnwindCalls REAL_UNWIND_CALLS;

}  // namespace korvane
