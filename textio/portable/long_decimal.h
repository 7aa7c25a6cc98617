// Tokens of eight digits or more where the build has no sixteen-byte way
// for the processor: the second and third eight-byte words. Included by
// token_read.cpp alone.
#pragma once

#include "textio/token_read.h"

namespace korvane {

// The token's digits start at digits, the first eight of them firstValues.
[[gnu::always_inline]] inline const uint8_t* TakeLongDecimal(const uint8_t* digits, const uint8_t* /*bufferStart*/,
                                                             const uint8_t* fillEnd, uint64_t firstValues,
                                                             uint64_t& magnitude) {
    return TakeSecondWord(digits, fillEnd, firstValues, magnitude);
}

}  // namespace korvane
