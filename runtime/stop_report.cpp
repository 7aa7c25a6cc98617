// The report of a stop, written through the channel and token writers only.
#include "runtime/frame_internal.h"

namespace korvane {
namespace {

// The report's text is one of its facts (facts/report_facts.h).
constexpr ShortText HEADLINE_START = MakeShortText(REPORT_HEADLINE_START);
constexpr ShortText HEADLINE_AT = MakeShortText(REPORT_HEADLINE_AT);
constexpr ShortText ADDRESS_LINE_START = MakeShortText(REPORT_ADDRESS_LINE_START);
constexpr ShortText NO_TEXT = MakeShortText("");
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
constexpr int ADDRESS_DIGITS = REPORT_ADDRESS_DIGITS;

// The start, then the address's digits. Relative to the image, so the
// digits match the image file and do not change with where the loader put
// it; wrapping below the image is wanted.
ShortText WithAddressDigits(const ShortText& start, const void* address) {
    const uint32_t offset =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address) - processLayout.codeAddressBias);
    ShortText text = start;
    for (int shift = 4 * (ADDRESS_DIGITS - 1); shift >= 0; shift -= 4) {
        text.bytes[text.length++] = static_cast<uint8_t>(HEX_DIGITS[(offset >> shift) & 0xFu]);
    }
    return text;
}

}  // namespace

ShortText FormatCodeAddress(const void* address) { return WithAddressDigits(ADDRESS_LINE_START, address); }

void WriteStopReport(TextChannel& channel) {
    WriteText(0, channel, HEADLINE_START);
    WriteUInt32(0, channel, StopNumber);
    WriteText(0, channel, HEADLINE_AT);
    WriteText(0, channel, WithAddressDigits(NO_TEXT, StopAddress));
    WriteLineEnd(channel);
    WriteText(0, channel, FormatCodeAddress(StopAddress));
    WriteLineEnd(channel);
    WalkCallers(channel, StopAddress, StopRecord);
    WriteLineEnd(channel);
}

}  // namespace korvane
