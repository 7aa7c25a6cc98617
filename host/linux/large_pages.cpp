// Large pages for the program's big static records. A fresh page costs a
// fault and a cleared page the first time it is touched; one large page
// costs one fault for the whole range. Only a hint: when the host has no
// large pages to give, or refuses, the range is backed as before.
#include <sys/mman.h>

#include "host/host.h"
#include "host/unix/syscalls.h"

namespace korvane {

void HostPreferLargePages(void* begin, uintptr_t bytes) {
#ifdef MADV_HUGEPAGE
    // Whole large pages inside the range only: advice outside it would
    // change how memory that others own is backed.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(begin) + LARGE_PAGE_SIZE - 1) & ~(LARGE_PAGE_SIZE - 1);
    const uintptr_t stop = (reinterpret_cast<uintptr_t>(begin) + bytes) & ~(LARGE_PAGE_SIZE - 1);
    if (stop > start) posixCalls.madvise(reinterpret_cast<void*>(start), stop - start, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)bytes;
#endif
}

}  // namespace korvane
