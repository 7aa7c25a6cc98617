// Reading integer tokens: blanks (bytes 0 to 32) separate tokens, a token
// holds at most 255 bytes, and a byte 26 ends the input without being taken.
#include "textio/textio.h"

namespace korvane {
namespace {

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

}  // namespace

void ReadInt32Token(TextChannel& channel, int32_t& destination) {
    destination = 0;
    int64_t value;
    ReadToken(channel, 32, value);
    destination = static_cast<int32_t>(value);
}

void ReadInt64Token(TextChannel& channel, int64_t& destination) {
    destination = 0;
    ReadToken(channel, 64, destination);
}

}  // namespace korvane
