// 64-bit RISC-V: the prologue `sd ra, N-8(sp); sd s0, N-16(sp); addi s0,
// sp, N` points the frame pointer at the top of the frame, with the return
// address just below it and the caller's frame pointer below that. A routine
// that calls nothing saves the frame pointer alone, in the return address's
// slot: the host mends such a record when a fault stops the routine
// (registers_linux.cpp).
#pragma once

#include <cstdint>

namespace korvane {

inline constexpr intptr_t FRAME_LINK_OFFSET = -16;
inline constexpr intptr_t FRAME_RETURN_OFFSET = -8;

}  // namespace korvane
