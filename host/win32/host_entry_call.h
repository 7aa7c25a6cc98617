// How the process entry calls the solver on Windows. A macro, so that the
// call and its return address lie in the entry itself and name it.
#pragma once

#if defined(_WIN64)
// The walk of callers ends at the return into the entry, which the unwinder
// recognises by its routine: a plain call does.
#define CALL_WITH_NULL_FRAME(routine) (routine)()
#else
// With a null frame pointer, so that the solver's frame record links to no
// caller and every walk of callers ends there; aligned to 16, ebp pushed
// four times to keep that alignment.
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
#endif
