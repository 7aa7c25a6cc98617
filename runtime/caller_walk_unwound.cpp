// The walk of callers where the host's unwinder finds them (64-bit Windows):
// one report line per caller of the routine at which the run stopped, up to
// the return into ProgramEntry, which stands where a frame record's null
// link ends the walk elsewhere.
#include "runtime/runtime.h"

namespace korvane {
namespace {

struct Walk {
    TextChannel* channel;
    int32_t count;
    bool onDevice;
};

bool WriteCallerLine(const void* returnAddress, const void* routineStart, void* context) {
    Walk& walk = *static_cast<Walk*>(context);
    if (returnAddress == nullptr) return false;
    WriteText(0, *walk.channel, FormatCodeAddress(returnAddress));
    WriteLineEnd(*walk.channel);
    if (routineStart == reinterpret_cast<const void*>(ProgramEntry)) return false;
    ++walk.count;
    if (walk.count > CONSOLE_WALK_LIMIT && walk.onDevice) return false;
    return walk.count <= WALK_LIMIT;
}

void WalkUnwound(void* context) { HostVisitCallers(StopAddress, WriteCallerLine, context); }

}  // namespace

// The unwinder starts from the place of the stop, which names the stack
// frame as well as its frame record would; a fault inside the walk ends the walk.
void WalkCallerRecords(TextChannel& channel, const void* /*record*/) {
    Walk walk = {&channel, 0, IsCharacterDevice(channel.handle)};
    HostRunGuarded(WalkUnwound, &walk);
}

}  // namespace korvane
