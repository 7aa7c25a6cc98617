// The entry call of host/entry_call.h on 32-bit Windows: with a null frame
// pointer, so that the callee's frame record links to no caller and every
// walk of callers ends there; aligned to 16, ebp pushed four times to keep
// that alignment.
#pragma once

// The original esp is kept in ebx, which a callee must preserve, so the final mov undoes the
// alignment; ebx is listed as clobbered so the compiler keeps nothing there. Rounding down and
// then pushing ebp four times keeps 16-byte alignment at the call and saves the caller's ebp for
// the pops: an esp of 0x1008 becomes 0x1000, then 0x0FF0 at the call. Zeroing ebp makes the
// callee's pushed frame link null. The callee's address travels in eax, marked as changed because
// the call may overwrite it, and the clobbers name every register and x87 slot the callee may
// change.
#define CALL_WITH_NULL_FRAME(routine)                                                                        \
    do {                                                                                                     \
        void (*callee)() = (routine);                                                                        \
        asm volatile("mov %%esp, %%ebx\n\t"                                                                  \
                     "and $-16, %%esp\n\t"                                                                   \
                     "push %%ebp\n\t"                                                                        \
                     "push %%ebp\n\t"                                                                        \
                     "push %%ebp\n\t"                                                                        \
                     "push %%ebp\n\t"                                                                        \
                     "xor %%ebp, %%ebp\n\t"                                                                  \
                     "call *%%eax\n\t"                                                                       \
                     "pop %%ebp\n\t"                                                                         \
                     "pop %%ebp\n\t"                                                                         \
                     "pop %%ebp\n\t"                                                                         \
                     "pop %%ebp\n\t"                                                                         \
                     "mov %%ebx, %%esp"                                                                      \
                     : "+a"(callee)                                                                          \
                     :                                                                                       \
                     : "ebx", "ecx", "edx", "esi", "edi", "memory", "cc", "st", "st(1)", "st(2)", "st(3)",  \
                       "st(4)", "st(5)", "st(6)", "st(7)");                                                  \
    } while (false)
