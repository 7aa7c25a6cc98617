// Sorting the values for the merge: a least-significant-digit radix sort on
// the distance of each value from the smallest one, which orders signed
// values without a sign trick and needs no more digits than the values'
// spread. Input already in order (either way) is recognised and not sorted.
#include <algorithm>
#include <cstring>

#include "solver/solver.h"

namespace korvane {
namespace {

constexpr int32_t RADIX_SIZE = 1 << SORT_RADIX_BITS;

// Distances from the smallest value: unsigned, so the widest spread (the
// whole signed range) still fits, and subtraction wraps on purpose.
inline uint64_t Distance(int64_t value, int64_t smallest) {
    return static_cast<uint64_t>(value) - static_cast<uint64_t>(smallest);
}

// One digit covers the whole spread: every bucket is one value, so the
// counts alone give the sorted values, written back in place.
void CountingSort(int64_t* values, int32_t count, int64_t smallest, uint32_t spread, uint32_t* counts) {
    std::memset(counts, 0, sizeof(uint32_t) * (spread + 1));
    for (int32_t i = 0; i < count; ++i) ++counts[Distance(values[i], smallest)];
    int64_t* out = values;
    for (uint32_t bucket = 0; bucket <= spread; ++bucket) {
        const int64_t value = static_cast<int64_t>(static_cast<uint64_t>(smallest) + bucket);
        for (uint32_t left = counts[bucket]; left != 0; --left) *out++ = value;
    }
}

// The counts of every digit in one sweep over the values, the passes
// unrolled.
template <int passes>
void CountDigits(const int64_t* values, int32_t count, int64_t smallest, int digitBits, SortScratch& scratch) {
    const uint64_t digitMask = (uint64_t{1} << digitBits) - 1;
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t distance = Distance(values[i], smallest);
#pragma GCC unroll 5
        for (int pass = 0; pass < passes; ++pass) ++scratch.counts[pass][(distance >> (pass * digitBits)) & digitMask];
    }
}

// Whether values[0..count) never falls (or, with falling, never rises):
// random values give up after a few steps.
template <bool falling>
bool InOrder(const int64_t* values, int32_t count) {
    for (int32_t i = 1; i < count; ++i) {
        if (falling ? values[i - 1] < values[i] : values[i - 1] > values[i]) return false;
    }
    return true;
}

}  // namespace

int64_t* SortValues(int64_t* values, int32_t count, SortScratch& scratch) {
    if (count < 2 || InOrder<false>(values, count)) return values;
    if (InOrder<true>(values, count)) {
        std::reverse(values, values + count);
        return values;
    }
    int64_t smallest = values[0];
    int64_t largest = values[0];
    for (int32_t i = 1; i < count; ++i) {
        const int64_t value = values[i];
        smallest = value < smallest ? value : smallest;
        largest = value > largest ? value : largest;
    }

    const uint64_t spread = Distance(largest, smallest);
    const int bits = 64 - __builtin_clzll(spread);
    if (bits <= SORT_RADIX_BITS) {
        CountingSort(values, count, smallest, static_cast<uint32_t>(spread), scratch.counts[0]);
        return values;
    }
    // Digits as even as the spread allows: 15 bits in 2 passes of 8, not 14 + 1.
    const int passes = (bits + SORT_RADIX_BITS - 1) / SORT_RADIX_BITS;
    const int digitBits = (bits + passes - 1) / passes;
    const uint64_t digitMask = (uint64_t{1} << digitBits) - 1;
    static_assert(SORT_MAX_PASSES == 5);
    const size_t countsBytes = sizeof(uint32_t) * (size_t{1} << digitBits);
    for (int pass = 0; pass < passes; ++pass) std::memset(scratch.counts[pass], 0, countsBytes);
    switch (passes) {
        case 2: CountDigits<2>(values, count, smallest, digitBits, scratch); break;
        case 3: CountDigits<3>(values, count, smallest, digitBits, scratch); break;
        case 4: CountDigits<4>(values, count, smallest, digitBits, scratch); break;
        default: CountDigits<5>(values, count, smallest, digitBits, scratch); break;
    }

    int64_t* from = values;
    int64_t* to = scratch.values;
    for (int pass = 0; pass < passes; ++pass) {
        uint32_t* counts = scratch.counts[pass];
        const int shift = pass * digitBits;
        // A digit that is the same in every value orders nothing.
        if (counts[(Distance(from[0], smallest) >> shift) & digitMask] == static_cast<uint32_t>(count)) continue;
        uint32_t start = 0;
        for (int32_t bucket = 0; bucket <= static_cast<int32_t>(digitMask); ++bucket) {
            const uint32_t held = counts[bucket];
            counts[bucket] = start;
            start += held;
        }
        for (int32_t i = 0; i < count; ++i) {
            const int64_t value = from[i];
            to[counts[(Distance(value, smallest) >> shift) & digitMask]++] = value;
        }
        std::swap(from, to);
    }
    return from;
}

}  // namespace korvane
