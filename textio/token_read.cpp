// Reading integer tokens: blanks (bytes 0 to 32) separate tokens, a token
// holds at most 255 bytes, and a byte 26 ends the input without being taken.
#include "textio/decimal_lanes.h"
#include "textio/textio.h"

namespace korvane {
namespace {

constexpr uint64_t POWERS_OF_TEN[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
constexpr uint64_t INT64_LIMIT = uint64_t{1} << 63;  // the magnitude of the most negative value

inline bool IsBlank(uint8_t byte) { return byte <= ' '; }

// Takes the byte at the read position into token (when given and not full)
// and refills at once when the buffer is used up, so that a position at the
// end always means the last fill delivered nothing.
bool TakeByte(TextChannel& channel, ShortText* token) {
    if (AtInputEnd(channel)) return false;
    if (token != nullptr && token->length < TOKEN_CAPACITY) {
        token->bytes[token->length++] = channel.bufferAddress[channel.position];
    }
    if (++channel.position >= channel.end) FillBuffer(channel);
    return true;
}

// False when nothing at all was left; true when the position rests on a
// token byte, or the input ended after at least one blank.
bool SkipBlanks(TextChannel& channel) {
    if (AtInputEnd(channel)) return false;
    while (IsBlank(channel.bufferAddress[channel.position])) {
        TakeByte(channel, nullptr);
        if (AtInputEnd(channel)) return true;
    }
    return true;
}

// The byte that ends a token stays: a blank, a byte 26, or the 256th byte
// of an over-long run, which the next read takes as a token of its own.
void GatherToken(TextChannel& channel, ShortText& token) {
    for (;;) {
        if (!TakeByte(channel, &token)) return;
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

// A run of eight decimal digits or more at digits, with room bytes
// readable there: gives the run's length (at most 19) and its value, or 0
// when a longer run or the room left asks for the full rules.
inline int32_t LongDigitRun(const uint8_t* digits, int64_t room, uint64_t& magnitude) {
    magnitude = LanesValue(DigitValues(LoadLanes(digits)), 8);
    if (room < 16) return 0;
    uint64_t values = DigitValues(LoadLanes(digits + 8));
    uint64_t marks = NonDigitLanes(values);
    int32_t before = 8;
    if (marks == 0) {
        // Sixteen digits or more: a third word holds the rest, at most
        // three digits. Longer runs (leading zeros) take the full rules.
        magnitude = magnitude * POWERS_OF_TEN[8] + LanesValue(values, 8);
        if (room < 24) return 0;
        values = DigitValues(LoadLanes(digits + 16));
        marks = NonDigitLanes(values);
        if (marks == 0) return 0;
        before = 16;
    }
    const int32_t last = LeadingDigits(marks);
    if (before == 16 && last > 3) return 0;
    // Below 10^19 and so below 2^64: no wrap before the range check.
    if (last > 0) magnitude = magnitude * POWERS_OF_TEN[last] + LanesValue(values, last);
    return before + last;
}

enum class Lanes { Read, LongRun, Other };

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

// The usual 64-bit token at at, up to 19 decimal digits after at most a
// minus sign, with a blank behind it, all within the buffer, read eight
// bytes at a time; the value or the failure is stored as the full rules would, and
// the channel's position moved onto the blank (Read). Runs of eight digits
// or more are read only when longRuns is set (LongRun otherwise). Other:
// something else, and nothing done; the full rules take it from the start.
template <bool longRuns>
[[gnu::always_inline]] inline Lanes ReadDecimalLanes(TextChannel& channel, int32_t at, int64_t& value) {
    const uint8_t* buffer = channel.bufferAddress;
    const int32_t end = channel.end;
    const bool negative = buffer[at] == '-';
    const uint8_t* digits = buffer + at + negative;
    const int64_t room = buffer + end - digits;
    if (room < 8) return Lanes::Other;
    const uint64_t values = DigitValues(LoadLanes(digits));
    const uint64_t marks = NonDigitLanes(values);
    uint64_t magnitude;
    int32_t count;
    if (marks != 0) {
        count = LeadingDigits(marks);
        if (count == 0) return Lanes::Other;
        magnitude = LanesValue(values, count);
    } else if (!longRuns) {
        return Lanes::LongRun;
    } else {
        count = LongDigitRun(digits, room, magnitude);
        if (count == 0) return Lanes::Other;
    }
    if (digits[count] > ' ') return Lanes::Other;  // not a blank behind the digits
    channel.position = static_cast<int32_t>(digits + count - buffer);
    if (magnitude > INT64_LIMIT - !negative) {
        value = 0;
        PendingIoCode = IO_INVALID_NUMBER;
        return Lanes::Read;
    }
    // Negated as unsigned: -2^63 is the one magnitude a signed negation cannot take.
    value = static_cast<int64_t>(negative ? uint64_t{0} - magnitude : magnitude);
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

// The same for a token of eight digits or more, apart from the short
// ones so that those need no saved registers; else the full rules.
[[gnu::noinline]] void ReadLongToken(TextChannel& channel, int32_t at, int64_t& value) {
    if (ReadDecimalLanes<true>(channel, at, value) != Lanes::Read) ReadToken(channel, 64, value);
}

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
    switch (ReadDecimalLanes<false>(channel, at, destination)) {
        case Lanes::Read: return;
        case Lanes::LongRun: return ReadLongToken(channel, at, destination);
        case Lanes::Other: return ReadToken(channel, 64, destination);
    }
}

}  // namespace korvane
