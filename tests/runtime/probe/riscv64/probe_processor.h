// The probe's instructions on 64-bit RISC-V. The build picks this folder by
// the host's processor.
#pragma once

#include <cstdint>

// UNIMP: the compiler's trap is EBREAK here, a breakpoint.
#define EXECUTE_UNDEFINED() asm volatile("unimp")
#define EXECUTE_PRIVILEGED() asm volatile("csrr a0, sstatus" : : : "a0")
// No port instructions, and a program cannot step itself: the actions run
// nothing here (their tests are skipped).
#define READ_PORT()
#define SET_TRACE_FLAG()
#define EXECUTE_BREAKPOINT() asm volatile("ebreak")

// The fault at the bottom of a nest of calls: integer division does not trap
// here, so a read through a null pointer.
#define NEST_FAULT() (*reinterpret_cast<volatile int*>(static_cast<uintptr_t>(integerZero)))

// The frame pointer is spoilt and the write through a null pointer follows
// in the same asm, so no code in between can use it.
#define BREAK_LINK_AND_FAULT()     \
    asm volatile("li s0, 8\n\t"    \
                 "sw zero, 0(zero)" \
                 :                  \
                 :                  \
                 : "memory")

#define RAISE_PENDING_FLOAT()

namespace korvane::probe {

inline void UnmaskX87(uint32_t) {}

}  // namespace korvane::probe
