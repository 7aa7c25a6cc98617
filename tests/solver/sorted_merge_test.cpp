#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <vector>

#include "solver/solver.h"

namespace korvane {
namespace {

class SortedMerge : public ::testing::Test {
protected:
    void SetUp() override { store = std::make_unique<SolverStore>(); }

    // The heap merge as the input phase feeds it: from the back, each value
    // pushed down at once.
    int64_t HeapTotal(const std::vector<int64_t>& values) {
        *store = {};
        store->valueCount = static_cast<int32_t>(values.size());
        for (int32_t slot = store->valueCount; slot >= 1; --slot) {
            store->slots[slot] = values[static_cast<size_t>(store->valueCount - slot)];
            PushDown(store->slots, slot, store->valueCount);
        }
        MergeValues(*store);
        return store->totalCost;
    }

    // The input phase as it is now: from the back, no heap. Also gives
    // the combination at which the heap took over (0: never).
    int64_t SortedTotal(const std::vector<int64_t>& values, int64_t moveBudget, int32_t* handedOver = nullptr) {
        *store = {};
        store->valueCount = static_cast<int32_t>(values.size());
        for (int32_t slot = store->valueCount; slot >= 1; --slot) {
            store->slots[slot] = values[static_cast<size_t>(store->valueCount - slot)];
        }
        store->totalCost = 12345;  // must be replaced, not added to
        const int32_t handover = MergeBySorting(*store, sortScratch, moveBudget);
        if (handedOver != nullptr) *handedOver = handover;
        return store->totalCost;
    }

    // With no moving back, the first sum below the one before hands the
    // run to the heap; with the budget the solver gives, rarely.
    void ExpectSameTotal(const std::vector<int64_t>& values, const char* what) {
        const int64_t expected = HeapTotal(values);
        for (const int64_t moveBudget : {int64_t{0}, int64_t{3}, static_cast<int64_t>(values.size())}) {
            ASSERT_EQ(SortedTotal(values, moveBudget), expected)
                << what << ", " << values.size() << " values, budget " << moveBudget;
        }
    }

