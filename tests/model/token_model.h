// An independent model of integer tokens as they are read from input that
// arrives in fills, written from the rules of the token grammar and the
// channel rather than from the channel's code. It keeps the magnitude of a
// token in arbitrary precision and compares it with the exact limit of its
// base, so it never relies on the overflow checks it is meant to verify.
//
// Used by the fuzz targets and by the hardening tests; header only.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::model {

inline constexpr size_t MODEL_TOKEN_CAPACITY = 255;
inline constexpr uint16_t MODEL_INVALID_NUMBER = 106;
inline constexpr int32_t MODEL_STORE_CAPACITY = 100000;
inline constexpr uint16_t MODEL_RANGE_CHECK = 201;

// What one token read leaves: the value stored and the pending code.
struct TokenOutcome {
    int64_t value = 0;
    uint16_t code = 0;
    bool operator==(const TokenOutcome&) const = default;
};

// An unsigned number of any size up to LIMB_COUNT * 32 bits, little-endian
// limbs. A token holds at most 255 digits of at most 4 bits each, so 1020
// bits always suffice; MultiplyAdd reports an overflow of the limbs anyway.
class BigMagnitude {
public:
    static constexpr size_t LIMB_COUNT = 40;

    // Multiplies by factor and adds addend; false if the result no longer fits.
    bool MultiplyAdd(uint32_t factor, uint32_t addend) {
        uint64_t carry = addend;
        for (size_t i = 0; i < used_; ++i) {
            const uint64_t product = static_cast<uint64_t>(limbs_[i]) * factor + carry;
            limbs_[i] = static_cast<uint32_t>(product);
            carry = product >> 32;
        }
        if (carry == 0) return true;
        if (used_ == LIMB_COUNT) return false;
        limbs_[used_++] = static_cast<uint32_t>(carry);
        return true;
    }

    // 2^exponent, less one when minusOne.
    static BigMagnitude PowerOfTwo(int exponent, bool minusOne) {
        BigMagnitude result;
        result.limbs_[static_cast<size_t>(exponent) / 32] = uint32_t{1} << (exponent % 32);
        result.used_ = static_cast<size_t>(exponent) / 32 + 1;
        if (minusOne) result.Decrement();
        return result;
    }

    // -1, 0 or 1 as this is below, equal to or above other.
    int Compare(const BigMagnitude& other) const {
        for (size_t i = LIMB_COUNT; i-- > 0;) {
            if (limbs_[i] != other.limbs_[i]) return limbs_[i] < other.limbs_[i] ? -1 : 1;
        }
        return 0;
    }

    uint64_t Low64() const { return (static_cast<uint64_t>(limbs_[1]) << 32) | limbs_[0]; }

private:
    void Decrement() {
        for (auto& limb : limbs_) {
            if (limb-- != 0) return;
        }
    }

    std::array<uint32_t, LIMB_COUNT> limbs_{};
    size_t used_ = 0;  // limbs at and above this one are zero
};

// The value of a digit byte in any base up to 16, or 99 for any other byte.
inline uint32_t ModelDigit(unsigned char byte) {
    static constexpr std::string_view LOWER = "0123456789abcdef";
    static constexpr std::string_view UPPER = "0123456789ABCDEF";
    const size_t lower = LOWER.find(static_cast<char>(byte));
    if (lower != std::string_view::npos) return static_cast<uint32_t>(lower);
    const size_t upper = UPPER.find(static_cast<char>(byte));
    if (upper != std::string_view::npos) return static_cast<uint32_t>(upper);
    return 99;
}

// Whether the token is a number and which: [sign] [prefix] digits, checked
// against the limit of its base at the given width (32 or 64).
inline TokenOutcome ModelParse(std::string_view token, int bitWidth) {
    const TokenOutcome invalid{0, MODEL_INVALID_NUMBER};
    bool negative = false;
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
        negative = token.front() == '-';
        token.remove_prefix(1);
    }
    uint32_t base = 10;
    struct Prefix {
        std::string_view text;
        uint32_t base;
    };
    static constexpr Prefix PREFIXES[] = {
        {"0x", 16}, {"0X", 16}, {"$", 16}, {"x", 16}, {"X", 16}, {"%", 2}, {"&", 8},
    };
    for (const Prefix& prefix : PREFIXES) {
        if (token.substr(0, prefix.text.size()) == prefix.text) {
            base = prefix.base;
            token.remove_prefix(prefix.text.size());
            break;
        }
    }
    if (token.empty()) return invalid;

    BigMagnitude magnitude;
    for (const char byte : token) {
        const uint32_t digit = ModelDigit(static_cast<unsigned char>(byte));
        if (digit >= base) return invalid;
        if (!magnitude.MultiplyAdd(base, digit)) return invalid;
    }
    const BigMagnitude limit = base == 10 ? BigMagnitude::PowerOfTwo(bitWidth - 1, !negative)
                                          : BigMagnitude::PowerOfTwo(bitWidth, true);
    if (magnitude.Compare(limit) > 0) return invalid;

    // The magnitude fits the width now; reduce the signed result modulo 2^W.
    const uint64_t bits = negative ? ~magnitude.Low64() + 1 : magnitude.Low64();
    if (bitWidth == 64) return {static_cast<int64_t>(bits), 0};
    return {static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(bits))), 0};
}

