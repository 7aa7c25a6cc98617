#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

// Which way the sort took shows in where it left the values: the bucket
// pass fills the room from its second element on, the radix sort from its
// first or in place.
enum class Way { BUCKETS, RADIX };

const char* WayName(Way way) { return way == Way::BUCKETS ? "the bucket pass" : "the radix sort"; }

Way WayTaken(const int64_t* sorted) { return sorted == sortScratch.values + 1 ? Way::BUCKETS : Way::RADIX; }

// Random values in [low, high] followed by the given ones, then shuffled.
std::vector<int64_t> Spread(std::mt19937_64& random, size_t count, int64_t low, int64_t high,
                            std::vector<int64_t> extra = {}) {
    std::vector<int64_t> values = RandomValues(random, count, low, high);
    values.insert(values.end(), extra.begin(), extra.end());
    std::shuffle(values.begin(), values.end(), random);
    return values;
}

// count values around a few centres spread far apart, each cluster far
// narrower than a bucket.
std::vector<int64_t> Clusters(std::mt19937_64& random, size_t count, int clusters, int64_t width) {
    const std::vector<int64_t> centres = RandomValues(random, static_cast<size_t>(clusters), -(int64_t{1} << 50),
                                                      int64_t{1} << 50);
    std::uniform_int_distribution<size_t> pickCentre(0, centres.size() - 1);
    std::uniform_int_distribution<int64_t> pickOffset(0, width);
    std::vector<int64_t> values(count);
    for (auto& value : values) value = centres[pickCentre(random)] + pickOffset(random);
    return values;
}

// The values on both sides of every boundary between buckets 2^28 wide
// (and all narrower ones): each multiple of 2^28 above the smallest and the
// distance just below it, up to a spread of exactly 2^bits - 1 or, with
// one value more, 2^bits, where the top bucket holds that value alone.
std::vector<int64_t> BucketEdges(std::mt19937_64& random, int bits, bool oneMore) {
    constexpr int64_t SMALLEST = -123456789;
    std::vector<int64_t> values;
    for (int64_t edge = int64_t{1} << 28; edge < int64_t{1} << bits; edge += int64_t{1} << 28) {
        values.push_back(SMALLEST + edge - 1);
        values.push_back(SMALLEST + edge);
    }
    values.push_back(SMALLEST);
    values.push_back(SMALLEST + (int64_t{1} << bits) - 1);
    if (oneMore) values.push_back(SMALLEST + (int64_t{1} << bits));
    std::shuffle(values.begin(), values.end(), random);
    return values;
}

