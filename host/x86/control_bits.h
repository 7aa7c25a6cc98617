// How a resumed fault enters its routine on x86, and the bits of the flags
// register and the floating-point control words that it changes, the same
// for both kinds of x86 and every system's record of the registers.
#pragma once

#include <cstdint>
#include <cstring>

namespace korvane {

inline constexpr uint32_t TRAP_FLAG = 0x100;
inline constexpr uint32_t DIRECTION_FLAG = 0x400;
inline constexpr uint32_t MXCSR_MASK_ALL = 0x1F80;
inline constexpr uint32_t MXCSR_FLAGS = 0x3F;
inline constexpr uint16_t X87_MASK_ALL = 0x3F;
inline constexpr uint16_t X87_FLAGS = 0x80FF;  // exception flags, stack fault, summary, busy

// Every exception masked, none pending.
inline uint32_t NoFloatFlags(uint32_t mxcsr) { return (mxcsr | MXCSR_MASK_ALL) & ~MXCSR_FLAGS; }

// Makes the thread go on in routine as though the instruction at ip had
// called it: the return address at the top of the stack below stackTop. The
// routine runs forward, without single steps. Word and Flags are the types
// of the record's registers.
template <typename Word, typename Flags>
void EnterAsCall(Word& ip, Word& sp, Flags& flags, void (*routine)(), uint8_t* stackTop) {
    uint8_t* returnSlot = stackTop - sizeof(Word);
    std::memcpy(returnSlot, &ip, sizeof(Word));
    sp = static_cast<Word>(reinterpret_cast<uintptr_t>(returnSlot));
    ip = static_cast<Word>(reinterpret_cast<uintptr_t>(routine));
    flags &= ~static_cast<Flags>(DIRECTION_FLAG | TRAP_FLAG);
}

}  // namespace korvane
