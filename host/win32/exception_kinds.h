// Exception codes sorted by meaning, and the prefetch test.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace korvane {

FaultKind KindOfException(uint32_t code);

// Whether the 16 bytes at instruction hold, after at most 14 prefix bytes,
// a prefetch instruction (0F 0D or 0F 18).
bool IsPrefetch(const uint8_t (&bytes)[16]);

}  // namespace korvane
