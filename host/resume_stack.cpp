/*
 * Gives each resumed fault the top of its own slice, highest slice first.
 */
#include "host/resume_stack.h"

namespace korvane {

uint8_t* NextResumeSliceTop(const ResumeStack& stack, uint32_t& resumed) {
    const uint32_t slice = resumed < stack.sliceCount ? resumed : stack.sliceCount - 1;
    ++resumed;
    return stack.base + (stack.sliceCount - slice) * stack.sliceSize;
}

}  // namespace korvane
