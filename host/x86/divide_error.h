// The processor raises one divide error both for a zero divisor and for a
// quotient too large for its register (the most negative value divided by
// -1), and the host reports both as a division by zero. Only the divisor
// tells them apart.
#pragma once

#include <cstdint>

#include "host/x86/instruction_prefixes.h"

namespace korvane {

// The general registers in the instruction set's encoding order: rax, rcx,
// rdx, rbx, rsp, rbp, rsi, rdi, r8 .. r15 (the first eight alone, zero
// extended, in 32-bit code).
struct DivideRegisters {
    uint64_t values[16];
};

// Whether the DIV or IDIV instruction at instruction divides by a nonzero
// value, which makes its divide error an overflow. False for a zero divisor,
// and wherever the instruction or its operand cannot be made out.
bool DivisorIsNonzero(const uint8_t* instruction, const DivideRegisters& registers, X86Code code);

}  // namespace korvane
