// x86, 32 and 64 bits: `push bp; mov bp, sp` leaves the caller's frame
// pointer at the frame pointer and the return address above it.
#pragma once

#include <cstdint>

namespace korvane {

inline constexpr intptr_t FRAME_LINK_OFFSET = 0;
inline constexpr intptr_t FRAME_RETURN_OFFSET = sizeof(void*);

}  // namespace korvane
