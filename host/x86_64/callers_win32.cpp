// The walk of callers on 64-bit Windows, through the system's unwinder: the
// compiler places the frame pointer inside the frame there, so frame
// pointers do not chain frame records, but every routine's unwind data
// tells where its caller continues.
#include <windows.h>

#include "host/host.h"
#include "host/win32/thread_block.h"
#include "host/win32/faults.h"
#include "host/x86_64/unwind_calls_win32.h"

namespace korvane {
namespace {

// Enough for the frames of the stop itself between the walk and the
// routine that stopped.
constexpr int MAX_STEPS_TO_LOCATION = 64;

// Between the lowest page the stack has reached and its top, every byte
// can be read.
bool OnTheStack(uintptr_t at) {
    const NT_TIB* tib = ThreadBlock();
    return at % sizeof(uintptr_t) == 0 && at >= reinterpret_cast<uintptr_t>(tib->StackLimit) &&
           at < reinterpret_cast<uintptr_t>(tib->StackBase);
}

const void* RoutineStart(DWORD64 address) {
    DWORD64 imageBase = 0;
    const RUNTIME_FUNCTION* entry = unwindCalls.lookupFunctionEntry(address, &imageBase, nullptr);
    return entry == nullptr ? nullptr : reinterpret_cast<const void*>(imageBase + entry->BeginAddress);
}

// One step to the caller. A routine without unwind data has pushed nothing
// but its return address. False when the step does not lead up the stack.
bool StepToCaller(CONTEXT& frame) {
    const DWORD64 previous = frame.Rsp;
    if (!OnTheStack(previous)) return false;
    DWORD64 imageBase = 0;
    RUNTIME_FUNCTION* entry = unwindCalls.lookupFunctionEntry(frame.Rip, &imageBase, nullptr);
    if (entry == nullptr) {
        frame.Rip = *reinterpret_cast<const DWORD64*>(previous);
        frame.Rsp = previous + sizeof(DWORD64);
    } else {
        void* handlerData = nullptr;
        DWORD64 establisher = 0;
        unwindCalls.virtualUnwind(UNW_FLAG_NHANDLER, imageBase, frame.Rip, entry, &frame, &handlerData, &establisher,
                                  nullptr);
    }
    return frame.Rsp > previous && OnTheStack(frame.Rsp - sizeof(DWORD64));
}

// The registers of the routine at location: the fault's own, or the walk's
// unwound until it reaches the routine that stopped.
bool FrameAt(const void* location, CONTEXT& frame) {
    const CONTEXT* fault = LastTakenFault();
    if (fault != nullptr && fault->Rip == reinterpret_cast<DWORD64>(location)) {
        frame = *fault;
        return true;
    }
    unwindCalls.captureContext(&frame);
    for (int step = 0; step < MAX_STEPS_TO_LOCATION; ++step) {
        if (!StepToCaller(frame)) return false;
        if (frame.Rip == reinterpret_cast<DWORD64>(location)) return true;
    }
    return false;
}

}  // namespace

// The unwinder starts from the place of the stop, which names the stack
// frame as well as its frame pointer would, and reads the stack between the
// thread's own bounds.
void HostVisitCallers(const CallerWalkStart& start, CallerVisitor visit, void* context) {
    alignas(16) CONTEXT frame;
    if (!FrameAt(start.location, frame)) return;
    while (StepToCaller(frame)) {
        if (!visit(reinterpret_cast<const void*>(frame.Rip), RoutineStart(frame.Rip), context)) return;
    }
}

}  // namespace korvane
