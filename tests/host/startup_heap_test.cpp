// The static program's start-up heap, in a static program of its own linked
// as korvane is: each block's size lies in a header outside every other
// block, from the fixed area or from pages of the block's own; realloc
// copies what the old block held; calloc refuses a count times size that
// would wrap, and gives zeros; the alignments asked for are kept; a freed
// block is never handed out again. No test framework: its own allocations
// would come from the heap under test. Status 0 when every check holds.
#include <malloc.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int failures = 0;

void Expect(bool holds, const char* what, size_t detail) {
    if (holds) return;
    std::fprintf(stderr, "FAILED: %s (%zu)\n", what, detail);
    ++failures;
}

struct Block {
    unsigned char* bytes;
    size_t size;
    unsigned char fill;
};

// Whether the block still holds its fill byte over its whole size.
bool Intact(const Block& block) {
    for (size_t i = 0; i < block.size; ++i) {
        if (block.bytes[i] != block.fill) return false;
    }
    return true;
}

// Blocks of every size around the alignment, from the area and past it
// (200,000 bytes: pages of its own), each filled as it comes: none is
// spoilt by the header of one taken after it.
void BlocksKeepTheirSizesApart(std::vector<Block>& blocks) {
    const size_t sizes[] = {1, 15, 16, 17, 31, 100, 4096, 200000, 3, 64, 70000, 5};
    unsigned char fill = 1;
    for (const size_t size : sizes) {
        auto* bytes = static_cast<unsigned char*>(malloc(size));
        Expect(bytes != nullptr, "malloc gives a block", size);
        if (bytes == nullptr) continue;
        Expect(reinterpret_cast<uintptr_t>(bytes) % 16 == 0, "a block is 16-byte aligned", size);
        Expect(malloc_usable_size(bytes) == size, "the header holds the block's size", size);
        std::memset(bytes, fill, size);
        blocks.push_back({bytes, size, fill++});
    }
    for (const Block& block : blocks) Expect(Intact(block), "a block is spoilt by a later one", block.size);
}

// A block grown or shrunk holds the old one's bytes, as many as both have.
void ReallocCopiesWhatTheOldBlockHeld() {
    const size_t steps[][2] = {{10, 100}, {100, 10}, {3000, 200000}, {200000, 50}, {16, 16}};
    for (const auto& step : steps) {
        auto* old = static_cast<unsigned char*>(malloc(step[0]));
        if (old == nullptr) continue;
        for (size_t i = 0; i < step[0]; ++i) old[i] = static_cast<unsigned char>(i * 7 + 1);
        auto* moved = static_cast<unsigned char*>(realloc(old, step[1]));
        Expect(moved != nullptr, "realloc gives a block", step[1]);
        if (moved == nullptr) continue;
        Expect(malloc_usable_size(moved) == step[1], "realloc's block has the new size", step[1]);
        bool same = true;
        for (size_t i = 0; i < (step[0] < step[1] ? step[0] : step[1]); ++i) {
            same = same && moved[i] == static_cast<unsigned char>(i * 7 + 1);
        }
        Expect(same, "realloc copies the old bytes", step[0]);
    }
    void* fresh = realloc(nullptr, 40);
    Expect(fresh != nullptr && malloc_usable_size(fresh) == 40, "realloc of null is malloc", 40);
}

// A count times size past the address space is refused with ENOMEM, not
// wrapped into a small block; one that fits gives zeros.
void CallocRefusesAWrappingProduct() {
    const size_t refused[][2] = {
        {SIZE_MAX / 16 + 2, 16},  // wraps to 16
        {16, SIZE_MAX / 16 + 2},
        {SIZE_MAX, 2},
        {size_t{1} << (sizeof(size_t) * 4), size_t{1} << (sizeof(size_t) * 4)},  // wraps to 0
    };
    for (const auto& request : refused) {
        errno = 0;
        void* block = calloc(request[0], request[1]);
        Expect(block == nullptr, "calloc refuses a wrapping product", request[0]);
        Expect(errno == ENOMEM, "calloc's refusal says ENOMEM", request[0]);
    }
    const size_t given[][2] = {{100, 8}, {1, 300000}, {0, 16}, {16, 0}};
    for (const auto& request : given) {
        auto* bytes = static_cast<unsigned char*>(calloc(request[0], request[1]));
        Expect(bytes != nullptr, "calloc gives a block", request[0] * request[1]);
        if (bytes == nullptr) continue;
        bool zero = true;
        for (size_t i = 0; i < request[0] * request[1]; ++i) zero = zero && bytes[i] == 0;
        Expect(zero, "calloc's block is zero", request[0] * request[1]);
    }
}

// Each alignment asked for is kept, from the area and past it, with the
// block before left whole; a bad one is refused.
void AlignmentsAreKept() {
    for (const size_t alignment : {size_t{16}, size_t{64}, size_t{4096}, size_t{65536}, size_t{1} << 20}) {
        Block before = {static_cast<unsigned char*>(malloc(24)), 24, 0xA5};
        if (before.bytes != nullptr) std::memset(before.bytes, before.fill, before.size);
        void* block = nullptr;
        Expect(posix_memalign(&block, alignment, 48) == 0, "posix_memalign gives a block", alignment);
        Expect(reinterpret_cast<uintptr_t>(block) % alignment == 0, "the alignment is kept", alignment);
        if (block != nullptr) {
            Expect(malloc_usable_size(block) == 48, "an aligned block's header holds its size", alignment);
            std::memset(block, 0x5A, 48);
        }
        if (before.bytes != nullptr) Expect(Intact(before), "the block before an aligned one is whole", alignment);
        void* other = aligned_alloc(alignment, 8);
        Expect(other != nullptr && reinterpret_cast<uintptr_t>(other) % alignment == 0, "aligned_alloc aligns",
               alignment);
    }
    void* block = nullptr;
    Expect(posix_memalign(&block, 24, 8) == EINVAL, "posix_memalign refuses an alignment of 24", 24);
    errno = 0;
    Expect(memalign(48, 8) == nullptr && errno == EINVAL, "memalign refuses an alignment of 48", 48);
    errno = 0;
    Expect(pvalloc(SIZE_MAX - 10) == nullptr && errno == ENOMEM, "pvalloc refuses a size it cannot round", 0);
}

// free gives nothing back: the next block lies elsewhere, and the freed
// one keeps its bytes.
void FreedBlocksAreNotTakenAgain() {
    Block freed = {static_cast<unsigned char*>(malloc(32)), 32, 0x33};
    if (freed.bytes == nullptr) return;
    std::memset(freed.bytes, freed.fill, freed.size);
    free(freed.bytes);
    auto* next = static_cast<unsigned char*>(malloc(32));
    Expect(next != freed.bytes, "a freed block is not handed out again", 32);
    if (next != nullptr) std::memset(next, 0, 32);
    Expect(Intact(freed), "a freed block keeps its bytes", 32);
}

}  // namespace

int main() {
    std::vector<Block> blocks;
    blocks.reserve(16);
    BlocksKeepTheirSizesApart(blocks);
    ReallocCopiesWhatTheOldBlockHeld();
    CallocRefusesAWrappingProduct();
    AlignmentsAreKept();
    FreedBlocksAreNotTakenAgain();
    for (const Block& block : blocks) Expect(Intact(block), "a block is spoilt by the later checks", block.size);
    return failures == 0 ? 0 : 1;
}
