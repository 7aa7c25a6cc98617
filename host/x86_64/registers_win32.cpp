// A fault's registers on 64-bit Windows, in the exception's context.
#include "host/processor.h"
#include "host/win32/fault_record.h"
#include "host/x86/control_bits.h"

namespace korvane {

const uint8_t* FaultAddress(const FaultRecord& record) { return reinterpret_cast<const uint8_t*>(record.context.Rip); }

void ResumeAsCall(FaultRecord& record, void (*routine)(), uint8_t* stackTop) {
    CONTEXT& context = record.context;
    EnterAsCall(context.Rip, context.Rsp, context.EFlags, routine, stackTop);
    context.MxCsr = NoFloatFlags(context.MxCsr);
    context.FltSave.MxCsr = context.MxCsr;
    context.FltSave.ControlWord |= X87_MASK_ALL;
    context.FltSave.StatusWord &= static_cast<WORD>(~X87_FLAGS);
}

}  // namespace korvane
