// The sanitizer build: the resume stack is named as the stack the thread
// switches to, in a switch that is started and never finished. While a
// switch is pending the sanitizer takes the stack of the running code to
// be the new one when the stack pointer lies in it and the thread's own
// otherwise, which is just what a resumed fault needs: the thread never
// comes back from a stop. Only the first stack is announced: a second
// switch may not start while one is pending.
#include <sanitizer/common_interface_defs.h>

#include "host/resume_stack.h"

namespace korvane {
namespace {

bool announced = false;
void* fakeStackKept = nullptr;  // kept, not destroyed, by the switch

}  // namespace

void AnnounceResumeStack(const ResumeStack& stack) {
    if (announced) return;
    announced = true;
    __sanitizer_start_switch_fiber(&fakeStackKept, stack.base, stack.sliceSize * stack.sliceCount);
}

}  // namespace korvane
