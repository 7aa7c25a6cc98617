// The legacy prefixes in front of an x86 opcode (both kinds), for the
// decoders that tell faults apart by the instruction that raised them.
#pragma once

#include <cstdint>

namespace korvane {

struct Prefixes {
    bool operandSize16 = false;
    bool addressSize32 = false;
    bool segmentBase = false;  // FS or GS: a base this code cannot see
    uint8_t rex = 0;           // 64-bit code only: see x86_64/rex_prefix.h
};

// Skips at most 14 legacy prefixes; gives the address of the byte after them.
const uint8_t* ReadLegacyPrefixes(const uint8_t* at, Prefixes& prefixes);

}  // namespace korvane
