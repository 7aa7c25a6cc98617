// The walk of callers: one report line per frame record, following the links
// from the stop's frame record towards the process entry.
#include "runtime/runtime.h"

namespace korvane {
namespace {

// What every routine's prologue leaves at its frame pointer.
struct FrameRecord {
    uintptr_t link;             // the caller's frame record
    const void* returnAddress;  // where the caller goes on
};

struct Walk {
    TextChannel* channel;
    uintptr_t record;
};

// A record is read only where the stack can hold one: a broken chain ends
// the walk instead of sending it through memory that is not a stack.
bool OnTheStack(uintptr_t record) {
    return record % alignof(FrameRecord) == 0 && record >= processLayout.stackLow &&
           record < processLayout.stackHigh && processLayout.stackHigh - record >= sizeof(FrameRecord);
}

// Another routine's frame record may border on its locals' guard bytes in a
// sanitizer build; reading it whole is the walk's purpose.
__attribute__((no_sanitize("address"))) FrameRecord ReadFrameRecord(uintptr_t address) {
    const auto* record = reinterpret_cast<const volatile FrameRecord*>(address);
    return {record->link, record->returnAddress};
}

void WalkChain(void* context) {
    Walk& walk = *static_cast<Walk*>(context);
    TextChannel& channel = *walk.channel;
    uintptr_t address = walk.record;
    uintptr_t previous = address - 1;  // wraps for a null record, so nothing is walked
    int32_t count = 0;
    const bool onDevice = IsCharacterDevice(channel.handle);
    while (address > previous) {
        if (!OnTheStack(address)) return;
        const FrameRecord record = ReadFrameRecord(address);
        if (record.returnAddress == nullptr) return;
        WriteText(0, channel, FormatCodeAddress(record.returnAddress));
        WriteLineEnd(channel);
        if (record.link == 0) return;
        ++count;
        if (count > CONSOLE_WALK_LIMIT && onDevice) return;
        if (count > WALK_LIMIT) return;
        previous = address;
        address = record.link;
    }
}

}  // namespace

// A fault inside the walk ends the walk; the report goes on after it.
void WalkCallerRecords(TextChannel& channel, const void* record) {
    Walk walk = {&channel, reinterpret_cast<uintptr_t>(record)};
    HostRunGuarded(WalkChain, &walk);
}

}  // namespace korvane
