// The few registers of a fault's context that the fault handling reads and
// changes, for the 32-bit and the 64-bit processor.
#pragma once

#include <windows.h>

#include <cstdint>

namespace korvane {

constexpr DWORD TRAP_FLAG = 0x100;
constexpr DWORD DIRECTION_FLAG = 0x400;
constexpr DWORD MXCSR_MASK_ALL = 0x1F80;
constexpr DWORD MXCSR_FLAGS = 0x3F;
constexpr WORD X87_MASK_ALL = 0x3F;
constexpr WORD X87_FLAGS = 0x80FF;  // exception flags, stack fault, summary, busy

inline uintptr_t NoFloatFlags(uintptr_t mxcsr) { return (mxcsr | MXCSR_MASK_ALL) & ~uintptr_t{MXCSR_FLAGS}; }

#if defined(_WIN64)
// The thread's own record, whose first part names its stack's bounds.
inline const NT_TIB* ThreadBlock() {
    const NT_TIB* tib;
    asm("mov %%gs:0x30, %0" : "=r"(tib));
    return tib;
}

inline uintptr_t InstructionPointer(const CONTEXT& context) { return context.Rip; }
inline void SetInstructionPointer(CONTEXT& context, uintptr_t at) { context.Rip = at; }
inline void SetStackPointer(CONTEXT& context, uintptr_t at) { context.Rsp = at; }

// The stop that follows must not meet the fault's floating-point exceptions
// again, unmasked and pending as they were.
inline void ClearFloatExceptions(CONTEXT& context) {
    context.MxCsr = static_cast<DWORD>(NoFloatFlags(context.MxCsr));
    context.FltSave.MxCsr = context.MxCsr;
    context.FltSave.ControlWord |= X87_MASK_ALL;
    context.FltSave.StatusWord &= static_cast<WORD>(~X87_FLAGS);
}
#else
inline const NT_TIB* ThreadBlock() {
    const NT_TIB* tib;
    asm("mov %%fs:0x18, %0" : "=r"(tib));
    return tib;
}

inline uintptr_t InstructionPointer(const CONTEXT& context) { return context.Eip; }
inline void SetInstructionPointer(CONTEXT& context, uintptr_t at) { context.Eip = at; }
inline void SetStackPointer(CONTEXT& context, uintptr_t at) { context.Esp = at; }

constexpr size_t FXSAVE_MXCSR_OFFSET = 24;

inline void ClearFloatExceptions(CONTEXT& context) {
    context.FloatSave.ControlWord |= X87_MASK_ALL;
    context.FloatSave.StatusWord &= ~DWORD{X87_FLAGS};
    if ((context.ContextFlags & CONTEXT_EXTENDED_REGISTERS) == CONTEXT_EXTENDED_REGISTERS) {
        DWORD mxcsr;
        __builtin_memcpy(&mxcsr, context.ExtendedRegisters + FXSAVE_MXCSR_OFFSET, sizeof mxcsr);
        mxcsr = static_cast<DWORD>(NoFloatFlags(mxcsr));
        __builtin_memcpy(context.ExtendedRegisters + FXSAVE_MXCSR_OFFSET, &mxcsr, sizeof mxcsr);
    }
}
#endif

// The stop runs forward, without single steps.
inline void ClearDirectionAndTrap(CONTEXT& context) { context.EFlags &= ~(DIRECTION_FLAG | TRAP_FLAG); }

}  // namespace korvane
