// The walk of callers where the host's unwinder finds them (64-bit Windows):
// one report line per caller of the routine at which the run stopped, up to
// the return into ProgramEntry, which stands where a frame record's null
// link ends the walk elsewhere.
#include "runtime/runtime.h"

namespace korvane {
namespace {

// The walk stops once its count passes these, so it writes at most 9 lines
// to a console and at most 257 elsewhere.
constexpr int32_t DEVICE_LINE_LIMIT = 8;
constexpr int32_t LINE_LIMIT = 256;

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
    if (walk.count > DEVICE_LINE_LIMIT && walk.onDevice) return false;
    return walk.count <= LINE_LIMIT;
}

void WalkUnwound(void* context) { HostVisitCallers(StopAddress, WriteCallerLine, context); }

}  // namespace

// The unwinder starts from the place of the stop, which names the frame as
// well as the frame record would; a fault inside the walk ends the walk.
void WalkCallerFrames(TextChannel& channel, const void* /*frame*/) {
    Walk walk = {&channel, 0, IsCharacterDevice(channel.handle)};
    HostRunGuarded(WalkUnwound, &walk);
}

}  // namespace korvane
