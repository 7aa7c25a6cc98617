// A fault's registers on Linux x86-64, in the signal handler's machine
// context.
#include "host/unix/fault_record.h"
#include "host/processor.h"
#include "host/x86/control_bits.h"
#include "host/x86/divide_error.h"

namespace korvane {

const uint8_t* FaultAddress(const FaultRecord& record) {
    return reinterpret_cast<const uint8_t*>(record.machine.gregs[REG_RIP]);
}

uintptr_t FaultStackPointer(const FaultRecord& record) { return static_cast<uintptr_t>(record.machine.gregs[REG_RSP]); }

// The routine begins as though the faulting instruction had called it, with its return address
// written just below stackTop.
void ResumeAsCall(FaultRecord& record, void (*routine)(), uint8_t* stackTop) {
    mcontext_t& machine = record.machine;
    EnterAsCall(machine.gregs[REG_RIP], machine.gregs[REG_RSP], machine.gregs[REG_EFL], routine, stackTop);
    // Without a saved floating-point record, only the general registers change.
    if (machine.fpregs == nullptr) return;
    // Masking every SSE and x87 exception and clearing the pending flags lets the routine start
    // free of the fault's floating-point state.
    machine.fpregs->mxcsr = NoFloatFlags(machine.fpregs->mxcsr);
    machine.fpregs->cwd |= X87_MASK_ALL;
    machine.fpregs->swd &= static_cast<uint16_t>(~X87_FLAGS);
}

bool DivideErrorIsOverflow(const FaultRecord& record) {
    // DivisorIsNonzero reads registers in instruction-encoding order, while gregs keeps another
    // order, so this maps each encoding to its slot.
    constexpr int ENCODING_ORDER[16] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                                        REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
    DivideRegisters registers;
    // All 16 slots are filled here, because the array starts uninitialised.
    for (int i = 0; i < 16; ++i) registers.values[i] = static_cast<uint64_t>(record.machine.gregs[ENCODING_ORDER[i]]);
    return DivisorIsNonzero(FaultAddress(record), registers, X86Code::Bits64);
}

}  // namespace korvane
