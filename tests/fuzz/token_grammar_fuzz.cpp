// Fuzz target: the token grammar on arbitrary bytes, checked against the
// independent model.
//
// 1. The first 255 bytes parsed as one token at 32 and at 64 bits.
// 2. The whole input read as a stream, token after token, once with the
//    32-bit reader and once with the 64-bit reader, compared read for read
//    with the model, up to and past the end of the input.
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/model/fill_server.h"
#include "tests/model/model_uncovered.h"
#include "textio/channel_internal.h"

namespace korvane::fuzz {
namespace {

TextChannel channel;

std::string Describe(const model::TokenOutcome& outcome) {
    return "{value " + std::to_string(outcome.value) + ", code " + std::to_string(outcome.code) + "}";
}

void CheckOneToken(const uint8_t* data, size_t size) {
    const size_t length = std::min<size_t>(size, TOKEN_CAPACITY);
    const std::string_view token(reinterpret_cast<const char*>(data), length);
    for (const int bitWidth : {32, 64}) {
        int64_t value = 0x5A5A5A5A;
        const bool parsed = ParseIntegerBytes(data, static_cast<int32_t>(length), bitWidth, value);
        const model::TokenOutcome expected = UncoveredParse(token, bitWidth);
        const model::TokenOutcome actual{parsed ? value : 0, parsed ? uint16_t{0} : model::MODEL_INVALID_NUMBER};
        if (actual != expected) {
            Finding("parse at " + std::to_string(bitWidth) + " bits gave " + Describe(actual) + ", model " +
                        Describe(expected),
                    data, size);
        }
    }
}

void CheckStream(const uint8_t* data, size_t size, int bitWidth) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> fills = model::WholeFills(bytes);
    FillServer::Reset(fills);
    OpenFakeInput(channel);
    UncoveredReader reader(fills);
    // Every read takes at least one byte until the model is exhausted; two
    // more reads check that the end stays.
    int extraReads = 2;
    for (size_t read = 0; read <= size + 2; ++read) {
        if (reader.Exhausted() && extraReads-- == 0) break;
        int64_t value = 0x5A5A5A5A;
        if (bitWidth == 32) {
            int32_t narrow = 0x5A5A5A5A;
            ReadInt32Token(channel, narrow);
            value = narrow;
        } else {
            ReadInt64Token(channel, value);
        }
        const model::TokenOutcome actual{value, PendingIoCode};
        PendingIoCode = 0;
        const model::TokenOutcome expected = reader.ReadToken(bitWidth);
        if (actual != expected) {
            Finding("stream read " + std::to_string(read) + " at " + std::to_string(bitWidth) + " bits gave " +
                        Describe(actual) + ", model " + Describe(expected),
                    data, size);
        }
    }
    if (!reader.Exhausted()) Finding("the model did not reach the end of the input", data, size);
}

}  // namespace
}  // namespace korvane::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvane::posixCalls.read = korvane::fuzz::FillServer::Read;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korvane::fuzz::CheckOneToken(data, size);
    korvane::fuzz::CheckStream(data, size, 32);
    korvane::fuzz::CheckStream(data, size, 64);
    return 0;
}
