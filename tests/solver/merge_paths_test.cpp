// Every path of the merge phase, each through its own entry point, against
// one independent model of the total (a priority queue of the library's,
// sums and total wrapping in unsigned arithmetic), on one table of input
// shapes. A path that takes the values must give the model's total, in
// either order of the values; one that refuses them must leave the total
// and the slots as they were, and may refuse only outside what it promises
// to take (solver.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "solver/solver.h"
#include "tests/model/token_model.h"

namespace korvane {
namespace {

using Values = std::vector<int64_t>;

constexpr int64_t UNTOUCHED = 12345;
constexpr int64_t RUN_LIMIT = int64_t{1} << 46;
// The widest multiset the value runs must take wherever it lies.
constexpr int64_t RUNS_SURE_SPREAD = (int64_t{1} << (SORT_RADIX_BITS - 1)) - 1;

Values RandomValues(std::mt19937_64& random, size_t count, int64_t low, int64_t high) {
    std::uniform_int_distribution<int64_t> pick(low, high);
    Values values(count);
    for (auto& value : values) value = pick(random);
    return values;
}

size_t SmallCount(std::mt19937_64& random) { return 3 + random() % 80; }

// Few distinct values, so that heads tie often, among values and sums.
Values FewDistinct(std::mt19937_64& random, int64_t base, int64_t width) {
    Values values;
    const int64_t distinct = 1 + static_cast<int64_t>(random() % 6);
    for (int64_t d = 0; d < distinct; ++d) {
        const int64_t value = base + static_cast<int64_t>(random() % static_cast<uint64_t>(width + 1));
        values.insert(values.end(), random() % 6, value);
    }
    if (values.size() < 2) values.assign(2 + random() % 3, base);
    std::shuffle(values.begin(), values.end(), random);
    return values;
}

Values Sorted(Values values, bool ascending) {
    std::sort(values.begin(), values.end());
    if (!ascending) std::reverse(values.begin(), values.end());
    return values;
}

struct InputShape {
    const char* name;
    int rounds;
    std::function<Values(std::mt19937_64&, int round)> make;
};

const Values FIXED_CASES[] = {
    {}, {7}, {INT64_MIN}, {7, 8}, {INT64_MAX, 2}, {5, 5, 5}, {-5, 3, -2}, {1, 2, 3, 4},
    {INT64_MAX, INT64_MAX, INT64_MAX}, {0, 0, INT64_MAX, INT64_MAX}, {INT64_MIN, INT64_MIN, INT64_MIN},
    {INT64_MIN, INT64_MAX, 0, -1, 1}, {INT64_MAX, INT64_MAX, 1, 1, 1, 1}, {0, RUN_LIMIT - 1, 0},
};

const int64_t EQUAL_VALUES[] = {0, 1, 7, -7, 9, RUN_LIMIT - 1, INT64_MAX / 5, INT64_MIN};
const size_t EQUAL_COUNTS[] = {2, 3, 4, 5, 17, 1000, HEAP_CAPACITY};

const InputShape INPUT_SHAPES[] = {
    {"fixed small counts and extremes", std::size(FIXED_CASES),
     [](std::mt19937_64&, int round) { return FIXED_CASES[round]; }},
    {"all equal", std::size(EQUAL_VALUES) * std::size(EQUAL_COUNTS),
     [](std::mt19937_64&, int round) {
         return Values(EQUAL_COUNTS[round % std::size(EQUAL_COUNTS)], EQUAL_VALUES[round / std::size(EQUAL_COUNTS)]);
     }},
    {"ties", 200, [](std::mt19937_64& random, int) { return RandomValues(random, SmallCount(random), -3, 3); }},
    {"small signed", 200, [](std::mt19937_64& random, int) { return RandomValues(random, SmallCount(random), -10, 10); }},
    {"zeros to threes", 300, [](std::mt19937_64& random, int) { return RandomValues(random, SmallCount(random), 0, 3); }},
    // The queue's end marker is the largest value; values equal to it must
    // still be taken, before and after the queue empties.
    {"zeros to twos and the largest value", 200,
     [](std::mt19937_64& random, int) {
         Values values = RandomValues(random, SmallCount(random), 0, 3);
         for (auto& value : values) value = value == 3 ? INT64_MAX : value;
         return values;
     }},
    {"few distinct near zero", 600,
     [](std::mt19937_64& random, int round) {
         const int64_t widths[] = {2, 9, RUNS_SURE_SPREAD};
         return FewDistinct(random, static_cast<int64_t>(random() % 4), widths[round % 3]);
     }},
    {"few distinct near the value runs' limit", 200,
     [](std::mt19937_64& random, int round) {
         const int64_t widths[] = {2, 9, RUNS_SURE_SPREAD};
         return FewDistinct(random, RUN_LIMIT - 1 - RUNS_SURE_SPREAD, widths[round % 3]);
     }},
    {"spread past one digit", 200,
     [](std::mt19937_64& random, int) { return RandomValues(random, SmallCount(random), 0, 5000); }},
    {"spread past the value runs' window", 200,
     [](std::mt19937_64& random, int) { return RandomValues(random, 2 + random() % 40, 0, 4 * RUNS_SURE_SPREAD); }},
    {"non-negative", 200,
     [](std::mt19937_64& random, int) { return RandomValues(random, SmallCount(random), 0, 1000000); }},
    {"negative", 200,
     [](std::mt19937_64& random, int) { return RandomValues(random, SmallCount(random), -1000000, -1); }},
    {"mixed signs", 200,
     [](std::mt19937_64& random, int) { return RandomValues(random, SmallCount(random), -1000, 1000); }},
    {"wrapping sums", 200,
     [](std::mt19937_64& random, int) { return RandomValues(random, SmallCount(random), INT64_MAX / 8, INT64_MAX); }},
    {"the whole range", 200,
     [](std::mt19937_64& random, int) { return RandomValues(random, SmallCount(random), INT64_MIN, INT64_MAX); }},
    {"full store, small values", 1,
     [](std::mt19937_64& random, int) { return RandomValues(random, HEAP_CAPACITY, 0, 999); }},
    {"full store, zeros to threes", 1,
     [](std::mt19937_64& random, int) { return RandomValues(random, HEAP_CAPACITY, 0, 3); }},
    {"full store, near the value runs' limit", 1,
     [](std::mt19937_64& random, int) {
         return RandomValues(random, HEAP_CAPACITY, RUN_LIMIT - 1 - RUNS_SURE_SPREAD, RUN_LIMIT - 1);
     }},
    {"full store, mixed signs", 1,
     [](std::mt19937_64& random, int) { return RandomValues(random, HEAP_CAPACITY, -1000, 1000); }},
    {"full store, large values", 1,
     [](std::mt19937_64& random, int) { return RandomValues(random, HEAP_CAPACITY, -1000000000000, 1000000000000); }},
    {"full store, wrapping sums", 1,
     [](std::mt19937_64& random, int) {
         return RandomValues(random, HEAP_CAPACITY, int64_t{1} << 58, int64_t{1} << 60);
     }},
    {"full store, the whole range", 1,
     [](std::mt19937_64& random, int) { return RandomValues(random, HEAP_CAPACITY, INT64_MIN, INT64_MAX); }},
    {"full store, ascending", 1,
     [](std::mt19937_64& random, int) { return Sorted(RandomValues(random, HEAP_CAPACITY, 0, 1000000000000), true); }},
    {"full store, descending", 1,
     [](std::mt19937_64& random, int) { return Sorted(RandomValues(random, HEAP_CAPACITY, 0, 1000000000000), false); }},
};

// Whether the value runs must take the values (1), must refuse them (-1),
// or may do either (0), by the promise in solver.h.
int ValueRunsPromise(const Values& values) {
    if (values.size() < 2) return -1;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    if (*low < 0 || *high >= RUN_LIMIT || *high - *low > 2 * RUNS_SURE_SPREAD + 1) return -1;
    return *high - *low <= RUNS_SURE_SPREAD ? 1 : 0;
}

struct MergePath {
    const char* name;
    // Runs the path; false when it refused the values.
    std::function<bool(SolverStore&)> run;
    // 1: must take, -1: must refuse, 0: either.
    std::function<int(const Values&)> promise;
};

int TakesTwoOrMore(const Values& values) { return values.size() >= 2 ? 1 : -1; }

const MergePath MERGE_PATHS[] = {
    {"HeapLoop", [](SolverStore& store) { return MergeByHeapLoop(store, sortScratch), true; },
     [](const Values&) { return 1; }},
    {"ValueRuns", [](SolverStore& store) { return MergeByValueRuns(store, sortScratch); }, ValueRunsPromise},
    {"SortedQueues",
     [](SolverStore& store) {
         int32_t handedOver = 0;
         return MergeBySortedQueues(store, sortScratch, handedOver);
     },
     TakesTwoOrMore},
    {"MergePhase", [](SolverStore& store) { return MergePhase(store, sortScratch), true; },
     [](const Values&) { return 1; }},
};

void PrintTo(const MergePath& path, std::ostream* out) { *out << path.name; }

class MergePaths : public ::testing::TestWithParam<MergePath> {
protected:
    void SetUp() override { store = std::make_unique<SolverStore>(); }