    std::unique_ptr<SolverStore> store;
};

std::vector<int64_t> RandomValues(std::mt19937_64& random, size_t count, int64_t low, int64_t high) {
    std::uniform_int_distribution<int64_t> pick(low, high);
    std::vector<int64_t> values(count);
    for (auto& value : values) value = pick(random);
    return values;
}

TEST_F(SortedMerge, SmallCountsAndExtremes) {
    const std::vector<std::vector<int64_t>> cases = {
        {}, {7}, {INT64_MIN}, {7, 8}, {INT64_MAX, 2}, {5, 5, 5}, {-5, 3, -2}, {1, 2, 3, 4},
        {INT64_MAX, INT64_MAX, INT64_MAX}, {0, 0, INT64_MAX, INT64_MAX}, {INT64_MIN, INT64_MIN, INT64_MIN},
        {INT64_MIN, INT64_MAX, 0, -1, 1}, {INT64_MAX, INT64_MAX, 1, 1, 1, 1},
    };
    for (const auto& values : cases) ExpectSameTotal(values, "fixed case");
}

// The queue's end marker is the largest value; values equal to it must
// still be taken, before and after the queue empties.
TEST_F(SortedMerge, ValuesEqualToTheLargestTakeTheirTurn) {
    std::mt19937_64 random(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<int64_t> values = RandomValues(random, 3 + random() % 30, 0, 3);
        for (auto& value : values) value = value == 3 ? INT64_MAX : value;
        ExpectSameTotal(values, "zeros to threes and the largest value");
    }
}

TEST_F(SortedMerge, RandomMultisetsOfEveryShape) {
    struct Shape {
        const char* name;
        int64_t low;
        int64_t high;
    };
    const Shape shapes[] = {
        {"ties", -3, 3},
        {"non-negative", 0, 1000000},
        {"negative", -1000000, -1},
        {"mixed signs", -1000, 1000},
        {"wrapping sums", INT64_MAX / 8, INT64_MAX},
        {"the whole range", INT64_MIN, INT64_MAX},
        {"spread past one digit", 0, 5000},
    };
    std::mt19937_64 random(2026);
    for (const Shape& shape : shapes) {
        for (int round = 0; round < 400; ++round) {
            ExpectSameTotal(RandomValues(random, 3 + random() % 80, shape.low, shape.high), shape.name);
        }
    }
    for (const int64_t value : {int64_t{0}, int64_t{-7}, int64_t{9}, INT64_MAX / 5, INT64_MIN}) {
        for (const size_t count : {3u, 4u, 17u, 1000u}) ExpectSameTotal(std::vector<int64_t>(count, value), "all equal");
    }
}

// Without moving sums back, the run leaves the sorted merge for the heap at
// the first sum below the one before it (while others are queued): at the
// first combination that can show one, in the middle, or at the last one
// before the final combination.
TEST_F(SortedMerge, LeavesForTheHeapAtAnyCombination) {
    const size_t count = 40;
    std::vector<int32_t> handovers;
    auto check = [&](const std::vector<int64_t>& values, const char* what) {
        int32_t handedOver = 0;
        ASSERT_EQ(SortedTotal(values, 0, &handedOver), HeapTotal(values)) << what;
        handovers.push_back(handedOver);
    };
    // Negative values alone never get there: they are taken first, and the
    // sums they form are taken at once. Wrapping sums do: here 2X - 2 is
    // queued, and Y + Y wraps below it.
    const int64_t x = (int64_t{1} << 62) - 1;
    const int64_t y = (int64_t{1} << 62) + 5;
    std::vector<int64_t> early(count, y);
    early[0] = early[1] = x;
    check(early, "at the second combination");
    // 19 zeros combine to 0, then 0 + Y is queued, and Y + Y wraps below it.
    std::vector<int64_t> middle(count / 2, 0);
    middle.insert(middle.end(), count / 2, y);
    check(middle, "in the middle");
    // 37 zeros combine to 0, then 0 + X is queued, and X + X wraps below it.
    std::vector<int64_t> late(count - 3, 0);
    late.insert(late.end(), 3, (int64_t{1} << 62) + 1);
    check(late, "at the last combination before the final one");
    check(std::vector<int64_t>(count, 3), "never");
    std::mt19937_64 random(99);
    for (int round = 0; round < 300; ++round) {
        check(RandomValues(random, count, -100, 100), "mixed signs");
        check(RandomValues(random, count, int64_t{1} << 58, int64_t{1} << 60), "wrapping sums");
    }
    auto seen = [&](auto condition) { return std::any_of(handovers.begin(), handovers.end(), condition); };
    EXPECT_TRUE(seen([](int32_t handover) { return handover == 0; }));
    EXPECT_TRUE(seen([](int32_t handover) { return handover == 2; }));
    EXPECT_TRUE(seen([&](int32_t handover) { return handover > 2 && handover < static_cast<int32_t>(count) - 2; }));
    EXPECT_TRUE(seen([&](int32_t handover) { return handover == static_cast<int32_t>(count) - 2; }));
}

TEST_F(SortedMerge, FullStoreOfEachKind) {
    std::mt19937_64 random(4);
    const size_t count = HEAP_CAPACITY;
    ExpectSameTotal(RandomValues(random, count, 0, 999), "full store, small values");
    ExpectSameTotal(RandomValues(random, count, -1000000000000, 1000000000000), "full store, large values");
    ExpectSameTotal(RandomValues(random, count, INT64_MIN, INT64_MAX), "full store, the whole range");
    std::vector<int64_t> ascending = RandomValues(random, count, 0, 1000000000000);
    std::sort(ascending.begin(), ascending.end());
    ExpectSameTotal(ascending, "full store, ascending");
    std::reverse(ascending.begin(), ascending.end());
    ExpectSameTotal(ascending, "full store, descending");
}

// The merge over value runs, called alone: it must take every multiset of
// small non-negative values less than half its window apart and give the
// heap's total, and leave every multiset it refuses untouched.
TEST_F(SortedMerge, RunsOfEqualValuesCombineInBulk) {
    auto runsTotal = [&](const std::vector<int64_t>& values, bool& taken) {
        *store = {};
        store->valueCount = static_cast<int32_t>(values.size());
        std::copy(values.begin(), values.end(), store->slots + 1);
        store->totalCost = 12345;
        taken = MergeRunsOfValues(*store, sortScratch);
        return store->totalCost;
    };
    auto expectTaken = [&](const std::vector<int64_t>& values, const char* what) {
        bool taken = false;
        const int64_t total = runsTotal(values, taken);
        ASSERT_TRUE(taken) << what << ", " << values.size() << " values";
        ASSERT_EQ(total, HeapTotal(values)) << what << ", " << values.size() << " values";
    };
    std::mt19937_64 random(46);
    const int64_t limit = int64_t{1} << 46;
    const int64_t widest = (int64_t{1} << (SORT_RADIX_BITS - 1)) - 1;
    for (int round = 0; round < 2000; ++round) {
        // Few distinct values, so heads tie often, among values and sums.
        const int64_t base = round % 4 == 0 ? limit - 1 - widest : static_cast<int64_t>(random() % 4);
        const int64_t width = round % 3 == 0 ? 2 : (round % 3 == 1 ? 9 : widest);
        std::vector<int64_t> values;
        const int64_t distinct = 1 + static_cast<int64_t>(random() % 6);
        for (int64_t d = 0; d < distinct; ++d) {
            const int64_t value = base + static_cast<int64_t>(random() % static_cast<uint64_t>(width + 1));
            values.insert(values.end(), random() % 6, value);
        }
        if (values.size() < 2) values.assign(2 + random() % 3, base);
        std::shuffle(values.begin(), values.end(), random);
        expectTaken(values, "few distinct values");
    }
    for (const int64_t value : {int64_t{0}, int64_t{1}, int64_t{7}, limit - 1}) {
        for (const size_t count : {size_t{2}, size_t{3}, size_t{4}, size_t{5}, size_t{1000}, size_t{HEAP_CAPACITY}}) {
            expectTaken(std::vector<int64_t>(count, value), "all equal");
        }
    }
    expectTaken(RandomValues(random, HEAP_CAPACITY, 0, 999), "full store, small values");
    expectTaken(RandomValues(random, HEAP_CAPACITY, limit - 1 - widest, limit - 1), "full store, near the limit");
    expectTaken(RandomValues(random, HEAP_CAPACITY, 0, 3), "full store, zeros to threes");

    // Wider spreads: taken or not, by where the first value lies.
    for (int round = 0; round < 300; ++round) {
        std::vector<int64_t> values = RandomValues(random, 2 + random() % 40, 0, 4 * widest);
        bool taken = false;
        const int64_t total = runsTotal(values, taken);
        ASSERT_EQ(total, taken ? HeapTotal(values) : 12345) << "wider spread";
    }

    std::vector<int64_t> farAtTheEnd(40, 5);
    farAtTheEnd.back() = 5 + 4 * widest;
    const std::vector<std::vector<int64_t>> refused = {
        {0, -1, 0}, {5, 5, INT64_MIN}, {limit, 0, 0}, {INT64_MAX, 1, 1}, {0, 4 * widest, 3}, {3, 0, 4 * widest},
        {limit - 1, 0, limit - 1}, farAtTheEnd,
    };
    for (const auto& values : refused) {
        bool taken = true;
        EXPECT_EQ(runsTotal(values, taken), 12345);
        EXPECT_FALSE(taken) << values[0] << " " << values[1] << " " << values[2];
    }
}

// The sort alone, against the library's, where its ways part: one digit or
// several, digits the same in every value, input in order either way.
TEST(SortValues, OrdersLikeTheLibrarySort) {
    struct Shape {
        const char* name;
        int64_t low;
        int64_t high;
        int64_t step;  // values are multiples of it
    };
    const Shape shapes[] = {
        {"one digit", -1000, 1000, 1},
        {"exactly one digit", 0, (1 << SORT_RADIX_BITS) - 1, 1},
        {"two digits", 0, 1 << SORT_RADIX_BITS, 1},
        {"three digits", -1000000000, 1000000000, 1},
        {"a top digit of two buckets", 0, int64_t{1} << (2 * SORT_RADIX_BITS), 1},
        {"four digits", -(int64_t{1} << 50), int64_t{1} << 50, 1},
        {"low digits all zero", 0, 1 << 30, 1 << 22},
        {"the whole range", INT64_MIN, INT64_MAX, 1},
    };
    std::mt19937_64 random(11);
    for (const Shape& shape : shapes) {
        for (const size_t count : {2u, 3u, 100u, 5000u}) {
            std::vector<int64_t> values = RandomValues(random, count, shape.low / shape.step, shape.high / shape.step);
            for (auto& value : values) value = static_cast<int64_t>(static_cast<uint64_t>(value) * shape.step);
            for (int order = 0; order < 3; ++order) {
                std::vector<int64_t> expected = values;
                std::sort(expected.begin(), expected.end());
                std::vector<int64_t> input = values;
                if (order == 1) input = expected;
                if (order == 2) input.assign(expected.rbegin(), expected.rend());
                const int64_t* sorted = SortValues(input.data(), static_cast<int32_t>(count), sortScratch);
                ASSERT_EQ(std::vector<int64_t>(sorted, sorted + count), expected) << shape.name << ", order " << order;
            }
        }
    }
}

}  // namespace
}  // namespace korvane
