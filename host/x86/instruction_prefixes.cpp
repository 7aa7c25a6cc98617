/*
 * Skips the legacy prefixes in front of an x86 opcode and records the operand-size, address-size
 * and FS or GS prefixes in the caller's Prefixes, which this code only ever sets.
 */
#include "host/x86/instruction_prefixes.h"

namespace korvane {

// An instruction is at most 15 bytes long, so at most 14 prefixes can come before its opcode.
constexpr int MAX_PREFIXES = 14;

const uint8_t* ReadLegacyPrefixes(const uint8_t* at, Prefixes& prefixes) {
    for (int i = 0; i < MAX_PREFIXES; ++i, ++at) {
        switch (*at) {
            case 0x66: prefixes.operandSize16 = true; continue;
            case 0x67: prefixes.addressSize32 = true; continue;
            case 0x64:
            case 0x65: prefixes.segmentBase = true; continue;
            // The other segment overrides, LOCK and the REP forms are skipped without recording
            // anything.
            case 0x26: case 0x2E: case 0x36: case 0x3E: case 0xF0: case 0xF2: case 0xF3: continue;
            default: break;
        }
        break;
    }
    return at;
}

}  // namespace korvane
