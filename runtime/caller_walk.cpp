// The walk of callers: one report line per caller of the routine at which
// the run stopped, up to the call of the program's body in ProgramEntry. The
// host finds the callers (host.h's HostVisitCallers); the limits are the
// report's.
#include "runtime/frame_internal.h"

namespace korvane {
namespace {

struct Walk {
    TextChannel* channel;
    int32_t count;
    bool onDevice;
};

// Where the host knows each caller's routine (the unwinder's walk), the call
// in ProgramEntry ends the walk; elsewhere the body's null frame does.
bool WriteCallerLine(const void* returnAddress, const void* routineStart, void* context) {
    Walk& walk = *static_cast<Walk*>(context);
    if (returnAddress == nullptr) return false;
    WriteText(0, *walk.channel, FormatCodeAddress(returnAddress));
    WriteLineEnd(*walk.channel);
    if (routineStart == reinterpret_cast<const void*>(ProgramEntry)) return false;
    ++walk.count;
    if (walk.count >= CONSOLE_WALK_LINES && walk.onDevice) return false;
    return walk.count < WALK_LINES;
}

struct GuardedWalk {
    CallerWalkStart start;
    Walk walk;
};

void VisitCallers(void* context) {
    GuardedWalk& guarded = *static_cast<GuardedWalk*>(context);
    HostVisitCallers(guarded.start, WriteCallerLine, &guarded.walk);
}

}  // namespace

// A fault inside the walk ends the walk; the report goes on after it.
void WalkCallers(TextChannel& channel, const void* location, const void* framePointer) {
    GuardedWalk guarded = {
        {location, reinterpret_cast<uintptr_t>(framePointer), processLayout.stackLow, processLayout.stackHigh},
        {&channel, 0, IsCharacterDevice(channel.handle)},
    };
    HostRunGuarded(VisitCallers, &guarded);
}

}  // namespace korvane
