// The token grammar: [sign] [prefix] digits, where the prefix is $ x X 0x 0X
// (16), % (2) or & (8). Decimal tokens must fit the signed range; the other
// bases may use all bits. The magnitude never wraps: overflow is checked
// before each multiply and add.
#include "textio/decimal_lanes.h"
#include "textio/channel_internal.h"

namespace korvane {
namespace {

inline uint32_t DigitValue(uint8_t byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    return 255;  // fails every base
}

}  // namespace

bool ParseIntegerBytes(const uint8_t* text, int32_t length, int bitWidth, int64_t& value) {
    int32_t at = 0;
    bool negative = false;
    if (at < length && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    uint32_t base = 10;
    if (at < length) {
        const uint8_t first = text[at];
        if (first == '$' || first == 'x' || first == 'X') {
            base = 16;
            ++at;
        } else if (first == '%') {
            base = 2;
            ++at;
        } else if (first == '&') {
            base = 8;
            ++at;
        } else if (first == '0' && at + 1 < length && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
            base = 16;
            at += 2;
        }
    }
    if (at >= length) return false;  // a sign or a prefix with no digit

    const uint64_t allBits = bitWidth == 64 ? ~uint64_t{0} : (uint64_t{1} << bitWidth) - 1;
    const uint64_t signedMax = allBits >> 1;
    const uint64_t limit = base != 10 ? allBits : (negative ? signedMax + 1 : signedMax);
    const uint64_t beforeMultiply = allBits / base;
    uint64_t magnitude = 0;
    if (base == 10) {
        // Up to 18 digits at 64 bits (9 at 32) stay below every decimal
        // limit, so these need no overflow check.
        const int32_t quickDigits = bitWidth == 64 ? 18 : 9;
        const int32_t quickEnd = length - at < quickDigits ? length : at + quickDigits;
        for (; quickEnd - at >= 8; at += 8) {
            const uint64_t digitValues = DigitValues(LoadLanes(text + at));
            if (NonDigitLanes(digitValues) != 0) return false;
            magnitude = magnitude * 100000000 + LanesValue(digitValues, 8);
        }
        for (; at < quickEnd; ++at) {
            const uint32_t digit = static_cast<uint32_t>(text[at]) - '0';  // wraps above 9 for non-digits
            if (digit > 9) return false;
            magnitude = magnitude * 10 + digit;
        }
    }
    for (; at < length; ++at) {
        const uint32_t digit = DigitValue(text[at]);
        if (digit >= base || magnitude > beforeMultiply) return false;
        const uint64_t shifted = magnitude * base;
        if (shifted > limit - digit) return false;
        magnitude = shifted + digit;
    }
    // Negation and the reduction into the signed range wrap modulo 2^W on
    // purpose: -$FFFFFFFF reads as 1 at 32 bits.
    const uint64_t bits = (negative ? uint64_t{0} - magnitude : magnitude) & allBits;
    value = bitWidth == 64 ? static_cast<int64_t>(bits) : static_cast<int64_t>(static_cast<int32_t>(bits));
    return true;
}

}  // namespace korvane
