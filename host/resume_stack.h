// The slices of the resume stack (host.h), taken from the top down.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace korvane {

// The top of the slice for the next resumed fault; resumed counts the faults
// resumed so far. Faults past the last slice share the lowest.
uint8_t* NextResumeSliceTop(const ResumeStack& stack, uint32_t& resumed);

}  // namespace korvane

namespace korvane {

// Tells the address sanitizer, in the builds that have it, where the
// resume stack lies: a routine resumed there would otherwise seem to it to
// run far off the thread's stack, and every call that does not return
// would print a warning (resume_stack_announce_asan.cpp). Elsewhere it does
// nothing (resume_stack_announce_none.cpp); CMake chooses the file.
void AnnounceResumeStack(const ResumeStack& stack);

}  // namespace korvane
