// A fault's registers on 32-bit Windows, in the exception's context. The
// SSE control word lies in the extended registers, when the context holds
// them.
#include <cstring>

#include "host/processor.h"
#include "host/win32/fault_record.h"
#include "host/x86/control_bits.h"

namespace korvane {
namespace {

constexpr size_t FXSAVE_MXCSR_OFFSET = 24;

}  // namespace

const uint8_t* FaultAddress(const FaultRecord& record) { return reinterpret_cast<const uint8_t*>(record.context.Eip); }

void ResumeAsCall(FaultRecord& record, void (*routine)(), uint8_t* stackTop) {
    CONTEXT& context = record.context;
    EnterAsCall(context.Eip, context.Esp, context.EFlags, routine, stackTop);
    context.FloatSave.ControlWord |= X87_MASK_ALL;
    context.FloatSave.StatusWord &= ~DWORD{X87_FLAGS};
    if ((context.ContextFlags & CONTEXT_EXTENDED_REGISTERS) == CONTEXT_EXTENDED_REGISTERS) {
        DWORD mxcsr;
        std::memcpy(&mxcsr, context.ExtendedRegisters + FXSAVE_MXCSR_OFFSET, sizeof mxcsr);
        mxcsr = NoFloatFlags(mxcsr);
        std::memcpy(context.ExtendedRegisters + FXSAVE_MXCSR_OFFSET, &mxcsr, sizeof mxcsr);
    }
}

}  // namespace korvane
