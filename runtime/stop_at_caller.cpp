// The stops at the caller's place: the program's checks. Both functions stay
// real calls (noipa: no inlining, and callers assume nothing about them;
// clang, which has no noipa, gets noinline): the return address is the place
// in the caller that the stop reports, and the link in their own frame
// record is the caller's frame pointer, where the walk of callers begins.
// That the caller never reaches them by a tail jump is the caller's build's
// concern (-fno-optimize-sibling-calls on the solver's run).
//
// Kept apart from stop.cpp: a program that brings its own
// StopWithRuntimeError (the solver's fuzz target) links these without the
// rest of the stop.
#include "host/frame_record.h"
#include "runtime/frame_internal.h"

#if defined(__clang__)
#define KEEP_AS_CALL __attribute__((noinline))
#else
#define KEEP_AS_CALL __attribute__((noipa))
#endif

namespace korvane {

KEEP_AS_CALL void CheckIo() {
    const uint16_t code = PendingIoCode;
    if (code == 0) return;
    PendingIoCode = 0;
    StopWithRuntimeError(code, __builtin_return_address(0), CallerFramePointer(__builtin_frame_address(0)));
}

KEEP_AS_CALL void StopRunAtCaller(uint16_t number) {
    StopWithRuntimeError(number, __builtin_return_address(0), CallerFramePointer(__builtin_frame_address(0)));
}

}  // namespace korvane
