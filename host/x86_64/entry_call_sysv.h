// The entry call of host/entry_call.h on Linux x86-64 (System V): with a
// null frame pointer, so that the callee's frame record links to no caller
// and every walk of callers ends there. Below the red zone, aligned to 16;
// rbp goes twice to keep that alignment.
#pragma once

#define CALL_WITH_NULL_FRAME(routine)                                                                       \
    do {                                                                                                    \
        void (*callee)() = (routine);                                                                       \
        asm volatile("mov %%rsp, %%rbx\n\t"                                                                 \
                     "lea -128(%%rsp), %%rsp\n\t"                                                           \
                     "and $-16, %%rsp\n\t"                                                                  \
                     "push %%rbp\n\t"                                                                       \
                     "push %%rbp\n\t"                                                                       \
                     "xor %%ebp, %%ebp\n\t"                                                                 \
                     "call *%%rax\n\t"                                                                      \
                     "pop %%rbp\n\t"                                                                        \
                     "pop %%rbp\n\t"                                                                        \
                     "mov %%rbx, %%rsp"                                                                     \
                     : "+a"(callee)                                                                         \
                     :                                                                                      \
                     : "rbx", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11", "memory", "cc", "xmm0", \
                       "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",      \
                       "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "st", "st(1)", "st(2)", "st(3)",        \
                       "st(4)", "st(5)", "st(6)", "st(7)");                                                 \
    } while (false)
