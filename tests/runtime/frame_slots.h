// Frame records laid out by hand for the walk's tests. Every processor keeps
// the caller's frame pointer in the word below the return address; where the
// pair lies from the frame pointer differs (host/frame_record.h): at it on
// x86 and 64-bit ARM, below it on RISC-V.
#pragma once

#include <cstdint>

#include "host/frame_record.h"

namespace korvane::test {

static_assert(FRAME_RETURN_OFFSET - FRAME_LINK_OFFSET == sizeof(void*), "the link lies just below the return address");

// A record as it lies in memory, aligned as a stack keeps it.
struct alignas(16) FrameSlot {
    uintptr_t link;
    uintptr_t returnAddress;
};

// The frame pointer of the record that begins at recordAddress. Unsigned:
// the offset is negative on some processors.
inline uintptr_t FramePointerOf(uintptr_t recordAddress) {
    return recordAddress - static_cast<uintptr_t>(FRAME_LINK_OFFSET);
}

}  // namespace korvane::test
