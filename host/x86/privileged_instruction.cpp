// Recognises the x86 instructions that fault outside the system's own
// privilege level (or with port access and descriptor-table reads kept from
// programs, as Linux keeps them). Linux raises a memory fault, not an
// instruction fault, when a program runs one (HLT, CLI, IN, a control
// register move, ...): only the instruction's bytes tell that fault from a
// refused memory access.
#include "host/x86/privileged_instruction.h"

namespace korvane {
namespace {

bool IsPrivilegedOneByte(uint8_t opcode) {
    switch (opcode) {
        case 0xF4:                                   // HLT
        case 0xFA: case 0xFB:                        // CLI, STI
        case 0x6C: case 0x6D: case 0x6E: case 0x6F:  // INS, OUTS
        case 0xE4: case 0xE5: case 0xE6: case 0xE7:  // IN, OUT with a port number
        case 0xEC: case 0xED: case 0xEE: case 0xEF:  // IN, OUT through DX
            return true;
        default:
            return false;
    }
}

// opcode points at the byte after 0F; a ModR/M byte is read only where the
// instruction has one.
bool IsPrivilegedTwoByte(const uint8_t* opcode) {
    switch (*opcode) {
        case 0x00:  // SLDT, STR, LLDT, LTR (VERR and VERW are open to all)
            return (opcode[1] >> 3 & 7) <= 3;
        case 0x01: {  // SGDT, SIDT, LGDT, LIDT, SMSW, LMSW, INVLPG; SWAPGS
            const uint8_t modrm = opcode[1];
            const int operation = modrm >> 3 & 7;
            if (modrm >> 6 != 3) return operation != 5;
            return operation == 4 || operation == 6 || modrm == 0xF8;
        }
        case 0x06:  // CLTS
        case 0x07:  // SYSRET
        case 0x08:  // INVD
        case 0x09:  // WBINVD
        case 0x20: case 0x21: case 0x22: case 0x23:  // MOV to and from control and debug registers
        case 0x30:  // WRMSR
        case 0x32:  // RDMSR
        case 0x33:  // RDPMC, when the system keeps the counters
        case 0x35:  // SYSEXIT
            return true;
        default:
            return false;
    }
}

}  // namespace

bool IsPrivilegedX86Instruction(const uint8_t* instruction, X86Code code) {
    Prefixes prefixes;
    const uint8_t* opcode = ReadPrefixes(instruction, prefixes, code);
    if (*opcode != 0x0F) return IsPrivilegedOneByte(*opcode);
    return IsPrivilegedTwoByte(opcode + 1);
}

}  // namespace korvane
