// The merge phase for small non-negative values close together: the values
// are counted per value, so they stand as runs (value, count), and the sums
// are queued as runs too. Equal heads combine in bulk: k equal values with
// nothing smaller left give k / 2 equal sums at once. Each bulk step forms
// the sums the passes one by one would form, so the total is the heap's.
#include <cstring>

#include "solver/solver.h"

namespace korvane {
namespace {

// Below this, no sum of up to HEAP_CAPACITY values reaches the signed
// range's end: sums never wrap, so each is at least the one before, and
// both queues stay sorted.
constexpr int64_t RUN_VALUE_LIMIT = int64_t{1} << 46;
static_assert(RUN_VALUE_LIMIT <= INT64_MAX / HEAP_CAPACITY);

// One counter per value: the spread fits one sort digit.
constexpr uint64_t RUN_SPREAD_LIMIT = uint64_t{1} << SORT_RADIX_BITS;

// The runs left: values by their distance from the smallest one, counts in
// counts[bucket]; sums in sumValues/sumCounts[head..tail), ascending.
struct Runs {
    uint32_t* counts;
    uint32_t bucket;
    uint32_t lastBucket;
    int64_t smallest;
    int64_t* sumValues;
    int64_t* sumCounts;
    int32_t head;
    int32_t tail;

    // The value head, past buckets already emptied; false when none is left.
    bool ValueHead(int64_t& value) {
        while (bucket <= lastBucket && counts[bucket] == 0) ++bucket;
        value = smallest + static_cast<int64_t>(bucket);
        return bucket <= lastBucket;
    }

    // Whether the value head is taken before the sum head: on a tie either
    // gives the same value.
    bool ValueFirst() {
        int64_t value;
        if (!ValueHead(value)) return false;
        return head == tail || value <= sumValues[head];
    }

    int64_t TakeOne() {
        if (ValueFirst()) {
            --counts[bucket];
            return smallest + static_cast<int64_t>(bucket);
        }
        const int64_t sum = sumValues[head];
        if (--sumCounts[head] == 0) ++head;
        return sum;
    }

    // Sums come in ascending: an equal one joins the last run.
    void Queue(int64_t sum, int64_t multiplicity) {
        if (tail > head && sumValues[tail - 1] == sum) {
            sumCounts[tail - 1] += multiplicity;
            return;
        }
        sumValues[tail] = sum;
        sumCounts[tail] = multiplicity;
        ++tail;
    }
};

}  // namespace

bool MergeRunsOfValues(SolverStore& store, SortScratch& scratch) {
    const int32_t count = store.valueCount;
    const int64_t* values = store.slots + 1;
    int64_t smallest = values[0];
    int64_t largest = values[0];
    for (int32_t i = 0; i < count; ++i) {
        const int64_t value = values[i];
        // Unsigned: a negative value is out as well.
        if (static_cast<uint64_t>(value) >= static_cast<uint64_t>(RUN_VALUE_LIMIT)) return false;
        smallest = value < smallest ? value : smallest;
        largest = value > largest ? value : largest;
        if (static_cast<uint64_t>(largest - smallest) >= RUN_SPREAD_LIMIT) return false;
    }
    const uint32_t lastBucket = static_cast<uint32_t>(largest - smallest);
    uint32_t* counts = scratch.counts[0];
    std::memset(counts, 0, sizeof(uint32_t) * (lastBucket + 1));
    for (int32_t i = 0; i < count; ++i) ++counts[values[i] - smallest];

    // The values are counted: their slots hold the sums' counts from here.
    // There are fewer sum runs than combinations, so both fit.
    Runs runs{counts, 0, lastBucket, smallest, scratch.values, store.slots + 1, 0, 0};
    // The total may wrap where the sums do not: kept unsigned on purpose.
    uint64_t total = 0;
    for (int32_t left = count; left > 1;) {
        int64_t value = 0;
        int64_t multiplicity = 0;
        if (runs.ValueFirst()) {
            runs.ValueHead(value);
            multiplicity = runs.counts[runs.bucket];
        } else {
            value = runs.sumValues[runs.head];
            multiplicity = runs.sumCounts[runs.head];
        }
        if (multiplicity >= 2) {
            // The head's pairs are the smallest pairs: each sum is at least
            // the head, never below it. Taken before their sums are queued.
            const int64_t pairs = multiplicity / 2;
            if (runs.ValueFirst()) {
                runs.counts[runs.bucket] -= static_cast<uint32_t>(2 * pairs);
            } else if ((runs.sumCounts[runs.head] -= 2 * pairs) == 0) {
                ++runs.head;
            }
            total += static_cast<uint64_t>(pairs) * static_cast<uint64_t>(2 * value);
            runs.Queue(2 * value, pairs);
            left -= static_cast<int32_t>(pairs);
        } else {
            const int64_t first = runs.TakeOne();
            const int64_t sum = first + runs.TakeOne();
            total += static_cast<uint64_t>(sum);
            runs.Queue(sum, 1);
            --left;
        }
    }
    store.totalCost = static_cast<int64_t>(total);
    return true;
}

}  // namespace korvane
