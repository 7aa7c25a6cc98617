// Tokens of eight digits or more on x86-64: sixteen bytes at a time, one
// per lane of an SSE2 vector, which every x86-64 processor has. Included by
// token_read.cpp alone, and inlined there into ReadInt64Token.
#pragma once

#include <emmintrin.h>

#include <bit>

#include "textio/token_read.h"

namespace korvane {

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

// The token's digits start at digits, the first eight of them firstValues.
// 8 to 15 digits with a blank behind are converted by one vector over the
// sixteen bytes that end at the last digit, when those lie within the
// buffer; sixteen digits or more have their first sixteen converted here.
[[gnu::always_inline]] inline const uint8_t* TakeLongDecimal(const uint8_t* digits, const uint8_t* bufferStart,
                                                             const uint8_t* fillEnd, uint64_t firstValues,
                                                             uint64_t& magnitude) {
    if (fillEnd - digits < 16) return nullptr;
    const uint32_t marks = NonDigitBytes16(digits);
    if (marks == 0) return TakeThirdWord(digits, fillEnd, DigitsValue16(digits, 16), magnitude);
    const int32_t count = std::countr_zero(marks);  // 8 to 15: the first eight are digits
    if (digits[count] > ' ') return nullptr;
    // Compared as addresses: the window's start may lie before the buffer.
    if (reinterpret_cast<uintptr_t>(digits) + count < reinterpret_cast<uintptr_t>(bufferStart) + 16) {
        return TakeSecondWord(digits, fillEnd, firstValues, magnitude);
    }
    magnitude = DigitsValue16(digits + count - 16, count);
    return digits + count;
}

}  // namespace korvane