    // Loads the values as the input phase does (from the back), runs the
    // path, and checks the outcome against the model and the promise.
    // Slots past the values keep what an earlier case left there.
    void Check(const Values& values, int64_t expected, const std::string& what) {
        store->valueCount = static_cast<int32_t>(values.size());
        for (size_t i = 0; i < values.size(); ++i) store->slots[values.size() - i] = values[i];
        store->totalCost = UNTOUCHED;  // must be replaced, not added to
        const size_t watched = std::min(values.size() + 9, size_t{HEAP_CAPACITY} + 1);
        const std::vector<int64_t> before(store->slots, store->slots + watched);
        const bool taken = GetParam().run(*store);
        const int promise = GetParam().promise(values);
        const std::string where = what + ", " + std::to_string(values.size()) + " values";
        if (promise != 0) {
            ASSERT_EQ(taken, promise > 0) << where;
        }
        if (taken) {
            ASSERT_EQ(store->totalCost, expected) << where;
        } else {
            ASSERT_EQ(store->totalCost, UNTOUCHED) << where;
            ASSERT_TRUE(std::equal(before.begin(), before.end(), store->slots)) << where << ": slots changed";
        }
    }

    std::unique_ptr<SolverStore> store;
};

TEST_P(MergePaths, EveryShapeGivesTheModelTotal) {
    std::mt19937_64 random(2026);
    for (const InputShape& shape : INPUT_SHAPES) {
        for (int round = 0; round < shape.rounds; ++round) {
            Values values = shape.make(random, round);
            const int64_t expected = model::ModelTotal(values);
            Check(values, expected, std::string(shape.name) + ", round " + std::to_string(round));
            std::reverse(values.begin(), values.end());
            Check(values, expected, std::string(shape.name) + " reversed, round " + std::to_string(round));
        }
    }
}

// What each path must refuse, untouched, and what the heap loop takes.
TEST_P(MergePaths, RefusesOnlyWhatItDoesNotTake) {
    Values farAtTheEnd(40, 5);
    farAtTheEnd.back() = 5 + 4 * RUNS_SURE_SPREAD;
    const Values cases[] = {
        {}, {42}, {0, -1, 0}, {5, 5, INT64_MIN}, {RUN_LIMIT, 0, 0}, {INT64_MAX, 1, 1},
        {0, 1 << SORT_RADIX_BITS, 3}, {3, 0, 4 * RUNS_SURE_SPREAD}, {0, RUN_LIMIT - 1, 0}, farAtTheEnd,
    };
    for (const Values& values : cases) Check(values, model::ModelTotal(values), "refusal case");
}

INSTANTIATE_TEST_SUITE_P(Paths, MergePaths, ::testing::ValuesIn(MERGE_PATHS),
                         [](const auto& info) { return std::string(info.param.name); });

// The sorted merge leaves for the heap loop at the first sum below the one
// before it while others are queued: at the first combination that can show
// one, in the middle, or at the last one before the final combination.
// handedOver counts the combinations made by then.
TEST(SortedQueues, HandOverToTheHeapAtAnyCombination) {
    const size_t count = 40;
    auto store = std::make_unique<SolverStore>();
    std::vector<int32_t> handovers;
    auto check = [&](const Values& values, const char* what) {
        *store = {};
        store->valueCount = static_cast<int32_t>(values.size());
        std::copy(values.begin(), values.end(), store->slots + 1);
        int32_t handedOver = -1;
        ASSERT_TRUE(MergeBySortedQueues(*store, sortScratch, handedOver)) << what;
        ASSERT_EQ(store->totalCost, model::ModelTotal(values)) << what;
        handovers.push_back(handedOver);
    };
    // Negative values alone never get there: they are taken first, and the
    // sums they form are taken at once. Wrapping sums do: here 2X - 2 is
    // queued, and Y + Y wraps below it.
    const int64_t x = (int64_t{1} << 62) - 1;
    const int64_t y = (int64_t{1} << 62) + 5;
    Values early(count, y);
    early[0] = early[1] = x;
    check(early, "at the second combination");
    // 19 zeros combine to 0, then 0 + Y is queued, and Y + Y wraps below it.
    Values middle(count / 2, 0);
    middle.insert(middle.end(), count / 2, y);
    check(middle, "in the middle");
    // 37 zeros combine to 0, then 0 + X is queued, and X + X wraps below it.
    Values late(count - 3, 0);
    late.insert(late.end(), 3, (int64_t{1} << 62) + 1);
    check(late, "at the last combination before the final one");
    check(Values(count, 3), "never");
    std::mt19937_64 random(99);
    for (int round = 0; round < 300; ++round) {
        check(RandomValues(random, count, -100, 100), "mixed signs");
        check(RandomValues(random, count, int64_t{1} << 58, int64_t{1} << 60), "wrapping sums");
    }
    EXPECT_EQ(handovers[0], 2);
    EXPECT_GT(handovers[1], 2);
    EXPECT_LT(handovers[1], static_cast<int32_t>(count) - 2);
    EXPECT_EQ(handovers[2], static_cast<int32_t>(count) - 2);
    EXPECT_EQ(handovers[3], 0);
    EXPECT_TRUE(std::any_of(handovers.begin() + 4, handovers.end(), [&](int32_t handover) {
        return handover > 2 && handover < static_cast<int32_t>(count) - 2;
    }));
}

// Runs of negative values stay on the sorted merge: each sum below the one
// before finds the queue empty, having just taken its only sum, and goes in
// as it is. None of these hands anything over to the heap loop.
TEST(SortedQueues, NegativeValuesStayOnThePath) {
    const Values cases[] = {
        {-5, -4, -3, -2},
        {-2, -3, -4, -5},
        {-1, -1, -1, -1, -1, -1},
        {INT64_MIN / 4, -7, -6, -5, -4, -3, -2, -1},
        {-9, -8, -7, 0, 0, 1, 2, 3},
        {-100, -50, -25, 10, 20, 40, 80, 160},
    };
    auto store = std::make_unique<SolverStore>();
    for (const Values& values : cases) {
        SCOPED_TRACE(::testing::PrintToString(values));
        *store = {};
        store->valueCount = static_cast<int32_t>(values.size());
        std::copy(values.begin(), values.end(), store->slots + 1);
        int32_t handedOver = -1;
        ASSERT_TRUE(MergeBySortedQueues(*store, sortScratch, handedOver));
        EXPECT_EQ(store->totalCost, model::ModelTotal(values));
        EXPECT_EQ(handedOver, 0);
    }
}

}  // namespace
}  // namespace korvane
