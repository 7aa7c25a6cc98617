// Sorting the values for the merge: a least-significant-digit radix sort on
// the distance of each value from the smallest one, which orders signed
// values without a sign trick and needs no more digits than the values'
// spread. Input already in order (either way) is recognised and not sorted.
#include <algorithm>
#include <cstring>
#include <utility>

#include "solver/owned_memory.h"
#include "solver/solver.h"

namespace korvane {
namespace {

constexpr uint64_t DIGIT_MASK = (uint64_t{1} << SORT_RADIX_BITS) - 1;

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

// Digit pass of a distance: fixed places, so that every shift and mask is
// a constant in the loops below.
template <int pass>
inline uint64_t Digit(uint64_t distance) {
    return (distance >> (pass * SORT_RADIX_BITS)) & DIGIT_MASK;
}

// The counts of every digit in one sweep over the values.
template <int passes>
void CountDigits(const int64_t* values, int32_t count, int64_t smallest, SortScratch& scratch) {
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t distance = Distance(values[i], smallest);
        [&]<int... pass>(std::integer_sequence<int, pass...>) {
            ((++scratch.counts[pass][Digit<pass>(distance)]), ...);
        }(std::make_integer_sequence<int, passes>{});
    }
}

// One stable pass: each value to the next place of its digit's bucket.
template <int pass>
void Scatter(const int64_t* from, int64_t* to, int32_t count, int64_t smallest, uint32_t* places) {
    for (const int64_t* at = from; at != from + count; ++at) {
        const int64_t value = *at;
        to[places[Digit<pass>(Distance(value, smallest))]++] = value;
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
    // The room is the sort's alone: each way below owns only the counters
    // it clears and the scratch values it scatters to, and the counters are
    // given up on return.
    MarkUnowned(&scratch, sizeof scratch);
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
    // Equal values are in order and returned above, so the spread is not 0,
    // where __builtin_clzll has no result.
    const int bits = 64 - __builtin_clzll(spread);
    if (bits <= SORT_RADIX_BITS) {
        MarkOwned(scratch.counts[0], sizeof(uint32_t) * (spread + 1));
        CountingSort(values, count, smallest, static_cast<uint32_t>(spread), scratch.counts[0]);
        MarkUnowned(scratch.counts, sizeof scratch.counts);
        return values;
    }
    const int passes = (bits + SORT_RADIX_BITS - 1) / SORT_RADIX_BITS;
    static_assert(SORT_MAX_PASSES == 5);
    // The top digit's buckets end at the spread's top digit.
    const auto buckets = [&](int pass) {
        return static_cast<int32_t>(std::min(spread >> (pass * SORT_RADIX_BITS), DIGIT_MASK)) + 1;
    };
    MarkOwned(scratch.values, sizeof(int64_t) * static_cast<size_t>(count));
    for (int pass = 0; pass < passes; ++pass) {
        MarkOwned(scratch.counts[pass], sizeof(uint32_t) * static_cast<size_t>(buckets(pass)));
        std::memset(scratch.counts[pass], 0, sizeof(uint32_t) * static_cast<size_t>(buckets(pass)));
    }
    switch (passes) {
        case 2: CountDigits<2>(values, count, smallest, scratch); break;
        case 3: CountDigits<3>(values, count, smallest, scratch); break;
        case 4: CountDigits<4>(values, count, smallest, scratch); break;
        default: CountDigits<5>(values, count, smallest, scratch); break;
    }

    int64_t* from = values;
    int64_t* to = scratch.values;
    for (int pass = 0; pass < passes; ++pass) {
        uint32_t* counts = scratch.counts[pass];
        const int32_t bucketCount = buckets(pass);
        // A digit that is the same in every value orders nothing.
        const uint64_t firstDigit = (Distance(from[0], smallest) >> (pass * SORT_RADIX_BITS)) & DIGIT_MASK;
        if (counts[firstDigit] == static_cast<uint32_t>(count)) continue;
        uint32_t start = 0;
        for (int32_t bucket = 0; bucket < bucketCount; ++bucket) {
            const uint32_t held = counts[bucket];
            counts[bucket] = start;
            start += held;
        }
        switch (pass) {
            case 0: Scatter<0>(from, to, count, smallest, counts); break;
            case 1: Scatter<1>(from, to, count, smallest, counts); break;
            case 2: Scatter<2>(from, to, count, smallest, counts); break;
            case 3: Scatter<3>(from, to, count, smallest, counts); break;
            default: Scatter<4>(from, to, count, smallest, counts); break;
        }
        std::swap(from, to);
    }
    MarkUnowned(scratch.counts, sizeof scratch.counts);
    return from;
}

}  // namespace korvane
