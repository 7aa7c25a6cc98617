// Decimal digits eight at a time: eight text bytes loaded as one 64-bit
// word, one byte per lane, the first byte in the lowest lane.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace korvane {

static_assert(std::endian::native == std::endian::little, "lanes are laid out for a little-endian load");

inline constexpr uint64_t EVERY_LANE = 0x0101010101010101;

inline uint64_t LoadLanes(const uint8_t* text) {
    uint64_t lanes;
    std::memcpy(&lanes, text, sizeof lanes);
    return lanes;
}

// A digit's lane becomes its value 0..9; any other byte something else.
inline uint64_t DigitValues(uint64_t lanes) { return lanes ^ (EVERY_LANE * '0'); }

// The high bit of each lane that does not hold a digit value. Exact up to
// the first such lane; a carry out of it may mark lanes after it too, which
// is why only the first marked lane counts.
inline uint64_t NonDigitLanes(uint64_t values) { return ((values + EVERY_LANE * 0x76) | values) & (EVERY_LANE * 0x80); }

// How many digit lanes come before the first marked one (marks != 0).
inline int32_t LeadingDigits(uint64_t marks) { return std::countr_zero(marks) >> 3; }

// The number that eight digit values spell, the first lane most
// significant, combined in pairs, fours and eights; cleared lanes read as
// leading zeros.
inline uint64_t CombineLanes(uint64_t values) {
    values = values * 10 + (values >> 8);
    constexpr uint64_t PAIR_MASK = 0x000000FF000000FF;
    return ((values & PAIR_MASK) * (100 + (uint64_t{1000000} << 32)) +
            ((values >> 16) & PAIR_MASK) * (1 + (uint64_t{10000} << 32))) >>
           32;
}

// The number that the first count (1..8) digit values spell: the lanes are
// moved to the top, so the empty low lanes read as leading zeros.
inline uint64_t LanesValue(uint64_t values, int32_t count) { return CombineLanes(values << (8 * (8 - count))); }

// The number that the last count (1..8) digit values spell: the lanes
// before them are cleared.
inline uint64_t LastLanesValue(uint64_t values, int32_t count) {
    return CombineLanes(values & (~uint64_t{0} << (8 * (8 - count))));
}

// Four lanes in a 32-bit word, for tokens of at most four digits: the last
// count (1..4) digit values, the lanes before them cleared, combined in
// pairs (10 * d0 + d1 in lane 0, 10 * d2 + d3 in lane 2), and the pairs by
// one multiply that leaves 100 * lane 0 + lane 2 in the top half.
inline uint32_t LastLanesValue4(uint32_t values, int32_t count) {
    values &= ~uint32_t{0} << (8 * (4 - count));
    values = values * 10 + (values >> 8);
    return ((values & 0x00FF00FF) * (1 + (uint32_t{100} << 16))) >> 16;
}

}  // namespace korvane
