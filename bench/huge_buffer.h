// Zeroed memory for the yardsticks that hold the whole input: on a 2 MiB
// boundary and rounded up to whole 2 MiB pages, advised for huge pages, so
// that the advice backs all of it. An unaligned range gets 4 KiB pages at
// both ends, and on these machines each page's first touch is a fault of
// several microseconds: without the alignment the hand-tuned baseline ran
// about twice as long on a 2 MB input.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace bench {

inline void* MapHugeZeroed(size_t bytes) {
    constexpr size_t HUGE_PAGE = size_t{2} << 20;
    bytes = (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    void* memory = mmap(nullptr, bytes + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    void* aligned = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(memory) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1));
    madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

}  // namespace bench
