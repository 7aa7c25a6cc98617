// Reads split anywhere: what the solver's reading steps give must not depend
// on how the input arrives in fills. Each input is read the way the solver
// reads it (a 32-bit count, the rest of its line, then 64-bit values with a
// finish after each, on past the end of the input), once from fills as large
// as the channel asks for, and then from other splits:
// - every split into two fills, and every split into three fills of the
//   first 64 bytes, for the short inputs;
// - 300 random splits into fills of 1 to 256 bytes for every input;
// - random splits where some reads are interrupted once (EINTR, retried).
// Every run must give the same values and codes, step by step, as the whole
// read, and the same as the independent model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/model/fill_server.h"
#include "tests/model/token_model.h"
#include "tests/hardening/hardening_support.h"

namespace korvane::test {
namespace {

using namespace std::string_literals;

using fuzz::FillServer;

struct Step {
    int64_t value;
    uint16_t code;
    bool operator==(const Step&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Step& step) {
    return out << "{value " << step.value << ", code " << step.code << "}";
}

// The solver's reading steps; each read's code is taken and cleared as the
// caller's check does, and reading goes on after a code.
std::vector<Step> ReadAsSolver(TextChannel& channel, const std::vector<std::string>& fills, uint64_t interrupts,
                               size_t valueReads) {
    FillServer::Reset(fills, interrupts);
    fuzz::OpenFakeInput(channel);
    std::vector<Step> steps;
    int32_t count = 0;
    ReadInt32Token(channel, count);
    steps.push_back({count, PendingIoCode});
    PendingIoCode = 0;
    SkipRestOfLine(channel);
    steps.push_back({0, PendingIoCode});
    PendingIoCode = 0;
    for (size_t i = 0; i < valueReads; ++i) {
        int64_t value = 0;
        ReadInt64Token(channel, value);
        steps.push_back({value, PendingIoCode});
        PendingIoCode = 0;
        FinishRead(channel);
        steps.push_back({0, PendingIoCode});
        PendingIoCode = 0;
    }
    return steps;
}

// The fills as the channel receives them: one larger than the channel asks
// for arrives over several reads.
std::vector<std::string> AsReceived(const std::vector<std::string>& fills) {
    std::vector<std::string> received;
    for (const std::string& fill : fills) {
        if (fill.empty()) received.emplace_back();
        for (size_t at = 0; at < fill.size(); at += CHANNEL_BUFFER_SIZE) received.push_back(fill.substr(at, CHANNEL_BUFFER_SIZE));
    }
    return received;
}

std::vector<Step> ModelAsSolver(const std::vector<std::string>& fills, size_t valueReads) {
    model::ModelReader reader(AsReceived(fills));
    std::vector<Step> steps;
    const model::TokenOutcome count = reader.ReadToken(32);
    steps.push_back({count.value, count.code});
    reader.SkipRestOfLine();
    steps.push_back({0, 0});
    for (size_t i = 0; i < valueReads; ++i) {
        const model::TokenOutcome value = reader.ReadToken(64);
        steps.push_back({value.value, value.code});
        steps.push_back({0, 0});
    }
    return steps;
}

struct SplitCase {
    const char* name;
    std::string input;
};

// Test names, not bytes, in failure messages.
void PrintTo(const SplitCase& value, std::ostream* out) { *out << value.name; }

std::string Repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

const SplitCase SPLIT_CASES[] = {
    {"FourValuesCrLf", "4\r\n1 2 3 4\r\n"},
    {"RestOfCountLineSkipped", "3 1 2\r\n4 5 6\r\n"},
    {"CountLineEndsInCr", "2 junk\r7 8\r"},
    {"CountLineEndsInCrCrLf", "2\r\r\n7 8"},
    {"BlanksAndControlBytes", "  \t\r\n 3 \x01\x02\n\x00" "42\x1f-7\x7f \x0b" "9\n"s},
    {"CtrlZInTheValues", "3\n1 2\x1a" "5 6\n"},
    {"CtrlZOnTheCountLine", "3 x\x1a\n1 2 3\n"},
    {"InvalidTokensGoOn", "4\n1 2.5 $-1 0x1F\n"},
    {"AllBasesAndSigns", "6\n+$7FFFFFFFFFFFFFFF -9223372036854775808 &17 -%1111 X1f -x80000000\n"},
    {"LongZeroRunIsCut", "2\n" + Repeat("0", 255) + "17 9\n"},
    {"TokenOf300Bytes", "3\n" + Repeat("1", 300) + " 5\r\n"},
    {"ByteOrderMarkBeforeAValue", "2\n\xEF\xBB\xBF" "5 6\n"},
    {"MixedLinesLf", MixedInput(400, 11, "\n")},
    {"MixedLinesCrLf", MixedInput(400, 12, "\r\n")},
    {"CrLfAtEveryFillEdge", "60\r\n" + Repeat("123 45\r\n", 60)},
};

class ReadSplit : public ::testing::TestWithParam<SplitCase> {
protected:
    void SetUp() override {
        saved_[0] = StandardInputHandle;
        saved_[1] = StandardOutputHandle;
        saved_[2] = StandardErrorHandle;
        posixCalls.read = FillServer::Read;
        PendingIoCode = 0;
    }

