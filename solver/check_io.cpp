// Stops of the solver. Both functions stay real calls (noipa: no inlining,
// and callers assume nothing about them, so a call is never treated as the
// last instruction of RunSolver): the return address is the place in
// RunSolver that the stop reports, and the link in their own frame record is
// RunSolver's frame record, where the walk of callers begins.
#include "runtime/runtime.h"
#include "solver/solver.h"

namespace korvane {
namespace {

inline const void* CallerFrame(const void* ownFrame) { return *static_cast<const void* const*>(ownFrame); }

}  // namespace

__attribute__((noipa)) void CheckIo() {
    const uint16_t code = PendingIoCode;
    if (code == 0) return;
    PendingIoCode = 0;
    StopWithRuntimeError(code, __builtin_return_address(0), CallerFrame(__builtin_frame_address(0)));
}

__attribute__((noipa)) void StopRunAtCaller(uint16_t number) {
    StopWithRuntimeError(number, __builtin_return_address(0), CallerFrame(__builtin_frame_address(0)));
}

}  // namespace korvane
