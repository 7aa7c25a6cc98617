// The entry call of host/entry_call.h on Linux on 64-bit RISC-V: with a null
// frame pointer, so that the callee's frame record links to no caller and
// every walk of callers ends there. The frame pointer and the return address
// are kept on the stack around the call, which stays aligned to 16.
#pragma once

#define CALL_WITH_NULL_FRAME(routine)                                                                            \
    do {                                                                                                         \
        void (*callee)() = (routine);                                                                            \
        asm volatile("addi sp, sp, -16\n\t"                                                                      \
                     "sd ra, 8(sp)\n\t"                                                                          \
                     "sd s0, 0(sp)\n\t"                                                                          \
                     "mv s0, zero\n\t"                                                                           \
                     "jalr %0\n\t"                                                                               \
                     "ld s0, 0(sp)\n\t"                                                                          \
                     "ld ra, 8(sp)\n\t"                                                                          \
                     "addi sp, sp, 16"                                                                           \
                     : "+r"(callee)                                                                              \
                     :                                                                                           \
                     : "ra", "t0", "t1", "t2", "t3", "t4", "t5", "t6", "a0", "a1", "a2", "a3", "a4", "a5", "a6", \
                       "a7", "memory", "ft0", "ft1", "ft2", "ft3", "ft4", "ft5", "ft6", "ft7", "ft8", "ft9",     \
                       "ft10", "ft11", "fa0", "fa1", "fa2", "fa3", "fa4", "fa5", "fa6", "fa7");                  \
    } while (false)
