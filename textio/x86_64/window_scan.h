// A window of 64 bytes classified with SSE2, sixteen bytes a step, and the
// digits of a long token converted sixteen at a time. Included by
// token_run.cpp alone.
#pragma once

#include <emmintrin.h>

#include "long_decimal.h"
#include "textio/window_classes.h"

namespace korvane {

// Sixteen bytes' classes, as bits from shift on. Minus signs and bytes 26
// are found by one compare each and one mask: a byte 26 is a blank, a
// minus sign is not.
[[gnu::always_inline]] inline void ClassifySixteen(const uint8_t* text, int shift, WindowClasses& classes,
                                                   uint64_t& special) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    // Unsigned compares: a byte is at most 32 when the larger of it and 32 is 32.
    const __m128i blankTop = _mm_set1_epi8(' ');
    const __m128i blank = _mm_cmpeq_epi8(_mm_max_epu8(bytes, blankTop), blankTop);
    const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
    const __m128i minus = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'));
    const __m128i rare = _mm_or_si128(minus, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(26)));
    classes.blank |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(blank))) << shift;
    classes.digit |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(digit))) << shift;
    special |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(rare))) << shift;
}

[[gnu::always_inline]] inline WindowClasses ClassifyWindow(const uint8_t* text) {
    WindowClasses classes = {0, 0, 0, 0};
    uint64_t special = 0;
    ClassifySixteen(text, 0, classes, special);
    ClassifySixteen(text + 16, 16, classes, special);
    ClassifySixteen(text + 32, 32, classes, special);
    ClassifySixteen(text + 48, 48, classes, special);
    classes.minus = special & ~classes.blank;
    classes.ctrlZ = special & classes.blank;
    return classes;
}

// The number that the count (9 to 16) digits ending at end spell; the
// sixteen bytes before end lie in the buffer.
inline uint64_t DigitsValueBefore(const uint8_t* end, int32_t count) { return DigitsValue16(end - 16, count); }

}  // namespace korvane
