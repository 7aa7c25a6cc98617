// A fault's registers on Linux on 32-bit x86, in the signal handler's
// machine context. The floating-point record begins with the x87 unit's
// state; where the kernel saved the SSE state too, it follows, and the
// word after the x87 registers says so.
#include <cstring>

#include "host/processor.h"
#include "host/unix/fault_record.h"
#include "host/x86/control_bits.h"
#include "host/x86/divide_error.h"

namespace korvane {
namespace {

constexpr uint16_t SSE_STATE_FOLLOWS = 0x0000;  // the high half of the record's status word
constexpr size_t SSE_CONTROL_OFFSET = sizeof(_libc_fpstate) + 6 * sizeof(uint32_t);  // after the 24-byte header

void ClearFloatFlags(mcontext_t& machine) {
    _libc_fpstate* state = machine.fpregs;
    if (state == nullptr) return;
    state->cw = static_cast<unsigned long>(state->cw | X87_MASK_ALL);
    state->sw = static_cast<unsigned long>(state->sw & ~static_cast<unsigned long>(X87_FLAGS));
    if (static_cast<uint16_t>(state->status >> 16) != SSE_STATE_FOLLOWS) return;
    uint8_t* mxcsrAt = reinterpret_cast<uint8_t*>(state) + SSE_CONTROL_OFFSET;
    uint32_t mxcsr;
    std::memcpy(&mxcsr, mxcsrAt, sizeof mxcsr);
    mxcsr = NoFloatFlags(mxcsr);
    std::memcpy(mxcsrAt, &mxcsr, sizeof mxcsr);
}

}  // namespace

const uint8_t* FaultAddress(const FaultRecord& record) {
    return reinterpret_cast<const uint8_t*>(record.machine.gregs[REG_EIP]);
}

uintptr_t FaultStackPointer(const FaultRecord& record) { return static_cast<uintptr_t>(record.machine.gregs[REG_ESP]); }

void ResumeAsCall(FaultRecord& record, void (*routine)(), uint8_t* stackTop) {
    mcontext_t& machine = record.machine;
    EnterAsCall(machine.gregs[REG_EIP], machine.gregs[REG_ESP], machine.gregs[REG_EFL], routine, stackTop);
    ClearFloatFlags(machine);
}

bool DivideErrorIsOverflow(const FaultRecord& record) {
    constexpr int ENCODING_ORDER[8] = {REG_EAX, REG_ECX, REG_EDX, REG_EBX, REG_ESP, REG_EBP, REG_ESI, REG_EDI};
    DivideRegisters registers = {};
    for (int i = 0; i < 8; ++i) registers.values[i] = static_cast<uint32_t>(record.machine.gregs[ENCODING_ORDER[i]]);
    return DivisorIsNonzero(FaultAddress(record), registers, X86Code::Bits32);
}

}  // namespace korvane
