// The probe's instructions that differ by the kind of x86: 32-bit. The build
// picks this folder by the host's processor.
#pragma once

#include <cstdint>

#include "tests/runtime/probe/x86/probe_instructions.h"

// Sets the trace flag, which makes the instruction after the one that sets
// it trap.
#define SET_TRACE_FLAG() asm volatile("pushfl\n\torl $0x100, (%%esp)\n\tpopfl\n\tnop" : : : "memory", "cc")

// An x87 exception waits for the unit's next instruction; this one is still
// in the faulting routine's frame.
#define RAISE_PENDING_FLOAT() asm volatile("fwait" : : : "memory")

// The frame pointer is spoilt and the division follows in the same asm, so
// no code in between can use it.
#define BREAK_LINK_AND_FAULT()         \
    asm volatile("mov $8, %%ebp\n\t"    \
                 "xor %%ecx, %%ecx\n\t" \
                 "mov $1, %%eax\n\t"    \
                 "cltd\n\t"             \
                 "idiv %%ecx"           \
                 :                      \
                 :                      \
                 : "eax", "ecx", "edx", "memory")

namespace korvane::probe {

// Doubles are computed on the x87 unit, whose control word holds the SSE
// masks seven bits lower.
inline void UnmaskX87(uint32_t mask) {
    uint16_t control;
    asm volatile("fnstcw %0" : "=m"(control));
    control &= static_cast<uint16_t>(~(mask >> 7));
    asm volatile("fldcw %0" : : "m"(control));
}

}  // namespace korvane::probe
