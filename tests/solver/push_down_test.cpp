#include <gtest/gtest.h>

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

}  // namespace
}  // namespace korvane
