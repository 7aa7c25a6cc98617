#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "solver/solver.h"

namespace korvane {
namespace {

std::vector<int64_t> RandomValues(std::mt19937_64& random, size_t count, int64_t low, int64_t high) {
    std::uniform_int_distribution<int64_t> pick(low, high);
    std::vector<int64_t> values(count);
    for (auto& value : values) value = pick(random);
    return values;
}

// The sort alone, against the library's, where its ways part: one digit or
// several of each width, digits the same in every value, input in order
// either way.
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
        // The digits are 8, 11 or 14 bits wide by the count: 40000 values take the widest.
        for (const size_t count : {2u, 3u, 100u, 5000u, 40000u}) {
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

// The counting sort writes its values back in place, one bucket after the
// other, from counters it clears first; after an earlier, wider sort the
// room's counters hold that sort's places. A counter left uncleared writes
// more values than there are, behind the last one: here into guards that
// sit right behind a room sized exactly for the values.
TEST(SortValues, CountingSortAfterAWiderSortWritesNothingBehindTheValues) {
    constexpr int64_t GUARD = 0x5A5A5A5A5A5A5A5A;
    constexpr size_t GUARDS = 4096;
    std::mt19937_64 random(20);
    for (const int64_t spread : {int64_t{1}, int64_t{2}, int64_t{1000}, (int64_t{1} << SORT_RADIX_BITS) - 1}) {
        // Two digits and more: every count row holds places afterwards.
        std::vector<int64_t> wider = RandomValues(random, 5000, 0, int64_t{1} << 40);
        SortValues(wider.data(), static_cast<int32_t>(wider.size()), sortScratch);

        for (const size_t count : {size_t{3}, size_t{100}, size_t{5000}}) {
            std::vector<int64_t> values = RandomValues(random, count, -7, -7 + spread);
            values[0] = -7 + spread;  // the largest value, and not in order
            values[1] = -7;
            std::vector<int64_t> room(values);
            room.insert(room.end(), GUARDS, GUARD);
            const int64_t* sorted = SortValues(room.data(), static_cast<int32_t>(count), sortScratch);
            std::sort(values.begin(), values.end());
            ASSERT_EQ(sorted, room.data()) << "one digit sorts in place";
            ASSERT_EQ(std::vector<int64_t>(room.begin(), room.begin() + static_cast<ptrdiff_t>(count)), values)
                << "spread " << spread << ", " << count << " values";
            ASSERT_EQ(std::count(room.begin() + static_cast<ptrdiff_t>(count), room.end(), GUARD),
                      static_cast<ptrdiff_t>(GUARDS))
                << "spread " << spread << ", " << count << " values: written behind the values";
        }
    }
}

}  // namespace
}  // namespace korvane
