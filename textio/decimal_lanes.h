// Decimal digits eight at a time: eight text bytes loaded as one 64-bit
// word, one byte per lane, the first byte in the lowest lane.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#define KORVANE_DECIMAL_VECTORS 1
#endif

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

// The number that the first count (1..8) digit values spell, the first
// lane most significant: the lanes are moved to the top, so the empty low
// lanes read as leading zeros, then combined in pairs, fours and eights.
inline uint64_t LanesValue(uint64_t values, int32_t count) {
    values <<= 8 * (8 - count);
    values = values * 10 + (values >> 8);
    constexpr uint64_t PAIR_MASK = 0x000000FF000000FF;
    return ((values & PAIR_MASK) * (100 + (uint64_t{1000000} << 32)) +
            ((values >> 16) & PAIR_MASK) * (1 + (uint64_t{10000} << 32))) >>
           32;
}

#ifdef KORVANE_DECIMAL_VECTORS
// Sixteen bytes at a time, one per lane of a vector.

inline __m128i LoadDigitValues16(const uint8_t* text) {
    return _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)), _mm_set1_epi8('0'));
}

// Bit i is set where text[i] (i below 16) is not a decimal digit.
inline uint32_t NonDigitBytes16(const uint8_t* text) {
    const __m128i values = LoadDigitValues16(text);
    const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
    return ~static_cast<uint32_t>(_mm_movemask_epi8(digits)) & 0xFFFF;
}

// The number that the count (1..16) digits ending at text + 16 spell; the
// bytes before them are read and left out. Digits are combined in pairs,
// fours and eights by multiply-adds on 16-bit lanes.
inline uint64_t DigitsValue16(const uint8_t* text, int32_t count) {
    alignas(16) static constexpr uint8_t KEEP_LAST[32] = {
        0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const __m128i values = _mm_and_si128(LoadDigitValues16(text),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(KEEP_LAST + count)));
    const __m128i zero = _mm_setzero_si128();
    const __m128i tenAndOne = _mm_set1_epi32(0x0001000A);
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(values, zero), tenAndOne),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(values, zero), tenAndOne));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));
    const uint64_t both = static_cast<uint64_t>(_mm_cvtsi128_si64(eights));
    return (both & 0xFFFFFFFF) * 100000000 + (both >> 32);
}
#endif

}  // namespace korvane
