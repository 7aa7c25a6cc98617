// The sanitizer build's marks: memory a merge step does not own is poisoned.
#include <sanitizer/asan_interface.h>

#include "solver/owned_memory.h"

namespace korvane {

void MarkUnowned(const void* begin, size_t size) { __asan_poison_memory_region(begin, size); }

void MarkOwned(const void* begin, size_t size) { __asan_unpoison_memory_region(begin, size); }

}  // namespace korvane
