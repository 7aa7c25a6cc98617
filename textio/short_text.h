// A counted byte string of at most 255 bytes: tokens, number texts, names
// and report texts.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvane {

inline constexpr int32_t SHORT_TEXT_CAPACITY = 255;

// Left uninitialised on purpose: a token reader makes one per call.
struct ShortText {
    uint8_t length;
    uint8_t bytes[SHORT_TEXT_CAPACITY];

    std::string_view View() const { return {reinterpret_cast<const char*>(bytes), length}; }
};

// Builds a ShortText from a literal; text past 255 bytes is cut.
constexpr ShortText MakeShortText(std::string_view text) {
    ShortText result{};
    const auto count = text.size() < SHORT_TEXT_CAPACITY ? text.size() : SHORT_TEXT_CAPACITY;
    for (std::size_t i = 0; i < count; ++i) result.bytes[i] = static_cast<uint8_t>(text[i]);
    result.length = static_cast<uint8_t>(count);
    return result;
}

}  // namespace korvane
