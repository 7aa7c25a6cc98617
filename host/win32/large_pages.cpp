// Large pages on Windows come only from VirtualAlloc with MEM_LARGE_PAGES and
// a privilege a plain user lacks; the program's records are static, so the
// hint has nothing to act on here.
#include "host/host.h"

namespace korvane {

void HostPreferLargePages(void*, uintptr_t) {}

}  // namespace korvane
