// In 64-bit code a REX prefix (40..4F) may follow the legacy prefixes; in
// 32-bit code those bytes are instructions of their own.
#pragma once

#include "host/x86/instruction_prefixes.h"

namespace korvane {

// Skips the legacy prefixes and then a REX prefix; gives the opcode's address.
inline const uint8_t* ReadPrefixes(const uint8_t* at, Prefixes& prefixes) {
    at = ReadLegacyPrefixes(at, prefixes);
    if ((*at & 0xF0) == 0x40) prefixes.rex = *at++;
    return at;
}

inline bool RexBit(const Prefixes& prefixes, int bit) { return (prefixes.rex >> bit & 1) != 0; }

}  // namespace korvane
