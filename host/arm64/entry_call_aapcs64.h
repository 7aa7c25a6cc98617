// The entry call of host/entry_call.h on Linux on 64-bit ARM: with a null
// frame pointer, so that the callee's frame record links to no caller and
// every walk of callers ends there. The frame pointer and the link register
// are kept on the stack around the call (the stack stays aligned to 16; there
// is no red zone to step over).
#pragma once

#define CALL_WITH_NULL_FRAME(routine)                                                                          \
    do {                                                                                                       \
        void (*callee)() = (routine);                                                                          \
        asm volatile("stp x29, x30, [sp, #-16]!\n\t"                                                           \
                     "mov x29, xzr\n\t"                                                                        \
                     "blr %0\n\t"                                                                              \
                     "ldp x29, x30, [sp], #16"                                                                 \
                     : "+r"(callee)                                                                            \
                     :                                                                                         \
                     : "x0", "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9", "x10", "x11", "x12", "x13", \
                       "x14", "x15", "x16", "x17", "x18", "x30", "memory", "cc", "v0", "v1", "v2", "v3", "v4",   \
                       "v5", "v6", "v7", "v16", "v17", "v18", "v19", "v20", "v21", "v22", "v23", "v24", "v25",  \
                       "v26", "v27", "v28", "v29", "v30", "v31");                                              \
    } while (false)
