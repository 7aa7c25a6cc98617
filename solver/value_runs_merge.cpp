// The merge over value runs, for small non-negative values close together:
// the values are counted per value, so they stand as runs (value, count),
// and the sums are queued as runs too. Equal heads combine in bulk: k equal
// values with nothing smaller left give k / 2 equal sums at once. Each bulk
// step forms the sums the passes one by one would form, so the total is the
// heap loop's.
#include <cstring>

#include "solver/owned_memory.h"
#include "solver/solver.h"

namespace korvane {
namespace {

// Below this, no sum of up to HEAP_CAPACITY values reaches the signed
// range's end: sums never wrap, so each is at least the one before, and
// both queues stay sorted.
constexpr int64_t RUN_VALUE_LIMIT = int64_t{1} << 46;
static_assert(RUN_VALUE_LIMIT <= INT64_MAX / HEAP_CAPACITY);

// One counter per value, in a window of values around the first one: the
// values are counted in the one pass that checks them. The counters are the
// sort's first count row, which is as long because both are one counter per
// value of a 14-bit digit.
constexpr uint64_t RUN_WINDOW = uint64_t{1} << SORT_RADIX_BITS;
static_assert(RUN_WINDOW == sizeof(SortScratch::counts[0]) / sizeof(SortScratch::counts[0][0]));
static_assert(RUN_WINDOW <= static_cast<uint64_t>(RUN_VALUE_LIMIT));
static_assert((RUN_WINDOW & (RUN_WINDOW - 1)) == 0, "a window's distances are its low bits");
// A count of up to HEAP_CAPACITY values fits a counter.
static_assert(HEAP_CAPACITY <= UINT32_MAX);

// The runs left: values by their distance from the window's base, counts in
// counts[bucket], valuesLeft of them in all; sums in
// sumValues/sumCounts[head..tail), ascending.
struct Runs {
    uint32_t* counts;
    uint32_t bucket;
    int32_t valuesLeft;
    int64_t base;
    int64_t* sumValues;
    int64_t* sumCounts;
    int32_t head;
    int32_t tail;

    // The value head, past buckets already emptied; false when none is left.
    bool ValueHead(int64_t& value) {
        if (valuesLeft == 0) return false;
        while (counts[bucket] == 0) ++bucket;
        value = base + static_cast<int64_t>(bucket);
        return true;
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
            --valuesLeft;
            return base + static_cast<int64_t>(bucket);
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

bool MergeByValueRuns(SolverStore& store, SortScratch& scratch) {
    const int32_t count = store.valueCount;
    if (count < 2) return false;
    const MergeRoom room(store, scratch);
    const int64_t* values = store.slots + 1;
    // The window starts up to half its width below the first value, at 0
    // at the lowest, and ends at RUN_VALUE_LIMIT at the highest: one
    // unsigned comparison then also turns away negative and large values.
    const int64_t first = values[0];
    if (static_cast<uint64_t>(first) >= static_cast<uint64_t>(RUN_VALUE_LIMIT)) return false;
    constexpr int64_t HALF_WINDOW = static_cast<int64_t>(RUN_WINDOW / 2);
    constexpr int64_t LAST_BASE = RUN_VALUE_LIMIT - static_cast<int64_t>(RUN_WINDOW);
    int64_t base = first < HALF_WINDOW ? 0 : first - HALF_WINDOW;
    base = base < LAST_BASE ? base : LAST_BASE;
    const auto inWindow = [base](int64_t value) {
        return static_cast<uint64_t>(value) - static_cast<uint64_t>(base) < RUN_WINDOW;
    };
    // Values far apart mostly show it in the first few, before the
    // counters are cleared.
    for (int32_t i = 1; i < count && i < 16; ++i) {
        if (!inWindow(values[i])) return false;
    }
    uint32_t* counts = scratch.counts[0];
    MarkOwned(counts, sizeof(uint32_t) * RUN_WINDOW);
    std::memset(counts, 0, sizeof(uint32_t) * RUN_WINDOW);
    // Two values a step: both distances lie in the window when the two
    // together have no bit at or above its size.
    int32_t i = 0;
    for (; i + 1 < count; i += 2) {
        const uint64_t one = static_cast<uint64_t>(values[i]) - static_cast<uint64_t>(base);
        const uint64_t two = static_cast<uint64_t>(values[i + 1]) - static_cast<uint64_t>(base);
        if ((one | two) >= RUN_WINDOW) return false;
        ++counts[one];
        ++counts[two];
    }
    if (i < count) {
        if (!inWindow(values[i])) return false;
        ++counts[static_cast<uint64_t>(values[i]) - static_cast<uint64_t>(base)];
    }

    // The values are counted: their slots hold the sums' counts from here.
    // There are fewer sum runs than combinations, so both fit.
    MarkOwned(scratch.values, sizeof(int64_t) * static_cast<size_t>(count - 1));
    Runs runs{counts, 0, count, base, scratch.values, store.slots + 1, 0, 0};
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
                runs.valuesLeft -= static_cast<int32_t>(2 * pairs);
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
