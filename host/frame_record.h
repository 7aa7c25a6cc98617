// A routine's frame record as the processor lays it out: what its prologue
// saves beside its frame pointer, the caller's frame pointer (the link) and
// the caller's return address. The processor folder's frame_record.h gives
// FRAME_LINK_OFFSET and FRAME_RETURN_OFFSET, where each lies from the frame
// pointer; the build names the folder (KORVANE_HOST_FRAME_RECORD).
#pragma once

#include <cstdint>

#include KORVANE_HOST_FRAME_RECORD

namespace korvane {

// The frame pointer of the caller of the routine whose frame pointer is
// framePointer: the link its prologue saved. The record must be readable.
inline const void* CallerFramePointer(const void* framePointer) {
    return *reinterpret_cast<const void* const*>(static_cast<const uint8_t*>(framePointer) + FRAME_LINK_OFFSET);
}

}  // namespace korvane