// The input as a reader meets it: before each fill a fill mark, where the
// channel stands when it has used up what it holds and has not asked for
// more yet (so also before the first fill), then the fill's bytes; past the
// last fill, fill marks for ever. Asking for the next fill passes one mark;
// a fill that brought nothing leaves the reader on the next mark, which is
// the end of the input for that step. A byte 26 is an end never passed.
class ModelReader {
public:
    explicit ModelReader(const std::vector<std::string>& fills) {
        for (const std::string& fill : fills) {
            items_.push_back(FILL_MARK);
            for (const char byte : fill) items_.push_back(static_cast<unsigned char>(byte));
        }
    }

    // One read of ReadInt32Token (32) or ReadInt64Token (64).
    TokenOutcome ReadToken(int bitWidth) {
        AskIfUsedUp();
        while (IsBlankHere()) Take();
        if (AtEnd()) return {};
        std::string token;
        while (token.size() < MODEL_TOKEN_CAPACITY && !AtEnd() && !IsBlankHere()) {
            token.push_back(static_cast<char>(Here()));
            Take();
        }
        return ModelParse(token, bitWidth);
    }

    // Skips past the next LF, CR, or CR LF taken as one, also when the CR
    // ends one fill and the LF begins the next; stops in front of an end, a
    // byte 26 included. Taking the line's last byte does not ask for the
    // next fill.
    void SkipRestOfLine() {
        AskIfUsedUp();
        if (AtEnd()) return;
        for (;;) {
            const int taken = Here();
            ++cursor_;
            if (taken == '\n') return;
            if (Here() == FILL_MARK) {
                ++cursor_;
                if (Here() == FILL_MARK) return;
            }
            if (Here() == CTRL_Z_BYTE) return;
            if (taken == '\r') {
                if (Here() == '\n') ++cursor_;
                return;
            }
        }
    }

    // True once the reader has asked for a fill after the last one: a
    // failure of that fill would have reached it.
    bool AskedPastTheLastFill() const { return cursor_ > items_.size(); }

    // True once no read can bring another byte: every later read gives
    // 0 and no code.
    bool Exhausted() const {
        for (size_t at = cursor_; at < items_.size(); ++at) {
            if (items_[at] == CTRL_Z_BYTE) return true;
            if (items_[at] != FILL_MARK) return false;
        }
        return true;
    }

private:
    static constexpr int FILL_MARK = -1;
    static constexpr int CTRL_Z_BYTE = 26;

    int Here() const { return cursor_ < items_.size() ? items_[cursor_] : FILL_MARK; }
    bool AtEnd() const { return Here() == FILL_MARK || Here() == CTRL_Z_BYTE; }
    bool IsBlankHere() const { return !AtEnd() && Here() <= ' '; }

    // Every read step begins by asking for the next fill when the reader
    // has used up what it holds.
    void AskIfUsedUp() {
        if (Here() == FILL_MARK) ++cursor_;
    }

    // A token reader takes a byte and asks for the next fill at once when
    // that was the last byte it held.
    void Take() {
        ++cursor_;
        AskIfUsedUp();
    }

    std::vector<int> items_;
    size_t cursor_ = 0;
};

// Wrapping signed 64-bit sum.
inline int64_t ModelAdd(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// The total cost of combining the values, always the two smallest first,
// each sum wrapping; a single value or none costs 0.
inline int64_t ModelTotal(const std::vector<int64_t>& values) {
    std::priority_queue<int64_t, std::vector<int64_t>, std::greater<int64_t>> pending(values.begin(),
                                                                                      values.end());
    int64_t total = 0;
    while (pending.size() >= 2) {
        const int64_t first = pending.top();
        pending.pop();
        const int64_t second = pending.top();
        pending.pop();
        const int64_t sum = ModelAdd(first, second);
        total = ModelAdd(total, sum);
        pending.push(sum);
    }
    return total;
}

// What a whole run makes of an input that arrives in the given fills: the
// stop number, or 0 and the bytes of korvane.out.
struct RunOutcome {
    uint16_t stopNumber = 0;
    std::string output;
    bool operator==(const RunOutcome&) const = default;
};

// The values a run reads, or the number of the stop that ends its input
// phase.
struct ModelInput {
    uint16_t stopNumber = 0;
    std::vector<int64_t> values;
    bool readPastTheEnd = false;  // asked for a fill after the last
};

inline ModelInput ModelReadFrom(ModelReader& reader) {
    const TokenOutcome count = reader.ReadToken(32);
    if (count.code != 0) return {count.code, {}};
    reader.SkipRestOfLine();
    if (count.value > MODEL_STORE_CAPACITY) return {MODEL_RANGE_CHECK, {}};
    ModelInput input;
    for (int64_t i = 0; i < count.value; ++i) {
        const TokenOutcome value = reader.ReadToken(64);
        if (value.code != 0) return {value.code, {}};
        input.values.push_back(value.value);
    }
    return input;
}

inline ModelInput ModelReadInput(const std::vector<std::string>& fills) {
    ModelReader reader(fills);
    ModelInput input = ModelReadFrom(reader);
    input.readPastTheEnd = reader.AskedPastTheLastFill();
    return input;
}

inline std::string ModelOutputLine(int64_t total) { return std::to_string(total) + "\r\n"; }

inline RunOutcome ModelRun(const std::vector<std::string>& fills) {
    const ModelInput input = ModelReadInput(fills);
    if (input.stopNumber != 0) return {input.stopNumber, ""};
    return {0, ModelOutputLine(ModelTotal(input.values))};
}

// The input cut into fills of at most 256 bytes, as a file delivers it.
inline std::vector<std::string> WholeFills(std::string_view bytes) {
    std::vector<std::string> fills;
    for (size_t at = 0; at < bytes.size(); at += 256) fills.emplace_back(bytes.substr(at, 256));
    return fills;
}

}  // namespace korvane::model
