// The probe's instructions that differ by the kind of x86: 64-bit. The build
// picks this folder by the host's processor.
#pragma once

#include <cstdint>

#include "tests/runtime/probe/x86/probe_instructions.h"

// Sets the trace flag, which makes the instruction after the one that sets
// it trap.
#define SET_TRACE_FLAG() asm volatile("pushfq\n\torq $0x100, (%%rsp)\n\tpopfq\n\tnop" : : : "memory", "cc")

// Double arithmetic runs on SSE, which raises its exceptions at once.
#define RAISE_PENDING_FLOAT()

// The frame pointer is spoilt and the division follows in the same asm, so
// no code in between can use it.
#define BREAK_LINK_AND_FAULT()         \
    asm volatile("mov $8, %%rbp\n\t"    \
                 "xor %%ecx, %%ecx\n\t" \
                 "mov $1, %%eax\n\t"    \
                 "cltd\n\t"             \
                 "idiv %%ecx"           \
                 :                      \
                 :                      \
                 : "rax", "rcx", "rdx", "memory")

namespace korvane::probe {

inline void UnmaskX87(uint32_t) {}

}  // namespace korvane::probe
