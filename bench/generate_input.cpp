// Writes one deterministic benchmark input: the count on its own first line,
// then the values, a few per line, separated by blanks and CR LF line ends.
//
//   generate_input KIND N PATH
//
// KIND is one of: small, large, mixed, padded, sorted, reversed. The same
// KIND and N always give the same bytes. The expected total (the cost of
// combining the two smallest values until one is left) is printed on the
// standard output; the run fails when any sum along the way would leave the
// signed 64-bit range, so every program that solves the task agrees.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int64_t TEN_POW_9 = 1000000000LL;
constexpr int64_t TEN_POW_12 = 1000000000000LL;
constexpr int32_t PADDED_WIDTH = 19;

enum class InputKind { Small, Large, Mixed, Padded, Sorted, Reversed };

struct KindName {
    const char* name;
    InputKind kind;
    uint64_t seed;
};

constexpr KindName KIND_NAMES[] = {
    {"small", InputKind::Small, 0x736d616c6cULL},
    {"large", InputKind::Large, 0x6c61726765ULL},
    {"mixed", InputKind::Mixed, 0x6d69786564ULL},
    {"padded", InputKind::Padded, 0x7061646465ULL},
    {"sorted", InputKind::Sorted, 0x736f727465ULL},
    {"reversed", InputKind::Reversed, 0x7265766572ULL},
};

// A small generator defined here in full (splitmix64), so the inputs are the
// same with every compiler and standard library.
class SplitMix {
public:
    explicit SplitMix(uint64_t seed) : state(seed) {}

    uint64_t Next() {
        state += 0x9e3779b97f4a7c15ULL;
        uint64_t mixed = state;
        mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9ULL;
        mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebULL;
        return mixed ^ (mixed >> 31);
    }

    // A value in 0..bound-1 (bound > 0); the tiny modulo bias does not matter.
    int64_t Below(int64_t bound) { return static_cast<int64_t>(Next() % static_cast<uint64_t>(bound)); }

    // A value in low..high.
    int64_t Between(int64_t low, int64_t high) { return low + Below(high - low + 1); }

private:
    uint64_t state;
};

std::vector<int64_t> MakeValues(InputKind kind, int32_t count, SplitMix& random) {
    std::vector<int64_t> values(static_cast<size_t>(count));
    for (auto& value : values) {
        switch (kind) {
            case InputKind::Small:
                value = random.Below(1000);
                break;
            case InputKind::Large:
                // About one value in a thousand is negative.
                value = random.Below(1000) == 0 ? -random.Between(1, TEN_POW_12) : random.Between(0, TEN_POW_12);
                break;
            case InputKind::Mixed:
                value = random.Between(-TEN_POW_9, TEN_POW_9);
                break;
            case InputKind::Padded:
                value = random.Below(100) == 0 ? -random.Between(1, TEN_POW_12) : random.Between(0, TEN_POW_12);
                break;
            case InputKind::Sorted:
            case InputKind::Reversed:
                value = random.Between(0, TEN_POW_12);
                break;
        }
    }
    if (kind == InputKind::Sorted) std::sort(values.begin(), values.end());
    if (kind == InputKind::Reversed) std::sort(values.begin(), values.end(), std::greater<int64_t>());
    return values;
}

bool FitsInt64(__int128 value) { return value >= INT64_MIN && value <= INT64_MAX; }

// The total cost, computed in 128 bits; false when a merged value or a
// running total leaves the signed 64-bit range.
bool ExpectedTotal(const std::vector<int64_t>& values, int64_t& total) {
    std::priority_queue<__int128, std::vector<__int128>, std::greater<__int128>> heap(values.begin(), values.end());
    __int128 sum = 0;
    while (heap.size() > 1) {
        const __int128 first = heap.top();
        heap.pop();
        const __int128 second = heap.top();
        heap.pop();
        const __int128 merged = first + second;
        sum += merged;
        if (!FitsInt64(merged) || !FitsInt64(sum)) return false;
        heap.push(merged);
    }
    if (values.size() == 1) sum = values[0];
    total = static_cast<int64_t>(sum);
    return true;
}

void AppendValue(std::string& text, InputKind kind, int64_t value) {
    char digits[32];
    if (kind == InputKind::Padded) {
        const bool negative = value < 0;
        const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                                      : static_cast<unsigned long long>(value);
        std::snprintf(digits, sizeof digits, "%s%0*llu", negative ? "-" : "", PADDED_WIDTH, magnitude);
    } else {
        std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    }
    text += digits;
}

// Lines of 1 to 8 values; mostly one blank between values, now and then two
// blanks or a tab; CR LF line ends.
std::string Layout(InputKind kind, const std::vector<int64_t>& values, SplitMix& random) {
    std::string text = std::to_string(values.size()) + "\r\n";
    text.reserve(values.size() * 22 + 16);
    size_t index = 0;
    while (index < values.size()) {
        const size_t lineLength = static_cast<size_t>(random.Between(1, 8));
        for (size_t column = 0; column < lineLength && index < values.size(); ++column, ++index) {
            if (column > 0) {
                const int64_t separator = random.Below(16);
                text += separator == 0 ? "\t" : separator == 1 ? "  " : " ";
            }
            AppendValue(text, kind, values[index]);
        }
        text += "\r\n";
    }
    return text;
}

int Usage() {
    std::fprintf(stderr, "usage: generate_input KIND N PATH\nKIND:");
    for (const auto& entry : KIND_NAMES) std::fprintf(stderr, " %s", entry.name);
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Usage();
    const KindName* chosen = nullptr;
    for (const auto& entry : KIND_NAMES) {
        if (std::string_view(argv[1]) == entry.name) chosen = &entry;
    }
    const long count = std::strtol(argv[2], nullptr, 10);
    if (chosen == nullptr || count < 1 || count > 100000) return Usage();

    SplitMix random(chosen->seed * 1000003ULL + static_cast<uint64_t>(count));
    const std::vector<int64_t> values = MakeValues(chosen->kind, static_cast<int32_t>(count), random);
    int64_t total = 0;
    if (!ExpectedTotal(values, total)) {
        std::fprintf(stderr, "generate_input: a sum leaves the signed 64-bit range for %s %ld\n", argv[1], count);
        return 1;
    }
    const std::string text = Layout(chosen->kind, values, random);

    std::FILE* file = std::fopen(argv[3], "wb");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "generate_input: cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(total));
    return 0;
}
