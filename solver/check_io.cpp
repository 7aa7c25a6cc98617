// Stops of the solver. Both functions stay real calls (noipa: no inlining,
// and callers assume nothing about them; clang, which has no noipa, gets
// noinline): the return address is the place in RunSolver that the stop
// reports, and the link in their own frame record is RunSolver's frame
// record, where the walk of callers begins. That RunSolver never reaches them
// by a tail jump is the solver build's concern (-fno-optimize-sibling-calls).
#include "runtime/runtime.h"
#include "solver/solver.h"

#if defined(__clang__)
#define KEEP_AS_CALL __attribute__((noinline))
#else
#define KEEP_AS_CALL __attribute__((noipa))
#endif

namespace korvane {
namespace {

inline const void* CallerFrame(const void* ownFrame) { return *static_cast<const void* const*>(ownFrame); }

}  // namespace

KEEP_AS_CALL void CheckIo() {
    const uint16_t code = PendingIoCode;
    if (code == 0) return;
    PendingIoCode = 0;
    StopWithRuntimeError(code, __builtin_return_address(0), CallerFrame(__builtin_frame_address(0)));
}

KEEP_AS_CALL void StopRunAtCaller(uint16_t number) {
    StopWithRuntimeError(number, __builtin_return_address(0), CallerFrame(__builtin_frame_address(0)));
}

}  // namespace korvane
