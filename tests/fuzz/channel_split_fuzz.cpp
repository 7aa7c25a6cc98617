// Fuzz target: the result of reading must not depend on how the input is
// split into fills.
//
// The input's last bytes choose a split seed, an operation seed and whether
// empty fills (a read that brings nothing, as a broken pipe gives) are mixed
// in; the rest is the text. A run of token reads, line skips and read
// finishes (and the solver's way of reading values: runs with ReadInt64Run,
// each followed by one ReadInt64Token and its check) goes over the text
// three ways: served in fills of 1 to 256 bytes, served whole (each fill as
// large as the channel asks for), and through the model. Without empty
// fills all three must agree step by step; with them, the split run must
// agree with the model. Some reads are interrupted once (EINTR), which must
// change nothing. Some runs read through the host's read-ahead, as a disk
// file is read, so that runs of values step from fill to fill.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/read_ahead.h"
#include "tests/model/fill_server.h"
#include "tests/model/model_uncovered.h"
#include "textio/textio.h"

namespace korvane::fuzz {
namespace {

enum class Step : uint8_t { Read32, Read64, SkipLine, FinishRead, Read64Values };

// Read64Values reads this many values, as the solver reads its slots.
constexpr int32_t VALUES_PER_STEP = 5;

struct StepOutcome {
    int64_t value;
    uint16_t code;
    bool operator==(const StepOutcome&) const = default;
};

TextChannel channel;

// The values the solver's way, stored from the back as it stores them; a
// code from the read with its check is taken there, as the check would.
void ReadValues(std::vector<StepOutcome>& outcomes) {
    int64_t values[VALUES_PER_STEP + 1];
    uint16_t codes[VALUES_PER_STEP + 1] = {};
    for (int64_t& value : values) value = 0x5A5A5A5A;
    for (int32_t slot = VALUES_PER_STEP; slot >= 1; --slot) {
        slot -= ReadInt64Run(channel, &values[slot], slot - 1);
        ReadInt64Token(channel, values[slot]);
        codes[slot] = PendingIoCode;
        PendingIoCode = 0;
        FinishRead(channel);
    }
    for (int32_t slot = VALUES_PER_STEP; slot >= 1; --slot) outcomes.push_back({values[slot], codes[slot]});
}

void RunStep(Step step, std::vector<StepOutcome>& outcomes) {
    int64_t value = 0;
    switch (step) {
        case Step::Read32: {
            int32_t narrow = 0x5A5A5A5A;
            ReadInt32Token(channel, narrow);
            value = narrow;
            break;
        }
        case Step::Read64:
            value = 0x5A5A5A5A;
            ReadInt64Token(channel, value);
            break;
        case Step::SkipLine:
            SkipRestOfLine(channel);
            break;
        case Step::FinishRead:
            FinishRead(channel);
            break;
        case Step::Read64Values:
            return ReadValues(outcomes);
    }
    outcomes.push_back({value, PendingIoCode});
    PendingIoCode = 0;  // as the caller's check does
}

void ModelStep(UncoveredReader& reader, Step step, std::vector<StepOutcome>& outcomes) {
    switch (step) {
        case Step::Read32:
        case Step::Read64: {
            const model::TokenOutcome token = reader.ReadToken(step == Step::Read32 ? 32 : 64);
            outcomes.push_back({token.value, token.code});
            return;
        }
        case Step::SkipLine:
            reader.SkipRestOfLine();
            break;
        case Step::FinishRead:
            break;
        case Step::Read64Values:
            for (int32_t i = 0; i < VALUES_PER_STEP; ++i) {
                const model::TokenOutcome token = reader.ReadToken(64);
                outcomes.push_back({token.value, token.code});
            }
            return;
    }
    outcomes.push_back({0, 0});
}

std::vector<Step> ChooseSteps(uint32_t seed, size_t textSize) {
    Random random(seed);
    std::vector<Step> steps;
    // Half the runs begin as the solver does: a count, then the rest of its line.
    if ((seed & 1) != 0) {
        steps.push_back(Step::Read32);
        steps.push_back(Step::SkipLine);
    }
    const size_t count = textSize + 4;
    while (steps.size() < count) {
        const uint32_t pick = random.Between(0, 11);
        steps.push_back(pick < 4    ? Step::Read64
                        : pick < 6  ? Step::Read32
                        : pick < 8  ? Step::SkipLine
                        : pick < 10 ? Step::FinishRead
                                    : Step::Read64Values);
    }
    return steps;
}

std::vector<StepOutcome> RunImplementation(const std::vector<std::string>& fills, uint64_t interruptPattern,
                                           bool readAhead, const std::vector<Step>& steps, const uint8_t* data,
                                           size_t size) {
    FillServer::Reset(fills, interruptPattern);
    OpenFakeInput(channel);
    if (readAhead) ReadAheadAttach(channel.handle);
    std::vector<StepOutcome> outcomes;
    for (const Step step : steps) {
        RunStep(step, outcomes);
        const bool ordered = 0 <= channel.position && channel.position <= channel.end &&
                             channel.end <= channel.capacity && channel.capacity == CHANNEL_BUFFER_SIZE;
        if (!ordered || channel.mode != ChannelMode::Reading) {
            Finding("channel state broken after step " + std::to_string(outcomes.size()), data, size);
        }
    }
    ReadAheadDetach(channel.handle);
    // The read-ahead asks for what room it has; the channel, for a fill.
    if (!readAhead && FillServer::smallestAsk != SIZE_MAX && FillServer::smallestAsk != CHANNEL_BUFFER_SIZE) {
        Finding("a fill asked for " + std::to_string(FillServer::smallestAsk) + " bytes", data, size);
    }
    return outcomes;
}

void Compare(const std::vector<StepOutcome>& actual, const std::vector<StepOutcome>& expected, const char* what,
             const uint8_t* data, size_t size) {
    if (actual.size() != expected.size()) {
        Finding(std::string(what) + ": " + std::to_string(actual.size()) + " outcomes, expected " +
                    std::to_string(expected.size()),
                data, size);
    }
    for (size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
        if (actual[i] != expected[i]) {
            Finding(std::string(what) + ": step " + std::to_string(i) + " gave {value " +
                        std::to_string(actual[i].value) + ", code " + std::to_string(actual[i].code) +
                        "}, expected {value " + std::to_string(expected[i].value) + ", code " +
                        std::to_string(expected[i].code) + "}",
                    data, size);
        }
    }
}

// Shows the fills and the steps of a run, for reading a finding.
void Describe(const std::vector<std::string>& fills, const std::vector<Step>& steps) {
    std::fprintf(stderr, "fills:");
    for (const std::string& fill : fills) {
        std::fprintf(stderr, " [");
        for (const char byte : fill) std::fprintf(stderr, "%02X", static_cast<uint8_t>(byte));
        std::fprintf(stderr, "]");
    }
    static constexpr const char* NAMES[] = {"Read32", "Read64", "SkipLine", "FinishRead", "Read64Values"};
    std::fprintf(stderr, "\nsteps:");
    for (const Step step : steps) std::fprintf(stderr, " %s", NAMES[static_cast<int>(step)]);
    std::fprintf(stderr, "\n");
}

}  // namespace
}  // namespace korvane::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvane::posixCalls.read = korvane::fuzz::FillServer::Read;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvane;
    using namespace korvane::fuzz;
    FuzzedDataProvider provider(data, size);
    const uint64_t splitSeed = provider.ConsumeIntegral<uint64_t>();
    const uint32_t stepSeed = provider.ConsumeIntegral<uint32_t>();
    const uint8_t flags = provider.ConsumeIntegral<uint8_t>();
    const std::string text = provider.ConsumeRemainingBytesAsString();

    const bool withEmptyFills = (flags & 1) != 0;
    const uint64_t interruptPattern = (flags & 2) != 0 ? splitSeed * 0x2545F4914F6CDD1Dull : 0;
    const bool readAhead = (flags & 4) != 0;
    Random random(splitSeed);
    const std::vector<std::string> splitFills = RandomFills(text, random, withEmptyFills ? 8 : 0);
    const std::vector<Step> steps = ChooseSteps(stepSeed, text.size());
    if (std::getenv("KORVANE_FUZZ_VERBOSE") != nullptr) Describe(splitFills, steps);

    const std::vector<StepOutcome> split = RunImplementation(splitFills, interruptPattern, readAhead, steps, data, size);

    UncoveredReader reader(splitFills);
    std::vector<StepOutcome> expected;
    for (const Step step : steps) ModelStep(reader, step, expected);
    Compare(split, expected, "split fills against the model", data, size);

    if (!withEmptyFills) {
        const std::vector<StepOutcome> whole = RunImplementation({text}, 0, false, steps, data, size);
        Compare(split, whole, "split fills against whole fills", data, size);
    }
    return 0;
}
