// Integer tokens as both readers see them, fed through a channel.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "tests/textio/channel_fixture.h"

namespace korvane::test {
namespace {

constexpr int64_t INT32_LOW = std::numeric_limits<int32_t>::min();
constexpr int64_t INT64_LOW = std::numeric_limits<int64_t>::min();
constexpr int64_t INT64_HIGH = std::numeric_limits<int64_t>::max();

struct TokenCase {
    std::string token;
    Outcome as32;
    Outcome as64;
};

const TokenCase TOKEN_CASES[] = {
    {"0", Value(0), Value(0)},
    {"-0", Value(0), Value(0)},
    {"000", Value(0), Value(0)},
    {"+5", Value(5), Value(5)},
    {"007", Value(7), Value(7)},
    {"2147483647", Value(2147483647), Value(2147483647)},
    {"2147483648", INVALID_NUMBER, Value(2147483648)},
    {"-2147483648", Value(INT32_LOW), Value(-2147483648)},
    {"-2147483649", INVALID_NUMBER, Value(-2147483649)},
    {"4294967295", INVALID_NUMBER, Value(4294967295)},
    {"$FFFFFFFF", Value(-1), Value(4294967295)},
    {"0xFFFFFFFF", Value(-1), Value(4294967295)},
    {"&37777777777", Value(-1), Value(4294967295)},
    {"$80000000", Value(INT32_LOW), Value(2147483648)},
    {"-$80000000", Value(INT32_LOW), Value(-2147483648)},
    {"-x80000000", Value(INT32_LOW), Value(-2147483648)},
    {"-$FFFFFFFF", Value(1), Value(-4294967295)},
    {"$100000000", INVALID_NUMBER, Value(4294967296)},
    {"&40000000000", INVALID_NUMBER, Value(4294967296)},
    {"$1f", Value(31), Value(31)},
    {"x1f", Value(31), Value(31)},
    {"X1F", Value(31), Value(31)},
    {"0x1F", Value(31), Value(31)},
    {"0X1f", Value(31), Value(31)},
    {"$aBcD", Value(43981), Value(43981)},
    {"%101", Value(5), Value(5)},
    {"-%1111", Value(-15), Value(-15)},
    {"&17", Value(15), Value(15)},
    {"9223372036854775807", INVALID_NUMBER, Value(INT64_HIGH)},
    {"+$7FFFFFFFFFFFFFFF", INVALID_NUMBER, Value(INT64_HIGH)},
    {"9223372036854775808", INVALID_NUMBER, INVALID_NUMBER},
    {"-9223372036854775808", INVALID_NUMBER, Value(INT64_LOW)},
    {"$FFFFFFFFFFFFFFFF", INVALID_NUMBER, Value(-1)},
    {"-$FFFFFFFFFFFFFFFF", INVALID_NUMBER, Value(1)},
    {"$10000000000000000", INVALID_NUMBER, INVALID_NUMBER},
    {"-", INVALID_NUMBER, INVALID_NUMBER},
    {"+", INVALID_NUMBER, INVALID_NUMBER},
    {"$", INVALID_NUMBER, INVALID_NUMBER},
    {"%", INVALID_NUMBER, INVALID_NUMBER},
    {"&", INVALID_NUMBER, INVALID_NUMBER},
    {"x", INVALID_NUMBER, INVALID_NUMBER},
    {"0x", INVALID_NUMBER, INVALID_NUMBER},
    {"-0x", INVALID_NUMBER, INVALID_NUMBER},
    {"+-5", INVALID_NUMBER, INVALID_NUMBER},
    {"--1", INVALID_NUMBER, INVALID_NUMBER},
    {"$-5", INVALID_NUMBER, INVALID_NUMBER},
    {"0x-5", INVALID_NUMBER, INVALID_NUMBER},
    {"00x10", INVALID_NUMBER, INVALID_NUMBER},
    {"0$10", INVALID_NUMBER, INVALID_NUMBER},
    {"1a", INVALID_NUMBER, INVALID_NUMBER},
    {"1e3", INVALID_NUMBER, INVALID_NUMBER},
    {"1.0", INVALID_NUMBER, INVALID_NUMBER},
    {"12,13", INVALID_NUMBER, INVALID_NUMBER},
    {"5abc", INVALID_NUMBER, INVALID_NUMBER},
    {"%102", INVALID_NUMBER, INVALID_NUMBER},
    {"&8", INVALID_NUMBER, INVALID_NUMBER},
    // Limits met at the last digit, and magnitudes that would wrap if the
    // range were checked after the multiply.
    {"-9223372036854775809", INVALID_NUMBER, INVALID_NUMBER},
    {"18446744073709551616", INVALID_NUMBER, INVALID_NUMBER},
    {"42949672960", INVALID_NUMBER, Value(42949672960)},
    {"$1FFFFFFFF", INVALID_NUMBER, Value(8589934591)},
    {"&1777777777777777777777", INVALID_NUMBER, Value(-1)},
    {"&2000000000000000000000", INVALID_NUMBER, INVALID_NUMBER},
    {"%" + std::string(32, '1'), Value(-1), Value(4294967295)},
    {"%" + std::string(64, '1'), INVALID_NUMBER, Value(-1)},
    {"%1" + std::string(64, '0'), INVALID_NUMBER, INVALID_NUMBER},
    {std::string(40, '0') + "1", Value(1), Value(1)},
    {"+0x10", Value(16), Value(16)},
    {"0xg", INVALID_NUMBER, INVALID_NUMBER},
    {"%2", INVALID_NUMBER, INVALID_NUMBER},
    {"!", INVALID_NUMBER, INVALID_NUMBER},
    {"5\x7f", INVALID_NUMBER, INVALID_NUMBER},
    {"5\xff", INVALID_NUMBER, INVALID_NUMBER},
    // ':' is the byte after '9' and '/' the byte before '0': not digits.
    {"12:4", INVALID_NUMBER, INVALID_NUMBER},
    {"123456789:12345", INVALID_NUMBER, INVALID_NUMBER},
    {"123456789/12345", INVALID_NUMBER, INVALID_NUMBER},
};

// A ':' or '/' after every count of digits that selects another word or
// way of the quick reads (the first eight digits, the second eight, the
// third word's three, twenty or more), with and without a minus and with
// digits after it. The digits are zeros and a 12, so that a reader taking
// the byte for a digit would find a value in range and not fail.
std::vector<TokenCase> BytesNextToTheDigits() {
    std::vector<TokenCase> cases;
    for (const char next : {':', '/'}) {
        for (const size_t before : {0, 1, 2, 7, 8, 9, 15, 16, 17, 18, 19, 20, 23}) {
            for (const char* after : {"", "4", "34567", "345678901234"}) {
                for (const char* sign : {"", "-"}) {
                    std::string digits = before < 2 ? std::string("12").substr(0, before)
                                                    : std::string(before - 2, '0') + "12";
                    cases.push_back({sign + digits + next + after, INVALID_NUMBER, INVALID_NUMBER});
                }
            }
        }
    }
    return cases;
}

// The table above and the cases made for it.
std::vector<TokenCase> AllTokenCases() {
    std::vector<TokenCase> cases(std::begin(TOKEN_CASES), std::end(TOKEN_CASES));
    for (TokenCase& testCase : BytesNextToTheDigits()) cases.push_back(std::move(testCase));
    return cases;
}

// Each token is the whole input, served in one piece and a byte per fill.
TEST_F(ChannelTest, TokenTableThroughBothReaders) {
    for (const TokenCase& testCase : AllTokenCases()) {
        for (const size_t chunkSize : {testCase.token.size(), size_t{1}}) {
            for (const int bitWidth : {32, 64}) {
                SCOPED_TRACE("token \"" + testCase.token + "\", " + std::to_string(bitWidth) +
                             " bits, chunks of " + std::to_string(chunkSize));
                OpenOnChunks(SplitEvery(testCase.token, chunkSize));
                EXPECT_EQ(ReadOne(channel, bitWidth), bitWidth == 32 ? testCase.as32 : testCase.as64);
                EXPECT_TRUE(AtInputEnd(channel)) << "the token is consumed, parsed or not";
            }
        }
    }
}

struct WholeInputCase {
    const char* name;
    std::string input;
    std::vector<Outcome> reads;  // in order; further reads give 0 and no code
};

const std::string BYTE_ORDER_MARK = "\xEF\xBB\xBF";

const WholeInputCase WHOLE_INPUT_CASES[] = {
    {"blanks and line ends around", "  \t\r\n 42 \n-7\n", {Value(42), Value(-7)}},
    {"nothing after the last digit", "1 2", {Value(1), Value(2)}},
    {"a line end after the last digit", "1 2\r\n", {Value(1), Value(2)}},
    {"empty input", "", {}},
    {"blanks only", " \t\r\n ", {}},
    {"bytes 0 to 32 are blanks, 127 is not", std::string("\0\x01\x1f\x7f 8", 6), {INVALID_NUMBER, Value(8)}},
    {"byte 26 ends the input", "5\x1a" "7 8", {Value(5)}},
    {"byte 26 first", "\x1a" "5", {}},
    {"byte 26 after blanks", "  \x1a 5", {}},
    {"byte 26 ends a token", "12\x1a" "3", {Value(12)}},
    {"255 bytes make a token", std::string(255, '0') + "17 9", {Value(0), Value(17), Value(9)}},
    {"an over-long run is cut after 255", std::string(256, '1'), {INVALID_NUMBER, Value(1)}},
    {"byte-order mark before a digit", BYTE_ORDER_MARK + "5", {INVALID_NUMBER}},
    {"a lone minus is a token", "- 5", {INVALID_NUMBER, Value(5)}},
};

// Successive reads of whole inputs, served in one piece and a byte per fill,
// so that tokens, blanks and the byte 26 also meet the edges of fills.
TEST_F(ChannelTest, WholeInputsThroughBothReaders) {
    for (const WholeInputCase& testCase : WHOLE_INPUT_CASES) {
        for (const size_t chunkSize : {std::max<size_t>(testCase.input.size(), 1), size_t{1}}) {
            for (const int bitWidth : {32, 64}) {
                SCOPED_TRACE(std::string(testCase.name) + ", " + std::to_string(bitWidth) + " bits, chunks of " +
                             std::to_string(chunkSize));
                OpenOnChunks(SplitEvery(testCase.input, chunkSize));
                std::vector<Outcome> reads;
                for (size_t i = 0; i < testCase.reads.size() + 2; ++i) reads.push_back(ReadOne(channel, bitWidth));
                std::vector<Outcome> expected = testCase.reads;
                expected.resize(testCase.reads.size() + 2, Value(0));
                EXPECT_EQ(reads, expected);
            }
        }
    }
}

// Decimal tokens are read eight bytes at a time where they lie whole in the
// buffer with a blank behind (sixteen at a time where the host has vectors).
// Every token of the table, and runs of every length around the eight-byte
// steps, go through that way at each place in a fill, with every kind of
// blank behind, and with as much or as little of the fill after them as
// makes the reader fall back to the bytes: the value or the code must be
// the table's, and the read must stop on the blank.
// Every token of the table, runs of digits of every length around the
// eight-byte steps, and the edges of the range.
std::vector<std::pair<std::string, Outcome>> InPlaceTokens() {
    std::vector<std::pair<std::string, Outcome>> tokens;
    for (const TokenCase& testCase : AllTokenCases()) tokens.emplace_back(testCase.token, testCase.as64);
    std::string digits;
    int64_t value = 0;
    for (int length = 1; length <= 18; ++length) {
        digits += static_cast<char>('0' + length % 10);
        value = value * 10 + length % 10;
        tokens.emplace_back(digits, Value(value));
        tokens.emplace_back("-" + digits, Value(-value));
        tokens.emplace_back("0" + digits, Value(value));
    }
    tokens.emplace_back("1234567812345678", Value(1234567812345678));
    tokens.emplace_back("00000000000000000000000", Value(0));
    tokens.emplace_back("00009223372036854775807", Value(INT64_HIGH));
    tokens.emplace_back("9999999999999999999", INVALID_NUMBER);
    tokens.emplace_back("-9223372036854775809", INVALID_NUMBER);
    tokens.emplace_back("12345678-", INVALID_NUMBER);
    tokens.emplace_back("1234567x", INVALID_NUMBER);
    tokens.emplace_back("123456789012x", INVALID_NUMBER);
    tokens.emplace_back("-123456789012345", Value(-123456789012345));
    tokens.emplace_back("999999999999999", Value(999999999999999));
    return tokens;
}

TEST_F(ChannelTest, TokensReadInPlaceStopOnTheBlankBehindThem) {
    for (const auto& [token, expected] : InPlaceTokens()) {
        for (const char blank : {' ', '\r', '\n', '\t', '\0', '\x1a'}) {
            // Far enough in for sixteen bytes ahead of the token's end to lie in the buffer, or not.
            for (const size_t before : {0, 1, 7, 20, 100}) {
                for (const size_t after : {0, 3, 40}) {
                    SCOPED_TRACE("token \"" + token + "\", blank " + std::to_string(blank) + ", " +
                                 std::to_string(before) + " blanks before, " + std::to_string(after) + " bytes after");
                    // The first read fills the buffer; the second finds its token in place.
                    const std::string input =
                        "1" + std::string(1 + before, ' ') + token + blank + "7" + std::string(after, ' ');
                    OpenOnChunks({{input}});
                    ASSERT_EQ(ReadOne(channel, 64), Value(1));
                    ASSERT_EQ(ReadOne(channel, 64), expected);
                    ASSERT_EQ(channel.position, static_cast<int32_t>(2 + before + token.size()));
                    EXPECT_EQ(ReadOne(channel, 64), blank == '\x1a' ? Value(0) : Value(7));
                }
            }
        }
    }
}

// The solver's way of reading count values: runs of ReadInt64Run, each
// followed by one ReadInt64Token, its check and FinishRead. The outcomes
// in reading order.
std::vector<Outcome> ReadAsTheSolver(TextChannel& channel, int32_t count) {
    std::vector<Outcome> slots(static_cast<size_t>(count) + 1, Outcome{0x5A5A5A5A, 0});
    std::vector<int64_t> values(slots.size(), 0x5A5A5A5A);
    for (int32_t slot = count; slot >= 1; --slot) {
        const int32_t taken = ReadInt64Run(channel, &values[static_cast<size_t>(slot)], slot - 1);
        for (int32_t k = 0; k < taken; ++k) slots[static_cast<size_t>(slot - k)] = Value(values[static_cast<size_t>(slot - k)]);
        slot -= taken;
        slots[static_cast<size_t>(slot)] = ReadOne(channel, 64);
        FinishRead(channel);
    }
    return {slots.rbegin(), slots.rend() - 1};
}

// count values read one by one, each with FinishRead after it.
std::vector<Outcome> ReadOneByOne(TextChannel& channel, int32_t count) {
    std::vector<Outcome> outcomes;
    for (int32_t i = 0; i < count; ++i) {
        outcomes.push_back(ReadOne(channel, 64));
        FinishRead(channel);
    }
    return outcomes;
}

// Values read in runs give exactly what reading them one by one gives,
// whatever token stops a run, wherever it lies in the fill: the same values
// and codes, and the channel left at the same place.
TEST_F(ChannelTest, ValuesReadInRunsGiveWhatOneByOneGives) {
    for (const auto& [token, ignored] : InPlaceTokens()) {
        for (const char blank : {' ', '\n', '\x1a'}) {
            for (const size_t before : {0, 5, 100, 230}) {
                SCOPED_TRACE("token \"" + token + "\", blank " + std::to_string(blank) + ", " +
                             std::to_string(before) + " bytes before");
                std::string input;
                while (input.size() < before) input += std::to_string(input.size() % 1000) + " ";
                input += token + blank + "7 -3 12345678901 " + token + " 5 -0 " + std::string(30, ' ');
                // More reads than tokens: the last ones meet the end of the input.
                const int32_t count = 8 + static_cast<int32_t>(std::count(input.begin(), input.end(), ' '));
                OpenOnChunks({{input}});
                const std::vector<Outcome> oneByOne = ReadOneByOne(channel, count);
                const int32_t position = channel.position;
                const int32_t end = channel.end;
                OpenOnChunks({{input}});
                EXPECT_EQ(ReadAsTheSolver(channel, count), oneByOne);
                EXPECT_EQ(channel.position, position);
                EXPECT_EQ(channel.end, end);
            }
        }
    }
}

// A run reads only tokens that can neither fail nor need a fill, and
// leaves the next one, blanks before it and all, to ReadInt64Token; it
// stores most values at most, none in the slot below them.
TEST_F(ChannelTest, ARunStopsBeforeWhatItCannotTake) {
    const std::string padding(40, ' ');
    // Blanks from byte 4 up to 60: the third token crosses bytes 63 and 64.
    const std::string toTheWindowEdge(56, ' ');
    struct RunCase {
        const char* name;
        std::string input;
        int32_t most;
        int32_t taken;
        int32_t position;
    };
    const RunCase cases[] = {
        {"up to most", "1 2 3 4 5" + padding, 3, 3, 5},
        {"not a decimal token", "1 2 $10 4" + padding, 9, 2, 3},
        {"a sign other than a leading minus", "1 2  +3 4" + padding, 9, 2, 3},
        {"a minus inside a token, a digit behind it", "1 2 12-3 4" + padding, 9, 2, 3},
        {"a minus inside a long token, a digit behind it", "1 2 1234567890-3 4" + padding, 9, 2, 3},
        {"a minus ending a token", "1 2 12- 4" + padding, 9, 2, 3},
        {"the last value wanted across windows", "1 2 " + toTheWindowEdge + "12345678 9 10" + padding, 3, 3, 68},
        {"a minus inside a token across windows", "1 2 " + toTheWindowEdge + "1234-567 9" + padding, 9, 2, 3},
        {"a byte 26", "1 2 \x1a 4" + padding, 9, 2, 3},
        {"twenty digits", "1 2 12345678901234567890 4" + padding, 9, 2, 3},
        {"past the range", "1 -9223372036854775809 4" + padding, 9, 1, 1},
        {"too near the fill's end", "1 2 3", 9, 0, 0},
        {"the least value", "-9223372036854775808 1" + padding, 1, 1, 20},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenOnChunks({{c.input}});
        ReadOne(channel, 64);  // the first fill
        channel.position = 0;
        constexpr int64_t UNTOUCHED = 0x5A5A5A5A;
        std::vector<int64_t> values(static_cast<size_t>(c.most) + 1, UNTOUCHED);
        EXPECT_EQ(ReadInt64Run(channel, &values[static_cast<size_t>(c.most)], c.most), c.taken);
        EXPECT_EQ(channel.position, c.position);
        EXPECT_EQ(PendingIoCode, 0);
        EXPECT_EQ(values[0], UNTOUCHED) << "a value stored past the count";
    }
}

TEST_F(ChannelTest, ARunReadsNothingWithACodePendingOrOnAConsole) {
    OpenOnBytes("1 2 3 4 5 6 7 8 9" + std::string(40, ' '));
    ReadOne(channel, 64);
    int64_t values[4] = {};
    PendingIoCode = IO_INVALID_NUMBER;
    EXPECT_EQ(ReadInt64Run(channel, &values[3], 3), 0);
    PendingIoCode = 0;
    channel.flushRoutine = FlushBuffer;  // as a console's channel has
    EXPECT_EQ(ReadInt64Run(channel, &values[3], 3), 0);
    channel.flushRoutine = nullptr;
    EXPECT_EQ(ReadInt64Run(channel, &values[3], 3), 3);
    EXPECT_EQ(values[3], 2);
    EXPECT_EQ(values[1], 4);
}

// Tokens the run takes and tokens it leaves to the single read, in turn,
// with blanks of every kind between them, up to at least size bytes.
std::string MixedTokens(size_t size) {
    static const char* const TOKENS[] = {
        "7",          "-3",    "12345678",  "-123456789", "1234567890123456",    "9223372036854775807",
        "0",          "+5",    "0x1f",      "-0",         "-9223372036854775808", "00000000000000000000009",
        "$10",        "-",     "12a",       "98765",      "9223372036854775808",  "12345678901234567890",
        "4294967296", "-%101", "000000042", "31",         "-1234567890123456789", "5"};
    static const char* const BLANKS[] = {" ", "\n", "\r\n", "\t", "   "};
    std::string text;
    for (size_t i = 0; text.size() < size; ++i) {
        text += TOKENS[i % std::size(TOKENS)];
        text += BLANKS[i % std::size(BLANKS)];
    }
    return text;
}

// On a file, runs step from one fill to the next; wherever the fills' edges
// fall (inside a token, right behind it, among blanks, at the 64 KiB the
// host reads ahead), they give what reading one by one gives: the same
// values and codes, and the channel left at the same place.
TEST_F(ChannelTest, RunsAcrossFillsGiveWhatOneByOneGives) {
    struct FileCase {
        size_t shift;
        size_t size;
    };
    std::vector<FileCase> cases;
    for (size_t shift = 0; shift < 24; ++shift) cases.push_back({shift, 3000});
    cases.push_back({0, 70000});
    cases.push_back({13, 140000});
    for (const FileCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.shift) + " blanks first, " + std::to_string(c.size) + " bytes");
        const std::string input = std::string(c.shift, ' ') + MixedTokens(c.size) + "\x1a" " 5";
        const int32_t count = 4 + static_cast<int32_t>(std::count_if(input.begin(), input.end(), [](char byte) {
                                  return static_cast<uint8_t>(byte) <= ' ';
                              }));
        OpenFileWith(input);
        const std::vector<Outcome> oneByOne = ReadOneByOne(channel, count);
        const int32_t position = channel.position;
        const int32_t end = channel.end;
        CloseChannel(channel);
        OpenFileWith(input);
        EXPECT_EQ(ReadAsTheSolver(channel, count), oneByOne);
        EXPECT_EQ(channel.position, position);
        EXPECT_EQ(channel.end, end);
        CloseChannel(channel);
    }
}

