// The slices of the resume stack (host.h), taken from the top down.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace korvane {

// The top of the slice for the next resumed fault; resumed counts the faults
// resumed so far. Faults past the last slice share the lowest.
uint8_t* NextResumeSliceTop(const ResumeStack& stack, uint32_t& resumed);

}  // namespace korvane
