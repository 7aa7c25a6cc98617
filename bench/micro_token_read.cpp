// Micro benchmarks of the input side: reading N values with ReadInt64Token
// through a channel, split into what the fills cost and what the token work
// costs.
//
//   build/bench/bench/micro_token_read [--benchmark_filter=...]
//
// - ReadValuesFromFile: the input phase's reads without the heap: bind, open,
//   the count, the rest of its line, N x (ReadInt64Token, FinishRead), close,
//   over a temporary file (in the page cache after the first round).
// - FillsOnly: the same file read with FillBuffer alone, nothing parsed.
// - ReadValuesFromMemory: the token reader over a channel whose buffer is the
//   whole input in memory (end = its size), so no fill ever runs: the byte
//   loop and the parse alone. This stretches the channel past its 256-byte
//   capacity on purpose; a reader that relies on that capacity shows up as a
//   checksum error.
// - ParseTokens: ParseIntegerBytes, the grammar alone on tokens gathered beforehand.
// Argument: the value kind (0: 0..999; 1: 0..10^12; 2: 19-digit zero-padded).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "textio/channel_internal.h"

namespace {

constexpr int32_t VALUE_COUNT = 100000;
constexpr int64_t TEN_POW_12 = 1000000000000LL;
constexpr int KIND_COUNT = 3;

struct Input {
    std::string text;         // the whole file: count line, values, CR LF line ends
    std::string path;         // a temporary file holding text
    std::vector<std::string> tokens;
    uint64_t checksum = 0;    // sum of the values, wrapping
};

uint64_t NextRandom(uint64_t& state) {
    state += 0x9e3779b97f4a7c15ULL;
    uint64_t mixed = state;
    mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9ULL;
    mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebULL;
    return mixed ^ (mixed >> 31);
}

Input MakeInput(int kind) {
    Input input;
    uint64_t state = 0x70c0ULL + static_cast<uint64_t>(kind);
    input.text = std::to_string(VALUE_COUNT) + "\r\n";
    for (int32_t index = 0; index < VALUE_COUNT; ++index) {
        int64_t value = 0;
        char digits[32];
        if (kind == 0) {
            value = static_cast<int64_t>(NextRandom(state) % 1000);
            std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
        } else {
            value = static_cast<int64_t>(NextRandom(state) % static_cast<uint64_t>(TEN_POW_12 + 1));
            std::snprintf(digits, sizeof digits, kind == 1 ? "%lld" : "%019lld", static_cast<long long>(value));
        }
        input.tokens.emplace_back(digits);
        input.checksum += static_cast<uint64_t>(value);
        input.text += digits;
        input.text += index % 8 == 7 ? "\r\n" : " ";
    }
    input.text += "\r\n";

    char pattern[] = "/tmp/korvane-micro-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0 || write(fd, input.text.data(), input.text.size()) != static_cast<ssize_t>(input.text.size())) {
        std::fprintf(stderr, "micro_token_read: cannot write a temporary file\n");
        std::exit(1);
    }
    close(fd);
    input.path = pattern;
    return input;
}

std::vector<Input>& Inputs() {
    static std::vector<Input> inputs = [] {
        std::vector<Input> made;
        for (int kind = 0; kind < KIND_COUNT; ++kind) made.push_back(MakeInput(kind));
        return made;
    }();
    return inputs;
}

void RemoveInputs() {
    for (const Input& input : Inputs()) unlink(input.path.c_str());
}

korvane::TextChannel channel;

// Reads the count, skips the rest of its line and reads the values; gives
// their wrapping sum.
uint64_t ReadValues(korvane::TextChannel& source) {
    int32_t count = 0;
    korvane::ReadInt32Token(source, count);
    korvane::SkipRestOfLine(source);
    uint64_t sum = 0;
    for (int32_t index = 0; index < count; ++index) {
        int64_t value = 0;
        korvane::ReadInt64Token(source, value);
        korvane::FinishRead(source);
        sum += static_cast<uint64_t>(value);
    }
    return sum;
}

void ReadValuesFromFile(benchmark::State& state) {
    const Input& input = Inputs()[static_cast<size_t>(state.range(0))];
    const korvane::ShortText name = korvane::MakeShortText(input.path);
    for (auto _ : state) {
        korvane::BindChannel(channel, name);
        korvane::OpenForReading(channel);
        const uint64_t sum = ReadValues(channel);
        korvane::CloseChannel(channel);
        if (korvane::PendingIoCode != 0 || sum != input.checksum) {
            state.SkipWithError("wrong values or a pending code");
            korvane::PendingIoCode = 0;
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.text.size()));
    state.SetItemsProcessed(state.iterations() * VALUE_COUNT);
}

void FillsOnly(benchmark::State& state) {
    const Input& input = Inputs()[static_cast<size_t>(state.range(0))];
    const korvane::ShortText name = korvane::MakeShortText(input.path);
    for (auto _ : state) {
        korvane::BindChannel(channel, name);
        korvane::OpenForReading(channel);
        int64_t total = 0;
        do {
            korvane::FillBuffer(channel);
            total += channel.end;
        } while (channel.end > 0);
        korvane::CloseChannel(channel);
        if (korvane::PendingIoCode != 0 || total != static_cast<int64_t>(input.text.size())) {
            state.SkipWithError("short read or a pending code");
            korvane::PendingIoCode = 0;
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.text.size()));
}

void ReadValuesFromMemory(benchmark::State& state) {
    Input& input = Inputs()[static_cast<size_t>(state.range(0))];
    for (auto _ : state) {
        korvane::BindChannel(channel, korvane::MakeShortText("memory"));
        channel.mode = korvane::ChannelMode::Reading;
        channel.bufferAddress = reinterpret_cast<uint8_t*>(input.text.data());
        channel.position = 0;
        channel.end = static_cast<int32_t>(input.text.size());
        const uint64_t sum = ReadValues(channel);
        if (korvane::PendingIoCode != 0 || sum != input.checksum) {
            state.SkipWithError("wrong values or a pending code");
            korvane::PendingIoCode = 0;
            break;
        }
    }
    korvane::BindChannel(channel, korvane::MakeShortText(""));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.text.size()));
    state.SetItemsProcessed(state.iterations() * VALUE_COUNT);
}

void ParseTokens(benchmark::State& state) {
    const Input& input = Inputs()[static_cast<size_t>(state.range(0))];
    std::vector<korvane::ShortText> tokens;
    tokens.reserve(input.tokens.size());
    for (const std::string& token : input.tokens) tokens.push_back(korvane::MakeShortText(token));
    for (auto _ : state) {
        uint64_t sum = 0;
        for (const korvane::ShortText& token : tokens) {
            int64_t value = 0;
            korvane::ParseIntegerBytes(token.bytes, token.length, 64, value);
            sum += static_cast<uint64_t>(value);
        }
        if (sum != input.checksum) {
            state.SkipWithError("wrong values");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * VALUE_COUNT);
}

}  // namespace

BENCHMARK(ReadValuesFromFile)->DenseRange(0, KIND_COUNT - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(FillsOnly)->DenseRange(0, KIND_COUNT - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadValuesFromMemory)->DenseRange(0, KIND_COUNT - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseTokens)->DenseRange(0, KIND_COUNT - 1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Inputs();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RemoveInputs();
    return 0;
}
