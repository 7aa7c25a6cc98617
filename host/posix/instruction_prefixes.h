// The prefixes in front of an x86-64 opcode, for the decoders that tell
// faults apart by the instruction that raised them.
#pragma once

#include <cstdint>

namespace korvane {

struct Prefixes {
    bool operandSize16 = false;
    bool addressSize32 = false;
    bool segmentBase = false;  // FS or GS: a base this code cannot see
    uint8_t rex = 0;
};

// Skips at most 14 legacy prefixes and then a REX prefix; gives the opcode's
// address.
const uint8_t* ReadPrefixes(const uint8_t* at, Prefixes& prefixes);

inline bool RexBit(const Prefixes& prefixes, int bit) { return (prefixes.rex >> bit & 1) != 0; }

}  // namespace korvane
