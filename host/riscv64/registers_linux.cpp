// A fault's registers on Linux on 64-bit RISC-V, in the signal handler's
// machine context.
#include "host/processor.h"
#include "host/unix/fault_record.h"

namespace korvane {
namespace {

constexpr uint64_t STACK_ALIGNMENT = 16;
constexpr uint32_t FCSR_FLAGS = 0x1F;  // NV, DZ, OF, UF, NX
// A routine that calls nothing has a small frame: a frame pointer this far
// above the stack pointer at most may be the routine's own.
constexpr uint64_t LEAF_FRAME_REACH = 64 * 1024;

// A routine that calls nothing saves the caller's frame pointer where a
// record keeps the return address, and keeps the return address in ra. Its
// record is made whole, as a call would have left it: the routine never runs
// on after its fault. A frame pointer above the routine's record is what
// marks it, since a return address lies in the image, below the stack.
void MendLeafRecord(const mcontext_t& machine) {
    const uint64_t framePointer = machine.__gregs[REG_S0];
    const uint64_t stackPointer = machine.__gregs[REG_SP];
    if (framePointer <= stackPointer || framePointer - stackPointer > LEAF_FRAME_REACH || framePointer % 8 != 0) return;
    auto* record = reinterpret_cast<uint64_t*>(framePointer);
    const uint64_t saved = record[-1];
    if (saved <= framePointer) return;
    record[-2] = saved;
    record[-1] = machine.__gregs[REG_RA];
}

}  // namespace

const uint8_t* FaultAddress(const FaultRecord& record) {
    return reinterpret_cast<const uint8_t*>(record.machine.__gregs[REG_PC]);
}

uintptr_t FaultStackPointer(const FaultRecord& record) { return static_cast<uintptr_t>(record.machine.__gregs[REG_SP]); }

// A call sets the return address register and leaves the frame pointer to
// the callee's frame record: the routine's record then links to the fault's
// frame, with the faulting instruction as its return address.
void ResumeAsCall(FaultRecord& record, void (*routine)(), uint8_t* stackTop) {
    mcontext_t& machine = record.machine;
    MendLeafRecord(machine);
    machine.__gregs[REG_RA] = machine.__gregs[REG_PC];
    machine.__gregs[REG_SP] = reinterpret_cast<uintptr_t>(stackTop) & ~(STACK_ALIGNMENT - 1);
    machine.__gregs[REG_PC] = reinterpret_cast<uintptr_t>(routine);
    machine.__fpregs.__d.__fcsr &= ~FCSR_FLAGS;
}

// Integer division never traps here: no divide error reaches the host.
bool DivideErrorIsOverflow(const FaultRecord&) { return false; }

}  // namespace korvane
