// Sorting the values for the merge, on the distance of each value from the
// smallest one, which orders signed values without a sign trick and needs
// no more digits than the values' spread. Input already in order (either
// way) is recognised and not sorted; a spread of one digit is counted. A
// wider spread takes one bucket pass on the distance's top bits, about one
// bucket per value, finished by insertion; when the counts show buckets too
// full for that, a least-significant-digit radix sort instead.
#include <algorithm>
#include <cstring>
#include <utility>

#include "solver/owned_memory.h"
#include "solver/solver.h"

namespace korvane {
namespace {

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

// A digit of width bits at a fixed place, so that every shift and mask is
// a constant in the loops below.
template <int width, int pass>
inline uint64_t Digit(uint64_t distance) {
    return (distance >> (pass * width)) & ((uint64_t{1} << width) - 1);
}

// The counts of every digit in one sweep over the values; pass p's counts
// start at counts + (p << width).
template <int width, int passes>
void CountDigits(const int64_t* values, int32_t count, int64_t smallest, uint32_t* counts) {
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t distance = Distance(values[i], smallest);
        [&]<int... pass>(std::integer_sequence<int, pass...>) {
            ((++counts[(pass << width) + Digit<width, pass>(distance)]), ...);
        }(std::make_integer_sequence<int, passes>{});
    }
}

// CountDigits for the run's number of passes, from 2 up to passes.
template <int width, int passes>
void CountDigitsFor(int wanted, const int64_t* values, int32_t count, int64_t smallest, uint32_t* counts) {
    if constexpr (passes > 2) {
        if (wanted < passes) return CountDigitsFor<width, passes - 1>(wanted, values, count, smallest, counts);
    }
    CountDigits<width, passes>(values, count, smallest, counts);
}

// One stable pass: each value to the next place of its digit's bucket.
template <int width, int pass>
void Scatter(const int64_t* from, int64_t* to, int32_t count, int64_t smallest, uint32_t* places) {
    for (const int64_t* at = from; at != from + count; ++at) {
        const int64_t value = *at;
        to[places[Digit<width, pass>(Distance(value, smallest))]++] = value;
    }
}

// Scatter for the pass wanted, from pass up.
template <int width, int pass>
void ScatterFor(int wanted, const int64_t* from, int64_t* to, int32_t count, int64_t smallest, uint32_t* places) {
    if constexpr (pass + 1 < (64 + width - 1) / width) {
        if (wanted > pass) return ScatterFor<width, pass + 1>(wanted, from, to, count, smallest, places);
    }
    Scatter<width, pass>(from, to, count, smallest, places);
}

// The LSD passes with digits of width bits, as many as the spread's bits
// need; the counts of all passes lie one after the other in the room.
template <int width>
int64_t* RadixSort(int64_t* values, int32_t count, int64_t smallest, uint64_t spread, int bits,
                   SortScratch& scratch) {
    constexpr uint64_t MASK = (uint64_t{1} << width) - 1;
    constexpr int MAX_PASSES = (64 + width - 1) / width;
    static_assert(MAX_PASSES << width <= sizeof(SortScratch::counts) / sizeof(uint32_t));
    const int passes = (bits + width - 1) / width;
    uint32_t* counts = &scratch.counts[0][0];
    // The top digit's buckets end at the spread's top digit.
    const auto buckets = [&](int pass) {
        return static_cast<int32_t>(std::min(spread >> (pass * width), MASK)) + 1;
    };
    MarkOwned(scratch.values, sizeof(int64_t) * static_cast<size_t>(count));
    for (int pass = 0; pass < passes; ++pass) {
        MarkOwned(counts + (pass << width), sizeof(uint32_t) * static_cast<size_t>(buckets(pass)));
        std::memset(counts + (pass << width), 0, sizeof(uint32_t) * static_cast<size_t>(buckets(pass)));
    }
    CountDigitsFor<width, MAX_PASSES>(passes, values, count, smallest, counts);

    int64_t* from = values;
    int64_t* to = scratch.values;
    for (int pass = 0; pass < passes; ++pass) {
        uint32_t* places = counts + (pass << width);
        const int32_t bucketCount = buckets(pass);
        // A digit that is the same in every value orders nothing.
        const uint64_t firstDigit = (Distance(from[0], smallest) >> (pass * width)) & MASK;
        if (places[firstDigit] == static_cast<uint32_t>(count)) continue;
        uint32_t start = 0;
        for (int32_t bucket = 0; bucket < bucketCount; ++bucket) {
            const uint32_t held = places[bucket];
            places[bucket] = start;
            start += held;
        }
        ScatterFor<width, 0>(pass, from, to, count, smallest, places);
        std::swap(from, to);
    }
    return from;
}

// The digit width for the run: each pass costs a sweep over the values and
// one over its buckets (clearing and placing), so few values take narrow
// digits and many take wide ones. In instructions, a value's count and move
// cost about ten, a bucket about four.
int DigitWidth(int32_t count, int bits) {
    int best = SORT_RADIX_BITS;
    uint64_t bestCost = UINT64_MAX;
    for (const int width : {8, 11, SORT_RADIX_BITS}) {
        const uint64_t passes = static_cast<uint64_t>((bits + width - 1) / width);
        const uint64_t cost = passes * (10 * static_cast<uint64_t>(count) + 4 * (uint64_t{1} << width));
        if (cost < bestCost) {
            best = width;
            bestCost = cost;
        }
    }
    return best;
}

// The bucket pass's limit: a value placed in its bucket moves past at most
// the values already there, a few instructions a move. Up to this many
// pairs of values sharing a bucket per value, the pass costs less than the
// radix sort's; beyond it (clustered values, or outliers stretching the
// spread so that most values share a few buckets) the radix sort runs.
constexpr uint64_t BUCKET_PAIRS_PER_VALUE = 8;

// The sample that may show uneven buckets before all values are counted:
// every 64th value, when that makes 128 values or more; and how far over
// its share of the limit its pairs must be. Random values, even with a few
// far out as in the benchmarks, give a fifth of that share or less.
constexpr int32_t BUCKET_SAMPLE_STRIDE = 64;
constexpr int32_t BUCKET_SAMPLES_LEAST = 128;
constexpr uint64_t BUCKET_SAMPLE_MARGIN = 4;

static_assert((uint64_t{1} << SORT_BUCKET_BITS) <= sizeof(SortScratch::counts) / sizeof(uint32_t));

// One pass on the top bits of the distance into about as many buckets as
// values, into scratch.values from element 1 on; each value is inserted in
// order among those of its bucket placed before it. Null, with nothing
// sorted, when the buckets come out too uneven: the counts decide before
// any value moves.
int64_t* SortByBuckets(const int64_t* values, int32_t count, int64_t smallest, int bits, SortScratch& scratch) {
    // count >= 2, so its top bit is bit 1 or above: at least two buckets.
    const int countBits = 31 - __builtin_clz(static_cast<uint32_t>(count));
    const int bucketBits = std::min({countBits, SORT_BUCKET_BITS, bits});
    const int shift = bits - bucketBits;
    const uint32_t bucketCount = uint32_t{1} << bucketBits;
    uint32_t* places = &scratch.counts[0][0];
    MarkOwned(places, sizeof(uint32_t) * bucketCount);
    std::memset(places, 0, sizeof(uint32_t) * bucketCount);
    const auto bucketOf = [&](int64_t value) { return Distance(value, smallest) >> shift; };

    // A first look at a strided sample: of all pairs sharing a bucket,
    // about (samples / count)^2 lie within the sample, so pairs far over
    // that share of the limit show uneven buckets before every value is
    // counted. The sample is then taken out of the counts again.
    if (count / BUCKET_SAMPLE_STRIDE >= BUCKET_SAMPLES_LEAST) {
        uint64_t samples = 0;
        uint64_t samplePairs = 0;
        for (int32_t i = 0; i < count; i += BUCKET_SAMPLE_STRIDE, ++samples) {
            samplePairs += places[bucketOf(values[i])]++;
        }
        if (samplePairs * static_cast<uint64_t>(count) >
            BUCKET_SAMPLE_MARGIN * BUCKET_PAIRS_PER_VALUE * samples * samples) {
            MarkUnowned(places, sizeof(uint32_t) * bucketCount);
            return nullptr;
        }
        for (int32_t i = 0; i < count; i += BUCKET_SAMPLE_STRIDE) --places[bucketOf(values[i])];
    }

#pragma GCC unroll 4
    for (int32_t i = 0; i < count; ++i) ++places[bucketOf(values[i])];

    // Each bucket's counter becomes the place before its next value, from
    // element 0 on. The sum of the squared counts gives the pairs sharing
    // a bucket: the sum of c(c - 1) / 2 is (the sum of c^2 - count) / 2.
    // Every bucket's last place, and element 0, first hold the smallest
    // value (an empty bucket's rewrites the one below it).
    int64_t* room = scratch.values;
    MarkOwned(room, sizeof(int64_t) * (static_cast<size_t>(count) + 1));
    room[0] = smallest;
    uint64_t squares = 0;
    size_t last = 0;
#pragma GCC unroll 4
    for (uint32_t bucket = 0; bucket < bucketCount; ++bucket) {
        const uint32_t held = places[bucket];
        places[bucket] = static_cast<uint32_t>(last);
        last += held;
        squares += uint64_t{held} * held;
        room[last] = smallest;
    }
    if ((squares - static_cast<uint64_t>(count)) / 2 > BUCKET_PAIRS_PER_VALUE * static_cast<uint64_t>(count)) {
        MarkUnowned(places, sizeof(uint32_t) * bucketCount);
        MarkUnowned(room, sizeof(int64_t) * (static_cast<size_t>(count) + 1));
        return nullptr;
    }

    // A bucket fills from its first place on, each value moved up past the
    // larger ones placed before it; the place below the bucket holds a
    // value of a lower bucket or, while still free, the smallest value, so
    // the move stops there.
    const auto place = [&](int64_t value) {
        int64_t* hole = room + ++places[bucketOf(value)];
        for (int64_t below = hole[-1]; below > value; below = hole[-1]) *hole-- = below;
        *hole = value;
    };
    // Four values a round: a quarter of the loop's own steps.
    int32_t i = 0;
    for (; i + 3 < count; i += 4) {
        place(values[i]);
        place(values[i + 1]);
        place(values[i + 2]);
        place(values[i + 3]);
    }
    for (; i < count; ++i) place(values[i]);
    return room + 1;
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
    // A value within [smallest, largest] lies at most spread above the
    // smallest; one below it wraps to a greater distance still. Random
    // values widen the range a few dozen times, so one test a value
    // suffices.
    int64_t smallest = values[0];
    int64_t largest = values[0];
    uint64_t spread = 0;
#pragma GCC unroll 4
    for (int32_t i = 1; i < count; ++i) {
        if (Distance(values[i], smallest) > spread) [[unlikely]] {
            const int64_t value = values[i];
            if (value < smallest) {
                smallest = value;
            } else {
                largest = value;
            }
            spread = Distance(largest, smallest);
        }
    }

    // Equal values are in order and returned above, so the spread is not 0,
    // where __builtin_clzll has no result.
    const int bits = 64 - __builtin_clzll(spread);
    if (bits <= SORT_RADIX_BITS) {
        MarkOwned(scratch.counts[0], sizeof(uint32_t) * (spread + 1));
        CountingSort(values, count, smallest, static_cast<uint32_t>(spread), scratch.counts[0]);
        MarkUnowned(scratch.counts, sizeof scratch.counts);
        return values;
    }
    int64_t* sorted = SortByBuckets(values, count, smallest, bits, scratch);
    if (sorted != nullptr) {
        MarkUnowned(scratch.counts, sizeof scratch.counts);
        return sorted;
    }
    switch (DigitWidth(count, bits)) {
        case 8: sorted = RadixSort<8>(values, count, smallest, spread, bits, scratch); break;
        case 11: sorted = RadixSort<11>(values, count, smallest, spread, bits, scratch); break;
        default: sorted = RadixSort<SORT_RADIX_BITS>(values, count, smallest, spread, bits, scratch); break;
    }
    MarkUnowned(scratch.counts, sizeof scratch.counts);
    return sorted;
}

}  // namespace korvane
