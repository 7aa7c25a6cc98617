/*
 * Judges and describes runs of the built program and builds inputs for them. IsCheckStopReport
 * splits standard output at CR LF and checks the four-line stop report, using IsAddressLine for
 * the headline and the caller line. Matches combines that check with the exit status, the standard
 * error and the korvane.out content that FileContent reads back. Describe and DescribeRun render
 * an expectation and an actual run through Quoted for failure messages. MixedInput builds seeded
 * inputs of varied number forms, and ModelOutputOf gives the model's output for an input.
 */
#include "tests/hardening/hardening_support.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "tests/model/token_model.h"

namespace korvane::test {
namespace {

// True only when line is start, then '$', then exactly eight upper-case hex digits, so its size is
// start plus 9; with start "  ", "  $0040A1B2" passes but lower-case digits or seven digits fail.
bool IsAddressLine(const std::string& line, const std::string& start) {
    if (line.size() != start.size() + 9 || line.compare(0, start.size(), start) != 0) return false;
    if (line[start.size()] != '$') return false;
    return line.find_first_not_of("0123456789ABCDEF", start.size() + 1) == std::string::npos;
}

// The text is cut to its first 80 bytes, with CR and LF shown as \r and \n, and an ellipsis is set
// before the closing quote when more was cut.
std::string Quoted(const std::optional<std::string>& text) {
    if (!text.has_value()) return "(none)";
    std::string shown = "\"";
    for (const char byte : text->substr(0, 80)) {
        if (byte == '\r') {
            shown += "\\r";
        } else if (byte == '\n') {
            shown += "\\n";
        } else {
            shown += byte;
        }
    }
    return shown + (text->size() > 80 ? "...\"" : "\"");
}

}  // namespace

::testing::AssertionResult IsCheckStopReport(const std::string& text, unsigned number) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Every line must end in CR LF, so text left after the last CR LF fails here; empty text gives
    // zero lines and fails the count check below.
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) return ::testing::AssertionFailure() << "no CR LF after: " << Quoted(text);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    // The fourth line must be empty, so a valid report ends in two CR LF in a row.
    if (lines.size() != 4) return ::testing::AssertionFailure() << "not 4 lines: " << Quoted(text);
    if (!IsAddressLine(lines[0], "Runtime error " + std::to_string(number) + " at ")) {
        return ::testing::AssertionFailure() << "headline: " << Quoted(lines[0]);
    }
    // The second line is two spaces and the headline's last nine characters, the '$' and its eight
    // digits.
    if (lines[1] != "  " + lines[0].substr(lines[0].size() - 9)) {
        return ::testing::AssertionFailure() << "second line: " << Quoted(lines[1]);
    }
    if (!IsAddressLine(lines[2], "  ")) return ::testing::AssertionFailure() << "caller line: " << Quoted(lines[2]);
    if (!lines[3].empty()) return ::testing::AssertionFailure() << "last line: " << Quoted(lines[3]);
    return ::testing::AssertionSuccess();
}

// Presence is decided by lstat, so a symbolic link counts as present even when its target is
// missing or loops; the content is whatever reading through the path delivers.
std::optional<std::string> FileContent(const std::string& path) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string Describe(const RunExpectation& expectation) {
    return "{stop " + std::to_string(expectation.stopNumber) + ", korvane.out " + Quoted(expectation.output) +
           (expectation.reportLost ? ", report lost}" : "}");
}

// Only the low 8 bits of the stop number can be an exit status, so stop 1921 needs status 129.
// Standard error must always be empty. With no stop, or with the report lost, standard output must
// be empty; otherwise it must be the report carrying the full stop number.
bool Matches(const ChildResult& result, const std::optional<std::string>& output, const RunExpectation& expectation) {
    if (!result.exited || result.exitStatus != (expectation.stopNumber & 0xFF) || !result.err.empty()) return false;
    if (output != expectation.output) return false;
    if (expectation.stopNumber == 0 || expectation.reportLost) return result.out.empty();
    return static_cast<bool>(IsCheckStopReport(result.out, expectation.stopNumber));
}

std::string DescribeRun(const ChildResult& result, const std::optional<std::string>& output) {
    // A run ended by a signal shows its signal number in place of a status.
    std::string text = result.exited ? "{status " + std::to_string(result.exitStatus)
                                     : "{signal " + std::to_string(result.signal);
    return text + ", stdout " + Quoted(result.out) + ", stderr " + Quoted(result.err) + ", korvane.out " +
           Quoted(output) + "}";
}

// The count line comes first, then seven tokens per line with single spaces between them and one
// more line end at the end; count 7 thus ends in two line ends, and count 3 in a space and then
// one line end.
std::string MixedInput(int count, uint64_t seed, const std::string& lineEnd) {
    std::string text = std::to_string(count) + lineEnd;
    uint64_t state = seed;
    // A 64-bit linear congruential step whose top 31 bits are returned, so one seed always gives
    // one input.
    auto next = [&state]() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    };
    static const char* const HEX = "0123456789ABCDEF";
    for (int i = 0; i < count; ++i) {
        // Each token takes two draws: a magnitude below 1000000, then one of six forms.
        const uint64_t magnitude = next() % 1000000;
        std::string token;
        switch (next() % 6) {
            case 0: token = std::to_string(magnitude); break;
            case 1: token = "-" + std::to_string(magnitude); break;
            case 2: {
                std::string digits;
                // Digits are prepended, most significant first; the digits.empty() test makes
                // magnitude 0 give "$0".
                for (uint64_t m = magnitude; m != 0 || digits.empty(); m /= 16) digits.insert(digits.begin(), HEX[m % 16]);
                token = "$" + digits;
                break;
            }
            // The plus form stays below 1000.
            case 3: token = "+" + std::to_string(magnitude % 1000); break;
            case 4: {
                std::string digits;
                // The octal form takes the magnitude below 4096, so it has at most four digits.
                for (uint64_t m = magnitude % 4096; m != 0 || digits.empty(); m /= 8) digits.insert(digits.begin(), char('0' + m % 8));
                token = "&" + digits;
                break;
            }
            default: {
                std::string digits;
                // The default form is a negative binary below 64, with at most six digits.
                for (uint64_t m = magnitude % 64; m != 0 || digits.empty(); m /= 2) digits.insert(digits.begin(), char('0' + m % 2));
                token = "-%" + digits;
                break;
            }
        }
        text += token;
        text += (i % 7 == 6) ? lineEnd : " ";
    }
    return text + lineEnd;
}

// Only the output text is returned; the model's stop number is not looked at here.
std::string ModelOutputOf(const std::string& input) {
    const model::RunOutcome outcome = model::ModelRun(model::WholeFills(input));
    return outcome.output;
}

}  // namespace korvane::test
