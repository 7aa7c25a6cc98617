// The ways of reading a 64-bit token that token_read.cpp shares with the
// long-token header the build picks for the processor (x86_64/ or portable/).
// Each way either reads the token in place or hands it on with nothing done.
#pragma once

#include <cstdint>

#include "textio/channel_internal.h"

namespace korvane {

inline constexpr uint64_t INT64_LIMIT = uint64_t{1} << 63;  // the magnitude of the most negative value

// 8 to 15 digits from a second eight-byte word; 16 or more go on to ReadThirdWord.
void ReadSecondWord(TextChannel& channel, int32_t at, uint64_t firstValues, int64_t& value);

// The first sixteen digits spell leading; up to three more from a third word.
void ReadThirdWord(TextChannel& channel, int32_t at, uint64_t leading, int64_t& value);

// The general rules, from wherever the token lies: every token the ways
// above hand on ends here.
void ReadToken(TextChannel& channel, int bitWidth, int64_t& value);

// The end of an in-place decimal read: the position moved onto the blank
// behind the digits, and the value or the failure stored as the general
// rules would.
[[gnu::always_inline]] inline void StoreDecimal(TextChannel& channel, const uint8_t* after, bool negative,
                                                uint64_t magnitude, int64_t& value) {
    channel.position = static_cast<int32_t>(after - channel.bufferAddress);
    if (magnitude > INT64_LIMIT - !negative) {
        value = 0;
        PendingIoCode = IO_INVALID_NUMBER;
        return;
    }
    // Negated as unsigned: -2^63 is the one magnitude a signed negation cannot take.
    value = static_cast<int64_t>(negative ? uint64_t{0} - magnitude : magnitude);
}

}  // namespace korvane