// A byte 26 among the blanks that end a fill ends the input there: no run
// steps on into the next fill, whose values are never read.
TEST_F(ChannelTest, ByteTwentySixAmongAFillsLastBlanksEndsTheRuns) {
    std::string input;
    while (input.size() < CHANNEL_BUFFER_SIZE - 8) input += "12 ";
    input.resize(CHANNEL_BUFFER_SIZE - 4, ' ');
    input += " \x1a  7 8 9 10 11" + std::string(300, ' ');
    const int32_t before = static_cast<int32_t>(std::count(input.begin(), input.begin() + CHANNEL_BUFFER_SIZE, '1'));
    OpenFileWith(input);
    const std::vector<Outcome> values = ReadAsTheSolver(channel, before + 5);
    CloseChannel(channel);
    std::vector<Outcome> expected(static_cast<size_t>(before), Value(12));
    expected.resize(static_cast<size_t>(before + 5), Value(0));
    EXPECT_EQ(values, expected);
}

TEST_F(ChannelTest, ByteTwentySixIsNeverTakenNorAnythingBehindIt) {
    OpenOnChunks({{"5 "}, {"\x1a" "7 8"}});
    EXPECT_EQ(ReadOne(channel, 64), Value(5));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadOne(channel, 64), Value(0));
    EXPECT_EQ(channel.bufferAddress[channel.position], 26);
    EXPECT_EQ(channel.end, 4) << "no fill after the one that brought the byte 26";
}

}  // namespace
}  // namespace korvane::test
