// Decimal output: plain digits, a minus sign for negative values, no plus,
// no leading zeros; right-aligned in a minimum width, never cut.
#include "textio/channel_internal.h"

namespace korvane {
namespace {

ShortText FormatMagnitude(uint64_t magnitude, bool negative) {
    uint8_t digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<uint8_t>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    ShortText text;
    text.length = 0;
    if (negative) text.bytes[text.length++] = '-';
    while (count > 0) text.bytes[text.length++] = digits[--count];
    return text;
}

}  // namespace

ShortText FormatInt64(int64_t value) {
    // Negated as unsigned, so the most negative value keeps its magnitude.
    const uint64_t bits = static_cast<uint64_t>(value);
    return value < 0 ? FormatMagnitude(uint64_t{0} - bits, true) : FormatMagnitude(bits, false);
}

ShortText FormatUInt32(uint32_t value) { return FormatMagnitude(value, false); }

void WriteText(int32_t width, TextChannel& channel, const ShortText& text) {
    if (!PrepareWrite(channel)) return;
    if (width > text.length) WriteBlanks(channel, width - text.length);
    WriteBytes(channel, text.bytes, text.length);
}

void WriteInt64(int32_t width, TextChannel& channel, int64_t value) {
    if (PendingIoCode != 0) return;
    WriteText(width, channel, FormatInt64(value));
}

void WriteUInt32(int32_t width, TextChannel& channel, uint32_t value) {
    if (PendingIoCode != 0) return;
    WriteText(width, channel, FormatUInt32(value));
}

}  // namespace korvane
