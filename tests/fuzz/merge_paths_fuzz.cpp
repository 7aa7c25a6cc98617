// Fuzz target: the same values to every path of the merge phase, each
// through its own entry point, and to the independent model. Every path that
// takes the values must leave the model's total; the value runs must take
// what they promise to take and refuse what lies outside, and a refusal
// changes neither the total nor the slots (solver.h).
//
// The input is read as: a byte that says how the values are written, a byte
// for how often they repeat (up to 8 times, as far as the store holds them),
// then the values:
//   0  eight bytes each, little-endian: any value;
//   1  a base of eight bytes, then two bytes each added to it: values close
//      together anywhere, wrapping past the top of the range;
//   2  a base of eight bytes, then one byte each added to it: many ties;
//   3  one byte each, picking from values at the edges of the paths (zero,
//      the ends of the range, the value runs' limit, sums that wrap).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "solver/solver.h"
#include "tests/model/fill_server.h"
#include "tests/model/model_uncovered.h"

namespace korvane::fuzz {
namespace {

constexpr int64_t UNTOUCHED = 0x1234567;
constexpr int64_t RUN_LIMIT = int64_t{1} << 46;
constexpr int64_t EDGE_VALUES[] = {
    0, 1, 2, 3, -1, -2, INT64_MAX, INT64_MIN, INT64_MAX - 1, INT64_MIN + 1, RUN_LIMIT - 1, RUN_LIMIT,
    (int64_t{1} << 62) - 1, (int64_t{1} << 62) + 1, (int64_t{1} << 62) + 5, int64_t{1} << 13, int64_t{1} << 14,
};

uint64_t Bytes(const uint8_t* data, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= static_cast<uint64_t>(data[i]) << (8 * i);
    return value;
}

std::vector<int64_t> DecodeValues(const uint8_t* data, size_t size) {
    std::vector<int64_t> values;
    if (size < 2) return values;
    const uint8_t form = data[0] % 4;
    const size_t repeats = 1 + data[1] % 8;
    size_t at = 2;
    uint64_t base = 0;
    if (form == 1 || form == 2) {
        if (size - at < 8) return values;
        base = Bytes(data + at, 8);
        at += 8;
    }
    const size_t width = form == 0 ? 8 : form == 1 ? 2 : 1;
    for (; size - at >= width; at += width) {
        const uint64_t bytes = Bytes(data + at, width);
        switch (form) {
            case 0: values.push_back(static_cast<int64_t>(bytes)); break;
            case 3: values.push_back(EDGE_VALUES[bytes % std::size(EDGE_VALUES)]); break;
            default: values.push_back(static_cast<int64_t>(base + bytes)); break;
        }
    }
    const size_t once = values.size();
    for (size_t copy = 1; copy < repeats && values.size() + once <= HEAP_CAPACITY; ++copy) {
        values.insert(values.end(), values.begin(), values.begin() + static_cast<ptrdiff_t>(once));
    }
    return values;
}

// 1: the value runs must take the values, -1: must refuse them, 0: either.
int ValueRunsPromise(const std::vector<int64_t>& values) {
    if (values.size() < 2) return -1;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    if (*low < 0 || *high >= RUN_LIMIT || *high - *low >= (int64_t{1} << SORT_RADIX_BITS)) return -1;
    return *high - *low < (int64_t{1} << (SORT_RADIX_BITS - 1)) ? 1 : 0;
}

struct Check {
    const uint8_t* data;
    size_t size;
    const std::vector<int64_t>& values;
    int64_t expected;

    // Loads the values as the input phase does (from the back) and runs
    // the path, which gives false when it refused them.
    template <typename Path>
    void Run(const char* name, int promise, Path path) const {
        SolverStore& store = solverStore;
        const size_t count = values.size();
        store.valueCount = static_cast<int32_t>(count);
        for (size_t i = 0; i < count; ++i) store.slots[count - i] = values[i];
        store.totalCost = UNTOUCHED;
        const size_t watched = std::min(count + 9, size_t{HEAP_CAPACITY} + 1);
        const std::vector<int64_t> before(store.slots, store.slots + watched);
        const bool taken = path(store);
        const std::string what = std::string(name) + ", " + std::to_string(count) + " values: ";
        if (promise != 0 && taken != (promise > 0)) {
            Finding(what + (taken ? "took values outside its promise" : "refused values it promises to take"), data,
                    size);
        }
        if (taken && store.totalCost != expected) {
            Finding(what + "total " + std::to_string(store.totalCost) + ", model " + std::to_string(expected), data,
                    size);
        }
        if (!taken && (store.totalCost != UNTOUCHED || !std::equal(before.begin(), before.end(), store.slots))) {
            Finding(what + "a refusal changed the total or the slots", data, size);
        }
    }
};

}  // namespace
}  // namespace korvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvane;
    using namespace korvane::fuzz;
    const std::vector<int64_t> values = DecodeValues(data, size);
    const int twoOrMore = values.size() >= 2 ? 1 : -1;
    const Check check{data, size, values, UncoveredTotal(values)};

    check.Run("heap loop", 1, [](SolverStore& store) { return MergeByHeapLoop(store, sortScratch), true; });
    check.Run("value runs", ValueRunsPromise(values),
              [](SolverStore& store) { return MergeByValueRuns(store, sortScratch); });
    check.Run("sorted queues", twoOrMore, [](SolverStore& store) {
        int32_t handedOver = 0;
        return MergeBySortedQueues(store, sortScratch, handedOver);
    });
    check.Run("merge phase", 1, [](SolverStore& store) { return MergePhase(store, sortScratch), true; });
    return 0;
}
