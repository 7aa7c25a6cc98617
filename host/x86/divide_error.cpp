// Decodes the divisor operand of the x86 DIV and IDIV instructions
// (F6 /6, F6 /7, F7 /6, F7 /7). The instruction has just executed up to its
// divide error, so its bytes and its memory operand are readable.
#include "host/x86/divide_error.h"

#include <cstring>

namespace korvane {
namespace {

constexpr int RSP_ENCODING = 4;
constexpr int RBP_ENCODING = 5;

uint64_t LowBytes(uint64_t value, int size) { return size == 8 ? value : value & ((uint64_t{1} << 8 * size) - 1); }

// A register divisor; without REX the byte registers 4..7 are AH, CH, DH, BH.
uint64_t RegisterOperand(int encoding, int size, const Prefixes& prefixes, const DivideRegisters& registers) {
    if (size == 1 && prefixes.rex == 0 && encoding >= 4) return registers.values[encoding - 4] >> 8 & 0xFF;
    return LowBytes(registers.values[encoding], size);
}

// The effective address of a memory operand, from the ModR/M byte at modrm.
// Address arithmetic wraps, as the processor's does. Gives false for an
// address relative to a segment base, and for 32-bit code's 16-bit forms.
bool MemoryAddress(const uint8_t* modrm, const Prefixes& prefixes, const DivideRegisters& registers, X86Code code,
                   uint64_t& address) {
    if (code == X86Code::Bits32 && prefixes.addressSize32) return false;  // the prefix means 16 bits there
    const int mod = *modrm >> 6;
    const int rm = *modrm & 7;
    const uint8_t* at = modrm + 1;
    bool ripRelative = false;
    bool wideDisplacement = mod == 2;
    address = 0;
    if (rm == RSP_ENCODING) {  // a SIB byte follows
        const uint8_t sib = *at++;
        const int indexEncoding = (sib >> 3 & 7) | (RexBit(prefixes, 1) ? 8 : 0);
        if (indexEncoding != RSP_ENCODING) address += registers.values[indexEncoding] << (sib >> 6);
        if (mod == 0 && (sib & 7) == RBP_ENCODING) {
            wideDisplacement = true;  // no base
        } else {
            address += registers.values[(sib & 7) | (RexBit(prefixes, 0) ? 8 : 0)];
        }
    } else if (mod == 0 && rm == RBP_ENCODING) {
        ripRelative = code == X86Code::Bits64;
        wideDisplacement = true;
    } else {
        address += registers.values[rm | (RexBit(prefixes, 0) ? 8 : 0)];
    }
    if (mod == 1) {
        address += static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(*at++)));
    } else if (wideDisplacement) {
        int32_t displacement;
        std::memcpy(&displacement, at, sizeof displacement);
        address += static_cast<uint64_t>(static_cast<int64_t>(displacement));
        at += sizeof displacement;
    }
    // DIV and IDIV carry no immediate, so the next instruction starts here.
    if (ripRelative) address += reinterpret_cast<uintptr_t>(at);
    if (prefixes.addressSize32 || code == X86Code::Bits32) address &= 0xFFFFFFFFu;
    return !prefixes.segmentBase;
}

// The operand belongs to the program that faulted, whatever a sanitizer
// thinks of the bytes around it.
__attribute__((no_sanitize("address"))) bool OperandIsNonzero(const uint8_t* operand, int size) {
    uint8_t bits = 0;
    for (int i = 0; i < size; ++i) bits |= operand[i];
    return bits != 0;
}

}  // namespace

bool DivisorIsNonzero(const uint8_t* instruction, const DivideRegisters& registers, X86Code code) {
    Prefixes prefixes;
    const uint8_t* opcode = ReadPrefixes(instruction, prefixes, code);
    if (*opcode != 0xF6 && *opcode != 0xF7) return false;
    const uint8_t* modrm = opcode + 1;
    const int operation = *modrm >> 3 & 7;
    if (operation != 6 && operation != 7) return false;
    const int size = *opcode == 0xF6 ? 1 : RexBit(prefixes, 3) ? 8 : prefixes.operandSize16 ? 2 : 4;

    if (*modrm >> 6 == 3) {
        const int encoding = (*modrm & 7) | (RexBit(prefixes, 0) ? 8 : 0);
        return RegisterOperand(encoding, size, prefixes, registers) != 0;
    }
    uint64_t address = 0;
    if (!MemoryAddress(modrm, prefixes, registers, code, address)) return false;
    return OperandIsNonzero(reinterpret_cast<const uint8_t*>(address), size);
}

}  // namespace korvane
