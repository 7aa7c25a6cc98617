// The walk of callers: one report line per frame record, following the links
// from the stop's frame towards the process entry.
#include "runtime/runtime.h"

namespace korvane {
namespace {

// What every routine's prologue leaves at its frame pointer.
struct FrameRecord {
    uintptr_t link;             // the caller's frame record
    const void* returnAddress;  // where the caller goes on
};

// The walk stops once its count passes these, so it writes at most 9 lines
// to a console and at most 257 elsewhere.
constexpr int32_t DEVICE_LINE_LIMIT = 8;
constexpr int32_t LINE_LIMIT = 256;

struct Walk {
    TextChannel* channel;
    uintptr_t frame;
};

// A record is read only where the stack can hold one: a broken chain ends
// the walk instead of sending it through memory that is not a stack.
bool OnTheStack(uintptr_t frame) {
    return frame % alignof(FrameRecord) == 0 && frame >= processLayout.stackLow &&
           frame < processLayout.stackHigh && processLayout.stackHigh - frame >= sizeof(FrameRecord);
}

// Another routine's frame record may border on its locals' guard bytes in a
// sanitizer build; reading it whole is the walk's purpose.
__attribute__((no_sanitize("address"))) FrameRecord ReadFrameRecord(uintptr_t frame) {
    const auto* record = reinterpret_cast<const volatile FrameRecord*>(frame);
    return {record->link, record->returnAddress};
}

void WalkChain(void* context) {
    Walk& walk = *static_cast<Walk*>(context);
    TextChannel& channel = *walk.channel;
    uintptr_t frame = walk.frame;
    uintptr_t previous = frame - 1;  // wraps for a null frame, so nothing is walked
    int32_t count = 0;
    const bool onDevice = IsCharacterDevice(channel.handle);
    while (frame > previous) {
        if (!OnTheStack(frame)) return;
        const FrameRecord record = ReadFrameRecord(frame);
        if (record.returnAddress == nullptr) return;
        WriteText(0, channel, FormatCodeAddress(record.returnAddress));
        WriteLineEnd(channel);
        if (record.link == 0) return;
        ++count;
        if (count > DEVICE_LINE_LIMIT && onDevice) return;
        if (count > LINE_LIMIT) return;
        previous = frame;
        frame = record.link;
    }
}

}  // namespace

// A fault inside the walk ends the walk; the report goes on after it.
void WalkCallerFrames(TextChannel& channel, const void* frame) {
    Walk walk = {&channel, reinterpret_cast<uintptr_t>(frame)};
    HostRunGuarded(WalkChain, &walk);
}

}  // namespace korvane
