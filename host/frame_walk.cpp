// The walk of callers where frame pointers chain frame records: from the
// stopped routine's frame pointer, one record after the other towards the
// process entry, whose call leaves a null link.
#include "host/frame_record.h"
#include "host/host.h"

namespace korvane {
namespace {

constexpr intptr_t RECORD_LOW = FRAME_LINK_OFFSET < FRAME_RETURN_OFFSET ? FRAME_LINK_OFFSET : FRAME_RETURN_OFFSET;
constexpr intptr_t RECORD_HIGH =
    (FRAME_LINK_OFFSET > FRAME_RETURN_OFFSET ? FRAME_LINK_OFFSET : FRAME_RETURN_OFFSET) + sizeof(void*);

struct FrameLinks {
    uintptr_t link;
    const void* returnAddress;
};

// A record is read only where the stack can hold it: a broken chain ends the
// walk instead of sending it through memory that is not a stack.
bool OnTheStack(uintptr_t framePointer, const CallerWalkStart& start) {
    if (framePointer % alignof(void*) != 0) return false;
    // Unsigned: a frame pointer near either end of the address space wraps
    // out of the range and is refused.
    const uintptr_t low = framePointer + static_cast<uintptr_t>(RECORD_LOW);
    const uintptr_t high = framePointer + static_cast<uintptr_t>(RECORD_HIGH);
    return low >= start.stackLow && low < high && high <= start.stackHigh;
}

// Another routine's frame record may border on its locals' guard bytes in a
// sanitizer build; reading it whole is the walk's purpose.
__attribute__((no_sanitize("address"))) FrameLinks ReadLinks(uintptr_t framePointer) {
    const auto* link = reinterpret_cast<const volatile uintptr_t*>(framePointer + FRAME_LINK_OFFSET);
    const auto* returnAddress = reinterpret_cast<const void* const volatile*>(framePointer + FRAME_RETURN_OFFSET);
    return {*link, *returnAddress};
}

}  // namespace

void HostVisitCallers(const CallerWalkStart& start, CallerVisitor visit, void* context) {
    uintptr_t framePointer = start.framePointer;
    uintptr_t previous = framePointer - 1;  // wraps for a null frame, so nothing is walked
    // Each step must lead up the stack.
    while (framePointer > previous) {
        if (!OnTheStack(framePointer, start)) return;
        const FrameLinks links = ReadLinks(framePointer);
        if (links.returnAddress == nullptr) return;
        if (!visit(links.returnAddress, nullptr, context)) return;
        if (links.link == 0) return;
        previous = framePointer;
        framePointer = links.link;
    }
}

}  // namespace korvane