    void TearDown() override {
        posixCalls = REAL_POSIX_CALLS;
        StandardInputHandle = saved_[0];
        StandardOutputHandle = saved_[1];
        StandardErrorHandle = saved_[2];
        PendingIoCode = 0;
    }

    // Reads with the given fills and compares with the whole read; false
    // after the first difference, which it reports.
    bool Agrees(const std::vector<std::string>& fills, uint64_t interrupts, const std::vector<Step>& whole,
                const std::string& how) {
        const std::vector<Step> split = ReadAsSolver(channel_, fills, interrupts, valueReads_);
        for (size_t i = 0; i < whole.size(); ++i) {
            if (split[i] != whole[i]) {
                ADD_FAILURE() << how << ": step " << i << " gave " << split[i] << ", the whole read " << whole[i];
                return false;
            }
        }
        return true;
    }

    TextChannel channel_{};
    size_t valueReads_ = 0;

private:
    OsHandle saved_[3] = {};
};

TEST_P(ReadSplit, EverySplitGivesWhatTheWholeReadGives) {
    const std::string& input = GetParam().input;
    // Enough reads to pass the end of the input: each value read takes at
    // least one byte until then.
    valueReads_ = std::min<size_t>(input.size(), 2000) + 3;
    const std::vector<Step> whole = ReadAsSolver(channel_, {input}, 0, valueReads_);
    ASSERT_EQ(whole, ModelAsSolver(model::WholeFills(input), valueReads_)) << "the whole read differs from the model";

    if (input.size() <= 200) {
        for (size_t cut = 1; cut < input.size(); ++cut) {
            if (!Agrees({input.substr(0, cut), input.substr(cut)}, 0, whole, "cut at " + std::to_string(cut))) return;
        }
        const size_t limit = std::min<size_t>(input.size(), 64);
        for (size_t first = 1; first < limit; ++first) {
            for (size_t second = first + 1; second < limit; ++second) {
                const std::vector<std::string> fills = {input.substr(0, first), input.substr(first, second - first),
                                                        input.substr(second)};
                const std::string how = "cuts at " + std::to_string(first) + " and " + std::to_string(second);
                if (!Agrees(fills, 0, whole, how)) return;
            }
        }
    }
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        fuzz::Random random(seed);
        const std::vector<std::string> fills = fuzz::RandomFills(input, random, 0);
        const uint64_t interrupts = seed % 3 == 0 ? random.Next() : 0;
        if (!Agrees(fills, interrupts, whole, "random fills, seed " + std::to_string(seed))) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReadSplit, ::testing::ValuesIn(SPLIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty fill is an end of the input for one read step, as a broken pipe
// gives; the model says exactly what follows from one at each place.
TEST_F(ReadSplit, AnEmptyFillEndsTheInputForOneStepAsTheModelSays) {
    const std::string input = MixedInput(60, 5, "\r\n");
    valueReads_ = input.size() + 3;
    for (size_t cut = 0; cut <= input.size(); ++cut) {
        const std::vector<std::string> fills = {input.substr(0, cut), "", input.substr(cut)};
        const std::vector<Step> expected = ModelAsSolver(fills, valueReads_);
        ASSERT_EQ(ReadAsSolver(channel_, fills, 0, valueReads_), expected) << "empty fill after " << cut << " bytes";
    }
}

}  // namespace
}  // namespace korvane::test
