// A fault's registers on Linux on 64-bit ARM, in the signal handler's
// machine context.
#include <cstring>

#include "host/unix/fault_record.h"
#include "host/processor.h"

namespace korvane {
namespace {

constexpr int LINK_REGISTER = 30;
constexpr uint64_t SOFTWARE_STEP = uint64_t{1} << 21;  // PSTATE.SS
constexpr uint64_t STACK_ALIGNMENT = 16;

// The head of the floating-point record that Linux puts first in the
// context's reserved area.
constexpr uint32_t FPSIMD_MAGIC = 0x46508001;
struct FloatRecordHead {
    uint32_t magic;
    uint32_t size;
    uint32_t fpsr;
    uint32_t fpcr;
};
constexpr uint32_t FPCR_TRAP_ENABLES = 0x9F00;  // IOE, DZE, OFE, UFE, IXE, IDE
constexpr uint32_t FPSR_FLAGS = 0x9F;           // IOC, DZC, OFC, UFC, IXC, IDC

// Where the processor implements floating-point traps at all, the routine
// runs with them off and no flag set.
void ClearFloatTraps(mcontext_t& machine) {
    FloatRecordHead head;
    std::memcpy(&head, machine.__reserved, sizeof head);
    if (head.magic != FPSIMD_MAGIC) return;
    head.fpcr &= ~FPCR_TRAP_ENABLES;
    head.fpsr &= ~FPSR_FLAGS;
    std::memcpy(machine.__reserved, &head, sizeof head);
}

}  // namespace

const uint8_t* FaultAddress(const FaultRecord& record) { return reinterpret_cast<const uint8_t*>(record.machine.pc); }

uintptr_t FaultStackPointer(const FaultRecord& record) { return static_cast<uintptr_t>(record.machine.sp); }

// A call sets the link register and leaves the frame pointer to the callee's
// frame record: the routine's record then links to the fault's frame, with
// the faulting instruction as its return address.
void ResumeAsCall(FaultRecord& record, void (*routine)(), uint8_t* stackTop) {
    mcontext_t& machine = record.machine;
    machine.regs[LINK_REGISTER] = machine.pc;
    machine.sp = reinterpret_cast<uintptr_t>(stackTop) & ~(STACK_ALIGNMENT - 1);
    machine.pc = reinterpret_cast<uintptr_t>(routine);
    machine.pstate &= ~SOFTWARE_STEP;
    ClearFloatTraps(machine);
}

// Integer division never traps here: no divide error reaches the host.
bool DivideErrorIsOverflow(const FaultRecord&) { return false; }

}  // namespace korvane
