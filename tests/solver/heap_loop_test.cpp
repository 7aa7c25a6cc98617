#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "solver/solver.h"

namespace korvane {
namespace {

// Slots 1..n as a vector with an unused element 0, plus sentinels behind.
std::vector<int64_t> Slots(std::initializer_list<int64_t> values, int64_t sentinel = -999) {
    std::vector<int64_t> slots{sentinel};
    slots.insert(slots.end(), values);
    slots.insert(slots.end(), 8, sentinel);
    return slots;
}

struct PushDownCase {
    const char* name;
    std::vector<int64_t> before;
    int32_t k;
    int32_t last;
    std::vector<int64_t> after;
};

void PrintTo(const PushDownCase& pushDownCase, std::ostream* out) { *out << pushDownCase.name; }

const PushDownCase PUSH_DOWN_CASES[] = {
    {"EqualChildrenLeftMovesUp", Slots({5, 3, 3}), 1, 3, Slots({3, 5, 3})},
    {"ChildEqualToHeldValueStays", Slots({3, 3, 4}), 1, 3, Slots({3, 3, 4})},
    {"RightChildOnlyWhenStrictlySmaller", Slots({9, 4, 2}), 1, 3, Slots({2, 4, 9})},
    {"NoChildWithinLast", Slots({7, 1, 1}), 2, 3, Slots({7, 1, 1})},
    {"SlotBeyondLastUnchanged", Slots({5, 3}), 3, 2, Slots({5, 3})},
    {"LastChildAloneIsCompared", Slots({8, 1, 0}), 1, 2, Slots({1, 8, 0})},
    {"DescendsSeveralLevels", Slots({9, 2, 3, 4, 5, 6, 7}), 1, 7, Slots({2, 4, 3, 9, 5, 6, 7})},
    {"StopsAtEqualGrandchild", Slots({6, 2, 3, 6, 7}), 1, 5, Slots({2, 6, 3, 6, 7})},
    {"NegativeValuesCompareSigned", Slots({0, -1, -2}), 1, 3, Slots({-2, -1, 0})},
};

class PushDownTable : public ::testing::TestWithParam<PushDownCase> {};

// The whole vector is compared, sentinels included: slots outside the
// subtree of k, and slots after last, must keep their values.
TEST_P(PushDownTable, MovesTheHeldValueDown) {
    std::vector<int64_t> slots = GetParam().before;
    PushDown(slots.data(), GetParam().k, GetParam().last);
    EXPECT_EQ(slots, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Cases, PushDownTable, ::testing::ValuesIn(PUSH_DOWN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PushDown, TouchesOnlyTheSubtreeOfK) {
    // Slot 2's subtree within 1..7 is {2, 4, 5}; 3, 6 and 7 must not move
    // even though they hold smaller values.
    std::vector<int64_t> slots = Slots({0, 50, -9, 10, 20, -8, -7});
    PushDown(slots.data(), 2, 7);
    EXPECT_EQ(slots, Slots({0, 10, -9, 50, 20, -8, -7}));
}

// The push-down exactly as the heap rules state it, one step per line, for
// comparing the compiled form against.
void PlainPushDown(int64_t* slots, int32_t k, int32_t last) {
    const int64_t heldValue = slots[k];
    int32_t holeSlot = k;
    int32_t childSlot = 2 * k;
    if (childSlot < last && slots[childSlot] > slots[childSlot + 1]) ++childSlot;
    while (childSlot <= last && slots[childSlot] < heldValue) {
        slots[holeSlot] = slots[childSlot];
        holeSlot = childSlot;
        childSlot = 2 * childSlot;
        if (childSlot < last && slots[childSlot] > slots[childSlot + 1]) ++childSlot;
    }
    slots[holeSlot] = heldValue;
}

// Few distinct values make ties at every level, where a wrong choice of
// child or a descent past an equal child shows.
TEST(PushDown, MatchesThePlainStepsOnRandomHeaps) {
    std::mt19937 random(2024);
    for (int round = 0; round < 20000; ++round) {
        const int32_t last = static_cast<int32_t>(random() % 70);
        std::vector<int64_t> slots(2 * 70 + 8);
        for (auto& value : slots) value = static_cast<int64_t>(random() % 5) - 2;
        const int32_t k = 1 + static_cast<int32_t>(random() % 70);
        std::vector<int64_t> expected = slots;
        PlainPushDown(expected.data(), k, last);
        PushDown(slots.data(), k, last);
        ASSERT_EQ(slots, expected) << "round " << round << " k " << k << " last " << last;
    }
}

// A tie between slots 2 and 3 takes slot 3, and each pass leaves the heap's
// values where the passes one by one put them.
TEST(HeapLoop, TieBetweenSlotsTwoAndThreeTakesSlotThree) {
    auto store = std::make_unique<SolverStore>();
    store->valueCount = 3;
    store->slots[1] = store->slots[2] = store->slots[3] = 5;
    MergeByHeapLoop(*store, sortScratch);
    EXPECT_EQ(store->secondSlot, 3);
    EXPECT_EQ(store->slots[1], 5);
    EXPECT_EQ(store->slots[2], 10);
    EXPECT_EQ(store->totalCost, 25);
}

// The heap loop's passes add to the total already there; the heap loop
// itself starts from 0.
TEST(HeapLoop, ContinuesFromTheTotalItIsGiven) {
    auto store = std::make_unique<SolverStore>();
    store->valueCount = 4;
    const int64_t heap[] = {1, 3, 2, 4};
    std::copy(std::begin(heap), std::end(heap), store->slots + 1);
    store->totalCost = 100;
    ContinueHeapLoop(*store, 4);
    EXPECT_EQ(store->totalCost, 119);
    std::copy(std::begin(heap), std::end(heap), store->slots + 1);
    MergeByHeapLoop(*store, sortScratch);
    EXPECT_EQ(store->totalCost, 19);
}

}  // namespace
}  // namespace korvane
