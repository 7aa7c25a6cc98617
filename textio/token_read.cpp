// Reading integer tokens: blanks (bytes 0 to 32) separate tokens, a token
// holds at most 255 bytes, and a byte 26 ends the input without being taken.
//
// The ways a token is read, in the order they are tried. A way that does not
// read the token hands it on with nothing done, and every token that no
// quick way takes ends in ReadToken, so each way gives what the general rules
// give. "In place": the token's digits and the blank (or byte 26) behind
// them lie within the fill, and at least 8, 16 or 24 bytes from the first
// digit on, as the way's word loads need.
//
//   ReadInt32Token (the count) -----------------------------> ReadToken
//   ReadInt64Token (the values)
//     no token start in the fill, a code pending, or not
//     a reading channel ------------------------------------> ReadToken
//     one eight-byte word:
//       1 to 7 digits in place: read
//       8 digits or more -> TakeLongDecimal (file chosen per processor)
//         x86-64, one sixteen-byte vector:
//           8 to 15 digits in place: taken
//           16 or more: the first sixteen converted -> TakeThirdWord
//           the sixteen bytes before the blank reach back past
//           the buffer's start ----------------------------> TakeSecondWord
//         other processors ---------------------------------> TakeSecondWord
//       anything else --------------------------------------> ReadToken
//     TakeSecondWord, a second eight-byte word:
//       8 to 15 digits in place: taken
//       16 or more -> TakeThirdWord, a third eight-byte word:
//         16 to 19 digits in place: taken (stored, or 106 past the range)
//     not taken --------------------------------------------> ReadToken
//   ReadInt64Run (values in a row, token_run.cpp): the tokens these ways
//   would take and store without a code; it stops before any other.
//   ReadToken, the general rules: a token whole in the fill with a blank
//   behind is parsed in place; any other is gathered across fills, then
//   parsed. ParseIntegerBytes converts decimal digits eight at a time.
#include "textio/token_read.h"

#include "textio/channel_internal.h"
#include "textio/decimal_lanes.h"
#include "textio/in_place_decimal.h"

namespace korvane {
namespace {

constexpr uint64_t POWERS_OF_TEN[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

inline bool IsBlank(uint8_t byte) { return byte <= ' '; }

[[gnu::always_inline]] inline int32_t TokenStartInPlace(const TextChannel& channel);
bool SkipBlanks(TextChannel& channel);
bool TakeByte(TextChannel& channel);
void GatherToken(TextChannel& channel, ShortText& token);
void StoreParsed(const uint8_t* text, int32_t length, int bitWidth, int64_t& value);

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
    const uint8_t* buffer = channel.bufferAddress;
    const bool negative = buffer[at] == '-';
    const Taken taken = TakeDecimal(buffer + at + negative, buffer, buffer + channel.end);
    if (taken.after == nullptr) return ReadToken(channel, 64, destination);
    StoreDecimal(channel, taken.after, negative, taken.magnitude, destination);
}

namespace {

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

}  // namespace

const uint8_t* TakeSecondWord(const uint8_t* digits, const uint8_t* fillEnd, uint64_t firstValues,
                              uint64_t& magnitude) {
    uint64_t values;
    const int32_t last = DigitsInWord(digits + 8, fillEnd, values);
    if (last < 0 || (last < 8 && digits[8 + last] > ' ')) return nullptr;
    const uint64_t leading = LanesValue(firstValues, 8);
    if (last == 8) return TakeThirdWord(digits, fillEnd, leading * POWERS_OF_TEN[8] + LanesValue(values, 8), magnitude);
    // Below 10^16.
    magnitude = last > 0 ? leading * POWERS_OF_TEN[last] + LanesValue(values, last) : leading;
    return digits + 8 + last;
}

// Twenty digits or more take the general rules.
const uint8_t* TakeThirdWord(const uint8_t* digits, const uint8_t* fillEnd, uint64_t leading, uint64_t& magnitude) {
    uint64_t values;
    const int32_t last = DigitsInWord(digits + 16, fillEnd, values);
    if (last < 0 || last > 3 || digits[16 + last] > ' ') return nullptr;
    // Below 10^19 and so below 2^64: no wrap before the range check.
    magnitude = last > 0 ? leading * POWERS_OF_TEN[last] + LanesValue(values, last) : leading;
    return digits + 16 + last;
}

// Leaves 0 in value and no code when no token is left.
void ReadToken(TextChannel& channel, int bitWidth, int64_t& value) {
    value = 0;
    if (!PrepareRead(channel)) return;

    // Most tokens lie whole in the buffer with a blank behind them: parse
    // them there. Anything that reaches the buffer's end, or a byte 26,
    // goes the byte-by-byte way below, from where this left off.
    const uint8_t* buffer = channel.bufferAddress;
    int32_t at = channel.position;
    const int32_t end = channel.end;
    while (at < end && IsBlank(buffer[at]) && buffer[at] != CTRL_Z) ++at;
    if (at < end && buffer[at] != CTRL_Z) {
        const int32_t start = at;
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

namespace {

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

// Passes the byte at the read position and refills at once when the buffer
// is used up, so that a position at the end always means the last fill
// delivered nothing. Token bytes are taken the same way, in runs.
bool TakeByte(TextChannel& channel) {
    if (AtInputEnd(channel)) return false;
    if (++channel.position >= channel.end) FillBuffer(channel);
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

}  // namespace
}  // namespace korvane
