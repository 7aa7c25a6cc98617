// The 64-bit RISC-V instructions whose faults the host tells apart. Linux
// raises an illegal-instruction fault, with the code of an undefined one,
// when a program runs an instruction kept for the system (a return from a
// trap, WFI, a fence of the address translation, a control register of a
// higher level): only the instruction's word tells it from an undefined one.
#include <cstring>

#include "host/processor.h"

namespace korvane {
namespace {

constexpr uint32_t SYSTEM_OPCODE = 0x73;

constexpr uint32_t Bits(uint32_t word, int low, int count) { return word >> low & ((uint32_t{1} << count) - 1); }

}  // namespace

bool IsPrivilegedInstruction(const uint8_t* instruction) {
    uint16_t low;
    std::memcpy(&low, instruction, sizeof low);
    if ((low & 3) != 3) return false;  // a compressed instruction: none is kept from programs
    uint32_t word;
    std::memcpy(&word, instruction, sizeof word);
    if (Bits(word, 0, 7) != SYSTEM_OPCODE) return false;
    const uint32_t function = Bits(word, 12, 3);
    if (function == 4) return false;  // no instruction of the base set
    if (function == 0) {
        // ECALL and EBREAK are open to programs; the rest (SRET, MRET, WFI,
        // SFENCE.VMA and the hypervisor's) are not.
        return word != 0x00000073 && word != 0x00100073;
    }
    // A control register's address holds the lowest level that may use it in
    // bits 8 and 9: zero for the program's own (the float flags, counters).
    return Bits(word, 28, 2) != 0;
}

// EBREAK traps before it runs: Linux reports the breakpoint at its own address.
const uint8_t* BreakpointBefore(const uint8_t* next) { return next; }

}  // namespace korvane
