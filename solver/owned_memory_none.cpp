// Builds without the address sanitizer: ownership is not marked.
#include "solver/owned_memory.h"

namespace korvane {

void MarkUnowned(const void*, size_t) {}

void MarkOwned(const void*, size_t) {}

}  // namespace korvane
