// Decimal tokens at the edges of their range, end to end, in the places a
// token can lie: inside one fill with a blank behind it (parsed in the
// buffer), the same 16 bytes into the fill and with 24 blanks behind, as
// the word-at-a-time reads of values need to take it, and running up to a
// fill's end (taken byte by byte across the fills). All must give the same:
// the value, or a stop with 106.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/hardening/hardening_support.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace korvane::test {
namespace {

enum class Role { Count, Value };

struct TokenCase {
    std::string name;
    Role role;
    std::string token;
    RunExpectation expectation;
};

void PrintTo(const TokenCase& value, std::ostream* out) { *out << value.name; }

// As a count the token is followed by the values 1 and 2; as a value it is
// the first of two, with 1 after it.
const TokenCase TOKEN_CASES[] = {
    {"ValueMax", Role::Value, "9223372036854775807", {0, "-9223372036854775808\r\n"}},
    {"ValueJustPastMax", Role::Value, "9223372036854775808", {106, std::nullopt}},
    {"ValueMin", Role::Value, "-9223372036854775808", {0, "-9223372036854775807\r\n"}},
    {"ValueJustPastMin", Role::Value, "-9223372036854775809", {106, std::nullopt}},
    {"ValueNineteenNines", Role::Value, "9999999999999999999", {106, std::nullopt}},
    {"ValueNineteenDigitsInRange", Role::Value, "1000000000000000000", {0, "1000000000000000001\r\n"}},
    {"ValuePastAllBits", Role::Value, "18446744073709551616", {106, std::nullopt}},
    {"ValueLeadingZeros", Role::Value, "00000000000000000000009", {0, "10\r\n"}},
    {"CountJustPastMax", Role::Count, "2147483648", {106, std::nullopt}},
    {"CountJustPastMin", Role::Count, "-2147483649", {106, std::nullopt}},
    {"CountTenNines", Role::Count, "9999999999", {106, std::nullopt}},
    {"CountMin", Role::Count, "-2147483648", {0, "0\r\n"}},
};

std::string Input(const TokenCase& tokenCase, size_t blanksBefore, size_t blanksAfter) {
    const std::string blanks(blanksBefore, ' ');
    const std::string token = tokenCase.token + std::string(blanksAfter, ' ');
    if (tokenCase.role == Role::Count) return blanks + token + "\n1 2\n";
    return "2\n" + blanks + token + " 1\n";
}

class TokenAtTheLimits : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenAtTheLimits, GivesTheSameInTheBufferAndAcrossFills) {
    const TokenCase& tokenCase = GetParam();
    const size_t before = tokenCase.role == Role::Count ? 0 : 2;
    // The token whole inside the first fill, a blank behind it: at its
    // start with a few bytes behind, or 16 bytes in with 24 blanks behind;
    // ending at the fill's last byte; and straddling the fill's end.
    const size_t endsAtFillEnd = 256 - before - tokenCase.token.size();
    for (const auto& [blanks, after] : {std::pair{size_t{0}, size_t{0}}, std::pair{size_t{16}, size_t{24}},
                                        std::pair{endsAtFillEnd, size_t{0}}, std::pair{endsAtFillEnd + 3, size_t{0}}}) {
        SCOPED_TRACE("blanks before the token: " + std::to_string(blanks) + ", after it: " + std::to_string(after));
        TempDir dir;
        WriteWholeFile(dir.File("korvane.in"), Input(tokenCase, blanks, after));
        const ChildResult result = RunChild(KORVANE_PROGRAM, {.args = {}, .workDir = dir.Path()});
        const std::optional<std::string> output = FileContent(dir.File("korvane.out"));
        EXPECT_TRUE(Matches(result, output, tokenCase.expectation))
            << "got " << DescribeRun(result, output) << ", expected " << Describe(tokenCase.expectation);
    }
}

INSTANTIATE_TEST_SUITE_P(Tokens, TokenAtTheLimits, ::testing::ValuesIn(TOKEN_CASES),
                         [](const auto& info) { return info.param.name; });

// ':' (after '9') and '/' (before '0') end no run of digits: the token is
// not a number, as a count (the general rules) and as a value (the quick
// ways), after as many digits as select each way: up to 8, 9 to 16, 17 to
// 19, 20 or more. Zeros before a 12, so that the digits alone lie in range
// and taking the byte for a digit would run on with a wrong count or total.
std::vector<TokenCase> BytesNextToTheDigits() {
    std::vector<TokenCase> cases;
    for (const auto& [next, nextName] : {std::pair{':', "Colon"}, std::pair{'/', "Slash"}}) {
        for (const size_t digits : {2, 8, 9, 16, 17, 19, 20}) {
            for (const Role role : {Role::Count, Role::Value}) {
                const std::string name = std::string(role == Role::Count ? "Count" : "Value") + nextName + "After" +
                                         std::to_string(digits) + "Digits";
                cases.push_back({name, role, std::string(digits - 2, '0') + "12" + next + "4", {106, std::nullopt}});
            }
        }
        cases.push_back({std::string("ValueNineDigitsThen") + nextName + "AndFive", Role::Value,
                         std::string("123456789") + next + "12345", {106, std::nullopt}});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BytesNextToTheDigits, TokenAtTheLimits, ::testing::ValuesIn(BytesNextToTheDigits()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace korvane::test
