/*
 * Escapes text in two stages: EscapeField makes a field fit for the tab-separated results file,
 * and EscapeControls, applied to its output, makes it fit to print.
 */
#include "outcome.h"

namespace korvane::batch {

std::string EscapeField(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char byte : text) {
        switch (byte) {
            // Backslash is doubled so that every escape stays unambiguous: a literal backslash
            // followed by t reads back as \\t, not as a tab.
            case '\\': escaped += "\\\\"; break;
            case '\t': escaped += "\\t"; break;
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            default: escaped += byte;
        }
    }
    return escaped;
}

std::string EscapeControls(const std::string& escaped) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(escaped.size());
    for (const char byte : escaped) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 32 || code == 127) {
            shown += "\\x";
            shown += DIGITS[code >> 4];
            shown += DIGITS[code & 15];
        } else {
            shown += byte;
        }
    }
    return shown;
}

}  // namespace korvane::batch
