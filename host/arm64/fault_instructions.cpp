// The 64-bit ARM instructions whose faults the host tells apart. Linux raises
// an illegal-instruction fault, with the code of an undefined one, when a
// program runs an instruction kept for the system (a system register move, a
// cache or translation maintenance operation, an exception return or call to
// a higher level): only the instruction's word tells it from an undefined one.
#include <cstring>

#include "host/processor.h"

namespace korvane {
namespace {

constexpr uint32_t Bits(uint32_t word, int low, int count) { return word >> low & ((uint32_t{1} << count) - 1); }

// MSR (immediate), hints and barriers (op0 0), SYS and SYSL (op0 1), MRS and
// MSR (register) (op0 2 and 3). What a program may run has op1 3; Linux
// answers reads of the identification registers (op0 3, op1 0, CRn 0) itself.
bool IsPrivilegedSystemInstruction(uint32_t word) {
    const uint32_t isRead = Bits(word, 21, 1);
    const uint32_t op0 = Bits(word, 19, 2);
    const uint32_t op1 = Bits(word, 16, 3);
    const uint32_t crn = Bits(word, 12, 4);
    if (op1 == 3) return false;
    switch (op0) {
        case 0: return crn == 4;  // PSTATE fields; hints and barriers are open to all
        case 1: return true;
        default: return !(isRead == 1 && op0 == 3 && op1 == 0 && crn == 0);
    }
}

}  // namespace

bool IsPrivilegedInstruction(const uint8_t* instruction) {
    uint32_t word;
    std::memcpy(&word, instruction, sizeof word);
    if ((word & 0xFFC00000) == 0xD5000000) return IsPrivilegedSystemInstruction(word);
    if (word == 0xD69F03E0 || word == 0xD6BF03E0) return true;  // ERET, DRPS
    const uint32_t exceptionCall = word & 0xFFE0001F;
    return exceptionCall == 0xD4000002 || exceptionCall == 0xD4000003;  // HVC, SMC
}

// BRK traps before it runs: Linux reports the breakpoint at its own address.
const uint8_t* BreakpointBefore(const uint8_t* next) { return next; }

}  // namespace korvane
