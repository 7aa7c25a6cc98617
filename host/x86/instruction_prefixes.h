// The legacy prefixes in front of an x86 opcode (both kinds), for the
// decoders that tell faults apart by the instruction that raised them.
#pragma once

#include <cstdint>

namespace korvane {

struct Prefixes {
    bool operandSize16 = false;
    bool addressSize32 = false;
    bool segmentBase = false;  // FS or GS: a base this code cannot see
    uint8_t rex = 0;           // 64-bit code only
};

// The code the instruction belongs to: in 64-bit code a REX prefix (40..4F)
// may follow the legacy prefixes, and a memory operand without base or index
// is relative to the next instruction; in 32-bit code those bytes are
// instructions of their own, and such an operand is an absolute address.
enum class X86Code { Bits32, Bits64 };

// Skips at most 14 legacy prefixes; gives the address of the byte after them.
const uint8_t* ReadLegacyPrefixes(const uint8_t* at, Prefixes& prefixes);

// Skips the legacy prefixes and, in 64-bit code, a REX prefix; gives the
// opcode's address.
inline const uint8_t* ReadPrefixes(const uint8_t* at, Prefixes& prefixes, X86Code code) {
    at = ReadLegacyPrefixes(at, prefixes);
    if (code == X86Code::Bits64 && (*at & 0xF0) == 0x40) prefixes.rex = *at++;
    return at;
}

inline bool RexBit(const Prefixes& prefixes, int bit) { return (prefixes.rex >> bit & 1) != 0; }

}  // namespace korvane
