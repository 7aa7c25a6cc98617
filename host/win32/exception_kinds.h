// Exception codes sorted by meaning.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace korvane {

FaultKind KindOfException(uint32_t code);

}  // namespace korvane
