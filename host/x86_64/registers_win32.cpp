// A fault's registers on 64-bit Windows, in the exception's context.
#include "host/processor.h"
#include "host/win32/fault_record.h"
#include "host/x86/control_bits.h"

namespace korvane {
namespace {

// What the calling convention promises a routine at its entry: the 32 bytes
// above its return address are its own (the home space of its register
// arguments), and the stack is 16-byte aligned at the call.
constexpr uintptr_t HOME_SPACE = 32;
constexpr uintptr_t CALL_ALIGNMENT = 16;

}  // namespace

const uint8_t* FaultAddress(const FaultRecord& record) { return reinterpret_cast<const uint8_t*>(record.context.Rip); }

void ResumeAsCall(FaultRecord& record, void (*routine)(), uint8_t* stackTop) {
    CONTEXT& context = record.context;
    const uintptr_t aligned = reinterpret_cast<uintptr_t>(stackTop) & ~(CALL_ALIGNMENT - 1);
    EnterAsCall(context.Rip, context.Rsp, context.EFlags, routine, reinterpret_cast<uint8_t*>(aligned - HOME_SPACE));
    context.MxCsr = NoFloatFlags(context.MxCsr);
    context.FltSave.MxCsr = context.MxCsr;
    context.FltSave.ControlWord |= X87_MASK_ALL;
    context.FltSave.StatusWord &= static_cast<WORD>(~X87_FLAGS);
}

}  // namespace korvane
