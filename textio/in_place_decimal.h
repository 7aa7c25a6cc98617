// A plain decimal token read where it lies in the fill, by the ways that
// token_read.cpp's table describes; shared by the single read and the run.
#pragma once

#include "long_decimal.h"  // x86_64/ or portable/, as the build picks for the processor
#include "textio/token_read.h"

namespace korvane {

// Where a token's digits end (null: not taken) and their magnitude.
struct Taken {
    const uint8_t* after;
    uint64_t magnitude;
};

// The usual 64-bit token's digits start at digits (after at most a minus
// sign). Takes them when they lie in place with a blank behind.
[[gnu::always_inline]] inline Taken TakeDecimal(const uint8_t* digits, const uint8_t* bufferStart,
                                                const uint8_t* fillEnd) {
    uint64_t values;
    const int32_t count = DigitsInWord(digits, fillEnd, values);
    Taken taken = {nullptr, 0};
    if (count == 8) {
        taken.after = TakeLongDecimal(digits, bufferStart, fillEnd, values, taken.magnitude);
    } else if (count > 0 && digits[count] <= ' ') {  // a word, a digit, and a blank behind them
        taken = {digits + count, LanesValue(values, count)};
    }
    return taken;
}

}  // namespace korvane
