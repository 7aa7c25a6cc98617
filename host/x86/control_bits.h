// The bits of the x86 flags register and floating-point control words that
// a resumed fault changes, the same for both kinds of x86.
#pragma once

#include <cstdint>

namespace korvane {

inline constexpr uint32_t TRAP_FLAG = 0x100;
inline constexpr uint32_t DIRECTION_FLAG = 0x400;
inline constexpr uint32_t MXCSR_MASK_ALL = 0x1F80;
inline constexpr uint32_t MXCSR_FLAGS = 0x3F;
inline constexpr uint16_t X87_MASK_ALL = 0x3F;
inline constexpr uint16_t X87_FLAGS = 0x80FF;  // exception flags, stack fault, summary, busy

// Every exception masked, none pending.
inline uint32_t NoFloatFlags(uint32_t mxcsr) { return (mxcsr | MXCSR_MASK_ALL) & ~MXCSR_FLAGS; }

// The stop runs forward, without single steps.
template <typename Flags>
void ClearDirectionAndTrap(Flags& flags) {
    flags &= ~static_cast<Flags>(DIRECTION_FLAG | TRAP_FLAG);
}

}  // namespace korvane
