// The heap of the static program. The program allocates nothing; the C
// library's start-up asks for a few small blocks (the program's own path and
// the library search list it keeps for loading at run time), and the C++
// library for its emergency pool for exceptions (71 KiB). They come from
// a fixed area here, so that a run pays for no heap: no break moved, no key
// drawn for the allocator. A request the area cannot hold (a very long
// LD_LIBRARY_PATH) gets pages of its own. Nothing is given back before the
// process ends: free does nothing. Single-threaded, as the program is.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t ALIGNMENT = 16;
constexpr size_t HEADER = 16;  // the block's size, kept ALIGNMENT apart from the block
// Small enough to lie among the small records the start touches anyway
// (cmake/ProgramLink.cmake); the pool of a program with exceptions gets
// pages of its own.
constexpr size_t AREA_SIZE = 8 * 1024;

alignas(ALIGNMENT) unsigned char area[AREA_SIZE];
size_t areaUsed = 0;

size_t& SizeOf(void* block) { return *reinterpret_cast<size_t*>(static_cast<unsigned char*>(block) - HEADER); }

// A block of size bytes at a multiple of alignment (a power of two, at least
// ALIGNMENT), or null with ENOMEM.
void* Take(size_t size, size_t alignment) {
    if (size > SIZE_MAX / 2 || alignment > SIZE_MAX / 4) {
        errno = ENOMEM;
        return nullptr;
    }
    const uintptr_t base = reinterpret_cast<uintptr_t>(area);
    const uintptr_t start = (base + areaUsed + HEADER + alignment - 1) & ~(uintptr_t{alignment} - 1);
    if (start - base <= AREA_SIZE && size <= AREA_SIZE - (start - base)) {
        areaUsed = start - base + size;
        void* block = reinterpret_cast<void*>(start);
        SizeOf(block) = size;
        return block;
    }
    const size_t length = size + HEADER + alignment;
    void* pages = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        errno = ENOMEM;
        return nullptr;
    }
    const uintptr_t at = (reinterpret_cast<uintptr_t>(pages) + HEADER + alignment - 1) & ~(uintptr_t{alignment} - 1);
    void* block = reinterpret_cast<void*>(at);
    SizeOf(block) = size;
    return block;
}

}  // namespace

extern "C" {

void* malloc(size_t size) { return Take(size, ALIGNMENT); }

void free(void*) {}

void* calloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    // Fresh memory of either kind is zero: no block is handed out twice.
    return Take(count * size, ALIGNMENT);
}

void* realloc(void* block, size_t size) {
    void* moved = Take(size, ALIGNMENT);
    if (moved != nullptr && block != nullptr) {
        const size_t old = SizeOf(block);
        std::memcpy(moved, block, old < size ? old : size);
    }
    return moved;
}

void* memalign(size_t alignment, size_t size) {
    if (alignment == 0 || (alignment & (alignment - 1)) != 0) {
        errno = EINVAL;
        return nullptr;
    }
    return Take(size, alignment < ALIGNMENT ? ALIGNMENT : alignment);
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** result, size_t alignment, size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* block = memalign(alignment, size);
    if (block == nullptr) return ENOMEM;
    *result = block;
    return 0;
}

void* valloc(size_t size) { return memalign(static_cast<size_t>(getpagesize()), size); }

void* pvalloc(size_t size) {
    const size_t page = static_cast<size_t>(getpagesize());
    if (size > SIZE_MAX - page) {
        errno = ENOMEM;
        return nullptr;
    }
    return memalign(page, (size + page - 1) & ~(page - 1));
}
size_t malloc_usable_size(void* block) { return block != nullptr ? SizeOf(block) : 0; }

}  // extern "C"
