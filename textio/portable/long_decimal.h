// Tokens of eight digits or more where the build has no sixteen-byte way
// for the processor: the second and third eight-byte words. Included by
// token_read.cpp alone.
#pragma once

#include "textio/token_read.h"

namespace korvane {

// The token at at starts with eight digits, firstValues their lanes.
[[gnu::always_inline]] inline void ReadLongDecimal(TextChannel& channel, int32_t at, uint64_t firstValues,
                                                  int64_t& value) {
    ReadSecondWord(channel, at, firstValues, value);
}

}  // namespace korvane
