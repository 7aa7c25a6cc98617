// The ways of reading a 64-bit token that token_read.cpp shares with the
// long-token header the build picks for the processor (x86_64/ or portable/).
// A way that takes a token gives where its digits end and their magnitude;
// one that does not gives null, with nothing done.
#pragma once

#include <cstdint>

#include "textio/channel_internal.h"
#include "textio/decimal_lanes.h"

namespace korvane {

inline constexpr uint64_t INT64_LIMIT = uint64_t{1} << 63;  // the magnitude of the most negative value

// How many digits lead the eight bytes at word (8: all of them), values
// their lanes; -1, with nothing loaded, when the fill ends before them.
[[gnu::always_inline]] inline int32_t DigitsInWord(const uint8_t* word, const uint8_t* fillEnd, uint64_t& values) {
    if (fillEnd - word < 8) return -1;
    values = DigitValues(LoadLanes(word));
    const uint64_t marks = NonDigitLanes(values);
    return marks == 0 ? 8 : LeadingDigits(marks);
}

// The first eight bytes at digits are digits, firstValues their lanes:
// 8 to 15 digits from a second eight-byte word, 16 or more on to
// TakeThirdWord. Each takes the digits only when a blank lies behind them
// within the fill.
const uint8_t* TakeSecondWord(const uint8_t* digits, const uint8_t* fillEnd, uint64_t firstValues,
                              uint64_t& magnitude);

// The first sixteen digits spell leading; up to three more from a third
// word. The magnitude is below 10^19 but may exceed the range of a value.
const uint8_t* TakeThirdWord(const uint8_t* digits, const uint8_t* fillEnd, uint64_t leading, uint64_t& magnitude);

// The general rules, from wherever the token lies: every token the ways
// above do not take ends here.
void ReadToken(TextChannel& channel, int bitWidth, int64_t& value);

// A magnitude in range as a value, negated as unsigned: -2^63 is the one
// magnitude a signed negation cannot take.
inline int64_t SignedValue(bool negative, uint64_t magnitude) {
    return static_cast<int64_t>(negative ? uint64_t{0} - magnitude : magnitude);
}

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
    value = SignedValue(negative, magnitude);
}

}  // namespace korvane
