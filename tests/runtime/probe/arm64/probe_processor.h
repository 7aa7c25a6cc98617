// The probe's instructions on 64-bit ARM. The build picks this folder by the
// host's processor.
#pragma once

#include <cstdint>

#define EXECUTE_UNDEFINED() asm volatile("udf #0")
#define EXECUTE_PRIVILEGED() asm volatile("mrs x0, ttbr0_el1" : : : "x0")
// No port instructions, and a program cannot set the single-step bit: the
// actions run nothing here (their tests are skipped).
#define READ_PORT()
#define SET_TRACE_FLAG()
#define EXECUTE_BREAKPOINT() asm volatile("brk #0")

// The fault at the bottom of a nest of calls: integer division does not trap
// here, so a read through a null pointer.
#define NEST_FAULT() (*reinterpret_cast<volatile int*>(static_cast<uintptr_t>(integerZero)))

// The frame pointer is spoilt and the write through a null pointer follows
// in the same asm, so no code in between can use it.
#define BREAK_LINK_AND_FAULT()        \
    asm volatile("mov x29, #8\n\t"    \
                 "mov x0, xzr\n\t"    \
                 "str wzr, [x0]"      \
                 :                    \
                 :                    \
                 : "x0", "memory")

#define RAISE_PENDING_FLOAT()

namespace korvane::probe {

inline void UnmaskX87(uint32_t) {}

}  // namespace korvane::probe
