#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <queue>
#include <random>
#include <vector>

#include "solver/solver.h"

namespace korvane {
namespace {

// Loads values the way the input phase does: from the back, each pushed
// down at once.
void LoadHeap(SolverStore& store, const std::vector<int64_t>& values) {
    store.valueCount = static_cast<int32_t>(values.size());
    for (int32_t slot = store.valueCount; slot >= 1; --slot) {
        store.slots[slot] = values[static_cast<size_t>(store.valueCount - slot)];
        PushDown(store.slots, slot, store.valueCount);
    }
}

int64_t ReferenceCost(const std::vector<int64_t>& values) {
    std::priority_queue<int64_t, std::vector<int64_t>, std::greater<>> queue(values.begin(), values.end());
    int64_t total = 0;
    while (queue.size() > 1) {
        const int64_t a = queue.top();
        queue.pop();
        const int64_t b = queue.top();
        queue.pop();
        total += a + b;
        queue.push(a + b);
    }
    return total;
}

class Merge : public ::testing::Test {
protected:
    void SetUp() override { store = {}; }
    SolverStore store;
};

TEST_F(Merge, BuildsTheHeapFromTheBack) {
    LoadHeap(store, {1, 2, 3, 4});
    EXPECT_EQ(std::vector<int64_t>(store.slots + 1, store.slots + 5), (std::vector<int64_t>{1, 3, 2, 4}));
    MergeValues(store);
    EXPECT_EQ(store.totalCost, 19);
}

TEST_F(Merge, TieBetweenSlotsTwoAndThreeTakesSlotThree) {
    LoadHeap(store, {5, 5, 5});
    MergeValues(store);
    EXPECT_EQ(store.secondSlot, 3);
    EXPECT_EQ(store.slots[1], 5);
    EXPECT_EQ(store.slots[2], 10);
    EXPECT_EQ(store.totalCost, 25);
}

TEST_F(Merge, SingleValueCostsNothing) {
    LoadHeap(store, {42});
    MergeValues(store);
    EXPECT_EQ(store.totalCost, 0);
}

TEST_F(Merge, WrapsWithoutReport) {
    LoadHeap(store, {INT64_MAX, 2});
    MergeValues(store);
    EXPECT_EQ(store.totalCost, -INT64_MAX);
}

// Any fault in the tie rules or the hole handling shows as a wrong total or
// a broken heap on some input; many small random inputs find it.
TEST_F(Merge, MatchesAReferenceQueueOnRandomInputs) {
    std::mt19937_64 random(12345);
    for (int round = 0; round < 2000; ++round) {
        const size_t count = 2 + random() % 40;
        std::vector<int64_t> values(count);
        for (auto& value : values) value = static_cast<int64_t>(random() % 21) - 10;
        store = {};
        LoadHeap(store, values);
        MergeValues(store);
        ASSERT_EQ(store.totalCost, ReferenceCost(values)) << "round " << round;
    }
}

}  // namespace
}  // namespace korvane