// The bucket pass against the library's sort, and whether it keeps its
// buckets or gives the values to the radix sort: too many values sharing a
// bucket must go to the radix sort (the bucket pass would cost quadratic
// time there), evenly spread ones must not.
TEST(SortValues, BucketPassOrdersOrGivesWay) {
    using Make = std::function<std::vector<int64_t>(std::mt19937_64&)>;
    struct Case {
        const char* name;
        Make make;
        Way way;
    };
    const int64_t TERA = 1000000000000;
    const Case cases[] = {
        {"wide random values", [&](auto& r) { return Spread(r, 100000, 0, TERA); }, Way::BUCKETS},
        {"signed random values", [](auto& r) { return Spread(r, 10000, -1000000000, 1000000000); }, Way::BUCKETS},
        {"the whole range", [](auto& r) { return Spread(r, 5000, INT64_MIN, INT64_MAX); }, Way::BUCKETS},
        {"a full store", [](auto& r) { return Spread(r, HEAP_CAPACITY, INT64_MIN, INT64_MAX); }, Way::BUCKETS},
        {"a few values far below", [&](auto& r) { return Spread(r, 5000, 0, TERA, {-2 * TERA, -2 * TERA + 5}); },
         Way::BUCKETS},
        {"both ends of the range among few values",
         [](auto& r) { return Spread(r, 6, -3, 3, {INT64_MIN, INT64_MAX, INT64_MIN, INT64_MAX}); }, Way::BUCKETS},
        {"bucket edges, spread 2^40 - 1", [](auto& r) { return BucketEdges(r, 40, false); }, Way::BUCKETS},
        {"bucket edges, spread 2^40", [](auto& r) { return BucketEdges(r, 40, true); }, Way::BUCKETS},
        {"just over one counted digit", [](auto& r) { return Spread(r, 70000, 0, 1 << 15); }, Way::BUCKETS},
        // More buckets than the spread has distances: one bucket a distance.
        {"65,536 values over 15 bits",
         [](auto& r) { return Spread(r, 65534, -5, (1 << 15) - 6, {-5, (1 << 15) - 6}); }, Way::BUCKETS},
        {"a full store over 15 bits",
         [](auto& r) { return Spread(r, HEAP_CAPACITY - 2, 0, (1 << 15) - 1, {0, (1 << 15) - 1}); }, Way::BUCKETS},
        // The first bucket's values in falling order, the smallest twice:
        // each one moves to the front of the room, where the floor stops it.
        {"the first bucket falling",
         [&](auto& r) {
             std::vector<int64_t> values = Spread(r, 2000, 0, TERA);
             values.insert(values.begin(), {-50, -53, -52, -51, -53, -53});
             return values;
         },
         Way::BUCKETS},
        {"one outlier far below", [&](auto& r) { return Spread(r, 5000, 0, TERA, {INT64_MIN}); }, Way::RADIX},
        {"one outlier far above", [&](auto& r) { return Spread(r, 5000, -TERA, 0, {INT64_MAX}); }, Way::RADIX},
        {"a full store and an outlier",
         [&](auto& r) { return Spread(r, HEAP_CAPACITY - 1, 0, TERA, {INT64_MAX}); }, Way::RADIX},
        {"clustered values", [](auto& r) { return Clusters(r, 20000, 8, 1000); }, Way::RADIX},
        {"many duplicates", [](auto& r) { return Clusters(r, 20000, 50, 0); }, Way::RADIX},
        // Every 64th value spread out, so that a strided look sees even
        // buckets; all the others in one narrow cluster among them.
        {"uneven between the sampled values",
         [](auto& r) {
             std::vector<int64_t> values = RandomValues(r, 30000, 0, 5000);
             for (size_t i = 0; i < values.size(); i += 64) {
                 values[i] = RandomValues(r, 1, -(int64_t{1} << 50), int64_t{1} << 50)[0];
             }
             return values;
         },
         Way::RADIX},
    };
    std::mt19937_64 random(31);
    for (const Case& sortCase : cases) {
        std::vector<int64_t> values = sortCase.make(random);
        std::vector<int64_t> expected = values;
        std::sort(expected.begin(), expected.end());
        const int64_t* sorted = SortValues(values.data(), static_cast<int32_t>(values.size()), sortScratch);
        ASSERT_EQ(std::vector<int64_t>(sorted, sorted + values.size()), expected) << sortCase.name;
        EXPECT_STREQ(WayName(WayTaken(sorted)), WayName(sortCase.way)) << sortCase.name;
    }
}

// Few values: at least two buckets however few, and never too uneven for
// the bucket pass whatever they are, up to 17 values (all 17 in one bucket
// make 136 pairs, 8 a value). Values from a small set, so that buckets hold
// equal ones too.
TEST(SortValues, FewValuesTakeTheBucketPass) {
    const int64_t choices[] = {INT64_MIN, INT64_MIN + 1, -(int64_t{1} << 40), -1, 0, 1, int64_t{1} << 40,
                               INT64_MAX - 1, INT64_MAX};
    std::mt19937_64 random(47);
    std::uniform_int_distribution<size_t> pick(0, std::size(choices) - 1);
    for (int32_t count = 3; count <= 17; ++count) {
        for (int round = 0; round < 50; ++round) {
            std::vector<int64_t> values(static_cast<size_t>(count));
            for (auto& value : values) value = choices[pick(random)];
            values[0] = 1 << 20;  // a spread over one counted digit,
            values[1] = 0;        // and in order neither way
            values[2] = 1;
            std::vector<int64_t> expected = values;
            std::sort(expected.begin(), expected.end());
            const int64_t* sorted = SortValues(values.data(), count, sortScratch);
            ASSERT_EQ(std::vector<int64_t>(sorted, sorted + count), expected) << count << " values";
            EXPECT_EQ(WayTaken(sorted), Way::BUCKETS) << count << " values";
        }
    }
}

}  // namespace
}  // namespace korvane
