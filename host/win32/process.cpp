// The process services of the Windows host: standard handles, exit, and
// where the image and the stack lie.
#include "host/host.h"
#include "host/win32/thread_block.h"
#include "host/win32/handles.h"
#include "host/win32/win32_calls.h"

namespace korvane {
namespace {

constexpr DWORD STANDARD_HANDLES[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

}  // namespace

// The value GetStdHandle gives, untested: a missing handle shows only as
// output that never arrives.
OsHandle HostStandardHandle(int which) {
    return FromWindowsHandle(win32Calls.getStdHandle(STANDARD_HANDLES[which]));
}

// A write to a vanished reader fails with an error here; nothing to change.
void HostLetWritesFail() {}

void HostExitProcess(uint32_t status) {
    win32Calls.exitProcess(status);
    __builtin_unreachable();
}

// The image is linked at a fixed base; should a loader place it elsewhere,
// the difference to the base its header names is the bias.
uintptr_t HostImageLoadBias() {
    const auto* image = reinterpret_cast<const uint8_t*>(win32Calls.getModuleHandleA(nullptr));
    if (image == nullptr) return 0;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    return reinterpret_cast<uintptr_t>(image) - static_cast<uintptr_t>(nt->OptionalHeader.ImageBase);
}

// The stack is one reservation: from its top, which the thread's own record
// names, down to its base. Measured from a frame of the caller's instead, the
// walk's lower bound would sit above the stack's last pages by that frame's
// size, and a stack overflow's report would lose every caller.
uintptr_t HostStackReserve() {
    volatile uint8_t here = 0;
    MEMORY_BASIC_INFORMATION region = {};
    const void* at = const_cast<const uint8_t*>(&here);
    if (win32Calls.virtualQuery(at, &region, sizeof region) == 0) return 0;
    return reinterpret_cast<uintptr_t>(ThreadBlock()->StackBase) - reinterpret_cast<uintptr_t>(region.AllocationBase);
}

}  // namespace korvane
