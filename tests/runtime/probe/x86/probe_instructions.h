// The probe's faulting instructions that both kinds of x86 share.
#pragma once

#define EXECUTE_UNDEFINED() __builtin_trap()  // UD2
#define EXECUTE_PRIVILEGED() asm volatile("hlt")
#define READ_PORT() asm volatile(".byte 0x3E\n\tinb $0x80, %%al" : : : "eax")  // a DS prefix, then IN
#define EXECUTE_BREAKPOINT() asm volatile("int3")

// The fault at the bottom of a nest of calls: a division by zero.
#define NEST_FAULT() (integerSeven / integerZero)
