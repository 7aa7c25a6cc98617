// Reading integer tokens: blanks (bytes 0 to 32) separate tokens, a token
// holds at most 255 bytes, and a byte 26 ends the input without being taken.
#include <bit>

#include "textio/decimal_lanes.h"
#include "textio/textio.h"

namespace korvane {
namespace {

constexpr uint64_t POWERS_OF_TEN[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
constexpr uint64_t INT64_LIMIT = uint64_t{1} << 63;  // the magnitude of the most negative value

inline bool IsBlank(uint8_t byte) { return byte <= ' '; }

// Passes the byte at the read position and refills at once when the buffer
// is used up, so that a position at the end always means the last fill
// delivered nothing. Token bytes are taken the same way, in runs.
bool TakeByte(TextChannel& channel) {
    if (AtInputEnd(channel)) return false;
    if (++channel.position >= channel.end) FillBuffer(channel);
    return true;
}

// False when nothing at all was left; true when the position rests on a
// token byte, or the input ended after at least one blank.
bool SkipBlanks(TextChannel& channel) {
    if (AtInputEnd(channel)) return false;
    while (IsBlank(channel.bufferAddress[channel.position])) {
        TakeByte(channel);
        if (AtInputEnd(channel)) return true;
    }
    return true;
}

// The byte that ends a token stays: a blank, a byte 26, or the 256th byte
// of an over-long run, which the next read takes as a token of its own.
// The run is taken a fill at a time: the byte at the position and the
// token bytes behind it, up to the fill's end or the token's capacity.
void GatherToken(TextChannel& channel, ShortText& token) {
    if (AtInputEnd(channel)) return;
    for (;;) {
        const uint8_t* buffer = channel.bufferAddress;
        const int32_t end = channel.end;
        int32_t at = channel.position;
        int32_t length = token.length;
        const int32_t stop = end - at < TOKEN_CAPACITY - length ? end : at + TOKEN_CAPACITY - length;
        do token.bytes[length++] = buffer[at++];
        while (at < stop && !IsBlank(buffer[at]));
        token.length = static_cast<uint8_t>(length);
        channel.position = at;
        if (at >= end) FillBuffer(channel);
        if (token.length >= TOKEN_CAPACITY) return;
        if (AtInputEnd(channel) || IsBlank(channel.bufferAddress[channel.position])) return;
    }
}

void StoreParsed(const uint8_t* text, int32_t length, int bitWidth, int64_t& value) {
    if (!ParseIntegerBytes(text, length, bitWidth, value)) {
        value = 0;
        PendingIoCode = IO_INVALID_NUMBER;
    }
}

// Where the next token starts in the buffer, past its blanks, when nothing
// is pending, the channel is reading, and the token starts within what the
// buffer holds; else -1. Nothing is changed.
[[gnu::always_inline]] inline int32_t TokenStartInPlace(const TextChannel& channel) {
    if (PendingIoCode != 0 || channel.mode != ChannelMode::Reading) return -1;
    const uint8_t* buffer = channel.bufferAddress;
    int32_t at = channel.position;
    const int32_t end = channel.end;
    if (at >= end) return -1;
    for (uint32_t byte = buffer[at]; IsBlank(byte); byte = buffer[at]) {
        if (byte == CTRL_Z || ++at >= end) return -1;
    }
    return at;
}

// The end of an in-place decimal read: the position moved onto the blank
// behind the digits, and the value or the failure stored as the full rules
// would.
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

// The usual 64-bit token starts at at: up to 19 decimal digits after at
// most a minus sign, with a blank behind them, all within the buffer. The
// digits are read eight bytes at a time.
enum class Lanes { Read, LongRun, Other };

// Reads the token when it has fewer than eight digits (Read). LongRun: the
// first eight bytes are digits, digitValues their lanes. Other: something
// else. Nothing is done unless the token is read.
[[gnu::always_inline]] inline Lanes ReadShortDecimal(TextChannel& channel, int32_t at, uint64_t& digitValues,
                                                     int64_t& value) {
    const uint8_t* buffer = channel.bufferAddress;
    const bool negative = buffer[at] == '-';
    const uint8_t* digits = buffer + at + negative;
    if (buffer + channel.end - digits < 8) return Lanes::Other;
    digitValues = DigitValues(LoadLanes(digits));
    const uint64_t marks = NonDigitLanes(digitValues);
    if (marks == 0) return Lanes::LongRun;
    const int32_t count = LeadingDigits(marks);
    if (count == 0 || digits[count] > ' ') return Lanes::Other;  // no digit, or not a blank behind them
    StoreDecimal(channel, digits + count, negative, LanesValue(digitValues, count), value);
    return Lanes::Read;
}

// Leaves 0 in value and no code when no token is left.
void ReadToken(TextChannel& channel, int bitWidth, int64_t& value) {
    value = 0;
    if (!PrepareRead(channel)) return;

    // Most tokens lie whole in the buffer with a blank behind them: take
    // them in place. Anything that reaches the buffer's end, or a byte 26,
    // goes the byte-by-byte way below, from where this left off.
    const uint8_t* buffer = channel.bufferAddress;
    int32_t at = channel.position;
    const int32_t end = channel.end;
    while (at < end && IsBlank(buffer[at]) && buffer[at] != CTRL_Z) ++at;
    if (at < end && buffer[at] != CTRL_Z) {
        const int32_t start = at;
        // The usual token, decimal digits with at most a minus sign, and a
        // blank behind, is read as it is scanned. Up to 18 digits (9 at 32
        // bits) lie below every limit; longer runs and anything else take
        // the full rules.
        const bool negative = buffer[at] == '-';
        const int32_t digitsStart = at + negative;
        const int32_t quickDigits = bitWidth == 64 ? 18 : 9;
        const int32_t quickEnd = end - digitsStart < quickDigits ? end : digitsStart + quickDigits;
        uint64_t magnitude = 0;
        at = digitsStart;
        for (uint32_t digit; at < quickEnd && (digit = buffer[at] - uint32_t{'0'}) <= 9; ++at) {
            magnitude = magnitude * 10 + digit;
        }
        if (at > digitsStart && at < end && IsBlank(buffer[at])) {
            channel.position = at;
            // Negated as unsigned: the magnitude lies far below the limit.
            value = static_cast<int64_t>(negative ? uint64_t{0} - magnitude : magnitude);
            return;
        }
        while (at < end && !IsBlank(buffer[at])) ++at;
        if (at < end && at - start <= TOKEN_CAPACITY) {
            channel.position = at;
            StoreParsed(buffer + start, at - start, bitWidth, value);
            return;
        }
        at = start;
    }
    if (at > channel.position) {
        channel.position = at;
        if (at >= end) FillBuffer(channel);  // the blank just taken was the buffer's last byte
    }

    ShortText token;
    token.length = 0;
    if (SkipBlanks(channel)) {
        if (AtInputEnd(channel)) return;
        GatherToken(channel, token);
    }
    if (token.length == 0) return;
    StoreParsed(token.bytes, token.length, bitWidth, value);
}

// The token at at starts with sixteen digits that spell leading, and the
// buffer holds sixteen bytes from its first digit on: up to three more
// digits, with a blank behind, are read from a third word; anything longer
// takes the full rules.
[[gnu::noinline]] void ReadThirdWord(TextChannel& channel, int32_t at, uint64_t leading, int64_t& value) {
    const uint8_t* buffer = channel.bufferAddress;
    const bool negative = buffer[at] == '-';
    const uint8_t* digits = buffer + at + negative;
    if (buffer + channel.end - digits < 24) return ReadToken(channel, 64, value);
    const uint64_t values = DigitValues(LoadLanes(digits + 16));
    const uint64_t marks = NonDigitLanes(values);
    if (marks == 0) return ReadToken(channel, 64, value);
    const int32_t last = LeadingDigits(marks);
    if (last > 3 || digits[16 + last] > ' ') return ReadToken(channel, 64, value);
    // Below 10^19 and so below 2^64: no wrap before the range check.
    const uint64_t magnitude = last > 0 ? leading * POWERS_OF_TEN[last] + LanesValue(values, last) : leading;
    StoreDecimal(channel, digits + 16 + last, negative, magnitude, value);
}

// The usual 64-bit token starts at at, its first eight bytes digits with
// lanes firstValues, and the buffer holds sixteen bytes from its first
// digit on: up to 16 digits, with a blank behind, are read from the second
// word. Kept apart from the short tokens' way, so that theirs needs no
// saved registers.
[[gnu::noinline]] void ReadSecondWord(TextChannel& channel, int32_t at, uint64_t firstValues, int64_t& value) {
    const uint8_t* buffer = channel.bufferAddress;
    const bool negative = buffer[at] == '-';
    const uint8_t* digits = buffer + at + negative;
    if (buffer + channel.end - digits < 16) return ReadToken(channel, 64, value);
#ifdef KORVANE_DECIMAL_VECTORS
    // Sixteen digits or more: the first sixteen converted at once.
    if (NonDigitBytes16(digits) == 0) return ReadThirdWord(channel, at, DigitsValue16(digits, 16), value);
#endif
    const uint64_t values = DigitValues(LoadLanes(digits + 8));
    const uint64_t marks = NonDigitLanes(values);
    if (marks == 0) {  // sixteen digits or more
        return ReadThirdWord(channel, at, LanesValue(firstValues, 8) * POWERS_OF_TEN[8] + LanesValue(values, 8),
                             value);
    }
    const int32_t last = LeadingDigits(marks);
    if (digits[8 + last] > ' ') return ReadToken(channel, 64, value);
    // Read: nothing falls back to the general way from here on.
    channel.position = static_cast<int32_t>(digits + 8 + last - buffer);
    uint64_t magnitude = LanesValue(firstValues, 8);
    if (last > 0) magnitude = magnitude * POWERS_OF_TEN[last] + LanesValue(values, last);
    // Below 10^16: within range either way. Negated as unsigned, as everywhere.
    value = static_cast<int64_t>(negative ? uint64_t{0} - magnitude : magnitude);
}

#ifdef KORVANE_DECIMAL_VECTORS
// The usual long token, 9 to 15 digits with a blank behind, when the
// sixteen bytes from its first digit lie within the fill and the sixteen
// up to its last digit within the buffer; false, with nothing done, else.
[[gnu::always_inline]] inline bool ReadVectorInPlace(TextChannel& channel, int32_t at, int64_t& value) {
    const uint8_t* buffer = channel.bufferAddress;
    const bool negative = buffer[at] == '-';
    const uint8_t* digits = buffer + at + negative;
    if (buffer + channel.end - digits < 16) return false;
    const int32_t count = std::countr_zero(NonDigitBytes16(digits));  // 32 when all sixteen are digits
    // Compared as addresses: the window's start may lie before the buffer.
    const bool windowInBuffer = reinterpret_cast<uintptr_t>(digits) + count >= reinterpret_cast<uintptr_t>(buffer) + 16;
    if (count > 16 || digits[count] > ' ' || !windowInBuffer) return false;
    StoreDecimal(channel, digits + count, negative, DigitsValue16(digits + count - 16, count), value);
    return true;
}
#endif

}  // namespace

void ReadInt32Token(TextChannel& channel, int32_t& destination) {
    destination = 0;
    int64_t value;
    ReadToken(channel, 32, value);
    destination = static_cast<int32_t>(value);
}

void ReadInt64Token(TextChannel& channel, int64_t& destination) {
    // The reads before the general way do only what it would do itself.
    const int32_t at = TokenStartInPlace(channel);
    if (at < 0) return ReadToken(channel, 64, destination);
    uint64_t firstValues;
    switch (ReadShortDecimal(channel, at, firstValues, destination)) {
        case Lanes::Read: return;
        case Lanes::LongRun:
#ifdef KORVANE_DECIMAL_VECTORS
            if (ReadVectorInPlace(channel, at, destination)) return;
#endif
            return ReadSecondWord(channel, at, firstValues, destination);
        case Lanes::Other: return ReadToken(channel, 64, destination);
    }
}

}  // namespace korvane
