/*
 * Checks stop reports written to a child's standard output. CrLfLines splits the text into lines
 * ended by CR LF, and IsReport checks the headline, the repeated address and the address lines of
 * report number N. FunctionAt runs addr2line on an address of a program to name its function.
 */
#include "tests/support/report_reading.h"

#include "facts/report_facts.h"
#include "tests/support/child_process.h"

namespace korvane::test {

// For "a\r\n\r\n" the lines are "a" and ""; empty text gives none, and an unterminated tail is
// reported and left out.
std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "last line has no CR LF: " << text.substr(start);
            break;
        }
        const std::string line = text.substr(start, end - start);
        if (line.find_first_of("\r\n") != std::string::npos) ADD_FAILURE() << "stray line end in: " << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

namespace {

// The start, then the address's upper-case hexadecimal digits end the line.
bool IsAddressLine(const std::string& line, const std::string& start) {
    const size_t digits = REPORT_ADDRESS_DIGITS;
    // A length off by even one digit fails here before any character is looked at.
    if (line.size() != start.size() + digits || line.compare(0, start.size(), start) != 0) return false;
    return line.find_first_not_of("0123456789ABCDEF", start.size()) == std::string::npos;
}

}  // namespace

::testing::AssertionResult IsReport(const std::string& text, unsigned number) {
    const std::vector<std::string> lines = CrLfLines(text);
    if (lines.size() < 3) return ::testing::AssertionFailure() << "too few lines: " << text;
    if (!IsAddressLine(lines[0], REPORT_HEADLINE_START + std::to_string(number) + REPORT_HEADLINE_AT)) {
        return ::testing::AssertionFailure() << "headline: " << lines[0];
    }
    // The second line must repeat the headline's address, taken from the headline's last digits.
    if (lines[1] != REPORT_ADDRESS_LINE_START + AddressDigits(lines[0])) {
        return ::testing::AssertionFailure() << "second line: " << lines[1];
    }
    // The last line is left out of this loop because it must be empty, so a whole report ends with
    // an empty CR LF line.
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
        if (!IsAddressLine(lines[i], REPORT_ADDRESS_LINE_START)) return ::testing::AssertionFailure() << "line " << i + 1 << ": " << lines[i];
    }
    if (!lines.back().empty()) return ::testing::AssertionFailure() << "last line: " << lines.back();
    return ::testing::AssertionSuccess();
}

std::string AddressDigits(const std::string& line) {
    const size_t digits = REPORT_ADDRESS_DIGITS;
    return line.size() < digits ? "" : line.substr(line.size() - digits);
}

std::string FunctionAt(const std::string& addr2line, const std::string& program, const std::string& digits) {
    // -f puts the function name on the first output line and -C demangles it; buildTool keeps
    // addr2line off the emulator, and only that first line is returned.
    const ChildResult result = RunChild(addr2line, {.args = {"-f", "-C", "-e", program, "0x" + digits}, .buildTool = true});
    return result.out.substr(0, result.out.find('\n'));
}

}  // namespace korvane::test
