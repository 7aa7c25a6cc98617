// 64-bit ARM: the prologue's `stp x29, x30, [sp, #-N]!; mov x29, sp` leaves
// the caller's frame pointer at the frame pointer and the link register (the
// return address) above it.
#pragma once

#include <cstdint>

namespace korvane {

inline constexpr intptr_t FRAME_LINK_OFFSET = 0;
inline constexpr intptr_t FRAME_RETURN_OFFSET = 8;

}  // namespace korvane
