// The instructions whose faults the x86 hosts treat apart: the breakpoint,
// which traps after it has run, and the prefetch, which never faults by its
// own fault.
#include "host/processor.h"
#include "host/x86/instruction_prefixes.h"

namespace korvane {
namespace {

constexpr uint8_t INT3_OPCODE = 0xCC;

}  // namespace

const uint8_t* BreakpointBefore(const uint8_t* next) { return next[-1] == INT3_OPCODE ? next - 1 : next; }

bool IsPrefetch(const uint8_t (&bytes)[16]) {
    Prefixes prefixes;
    const uint8_t* opcode = ReadLegacyPrefixes(bytes, prefixes);
    return opcode[0] == 0x0F && (opcode[1] == 0x0D || opcode[1] == 0x18);
}

}  // namespace korvane
