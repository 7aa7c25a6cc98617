// The best a performance-minded user would write for the task, decimal input
// only and no channel rules: one read of the whole file into a buffer advised
// for huge pages, a parser that takes eight digits at a time, an LSD radix
// sort of value minus minimum with 11-bit digits (only the passes the range
// needs), a run of negative minima merged first as a chain, then the
// two-queue merge (sorted values, sums in the order they are made) with
// unsigned wrapping sums. Used only as a yardstick by the benchmark driver.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "bench/huge_buffer.h"

namespace {

constexpr size_t PAD = 64;  // zero bytes after the text: eight-byte loads stay inside
constexpr int DIGIT_BITS = 11;
constexpr uint32_t BUCKETS = uint32_t{1} << DIGIT_BITS;


uint64_t Load8(const char* at) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

// Eight ASCII digits (first digit in the lowest byte) to their value.
uint64_t EightDigits(uint64_t word) {
    word = ((word & 0x0F0F0F0F0F0F0F0F) * 2561) >> 8;
    word = ((word & 0x00FF00FF00FF00FF) * 6553601) >> 16;
    return ((word & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
}

bool AllDigits(uint64_t word) {
    return (((word & 0xF0F0F0F0F0F0F0F0) | (((word + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) ==
            0x3333333333333333);
}

const char* ParseValue(const char* at, uint64_t& value) {
    while (static_cast<unsigned char>(*at) <= ' ' && *at != '\0') ++at;
    const bool negative = *at == '-';
    at += negative;
    uint64_t magnitude = 0;
    uint64_t word = Load8(at);
    while (AllDigits(word)) {
        magnitude = magnitude * 100000000 + EightDigits(word);
        at += 8;
        word = Load8(at);
    }
    for (unsigned digit; (digit = static_cast<unsigned char>(*at) - '0') <= 9; ++at) magnitude = magnitude * 10 + digit;
    value = negative ? 0 - magnitude : magnitude;
    return at;
}

// Sorts the keys (value minus minimum) with as many 11-bit passes as the range needs.
uint64_t* RadixSort(uint64_t* keys, uint64_t* other, size_t count, uint64_t range) {
    int passes = 0;
    while (passes * DIGIT_BITS < 64 && (range >> (passes * DIGIT_BITS)) != 0) ++passes;
    static uint32_t counts[6][BUCKETS];
    for (size_t i = 0; i < count; ++i)
        for (int pass = 0; pass < passes; ++pass) ++counts[pass][(keys[i] >> (pass * DIGIT_BITS)) & (BUCKETS - 1)];
    for (int pass = 0; pass < passes; ++pass) {
        uint32_t* offsets = counts[pass];
        uint32_t start = 0;
        for (uint32_t bucket = 0; bucket < BUCKETS; ++bucket) {
            const uint32_t size = offsets[bucket];
            offsets[bucket] = start;
            start += size;
        }
        const int shift = pass * DIGIT_BITS;
        for (size_t i = 0; i < count; ++i) other[offsets[(keys[i] >> shift) & (BUCKETS - 1)]++] = keys[i];
        uint64_t* swap = keys;
        keys = other;
        other = swap;
    }
    return keys;
}

// Sums wrap in unsigned arithmetic on purpose: the total is taken modulo 2^64.
uint64_t MergeCost(const uint64_t* keys, size_t count, uint64_t minimum, uint64_t* sums) {
    if (count < 2) return 0;
    auto value = [&](size_t i) { return static_cast<int64_t>(keys[i] + minimum); };
    uint64_t total = 0;
    size_t next = 0;
    size_t head = 0;
    size_t tail = 0;
    // Negative minima: each sum is again the smallest, so they merge as a chain.
    if (value(1) < 0) {
        uint64_t chain = static_cast<uint64_t>(value(0));
        for (next = 1; next < count && value(next) < 0; ++next) {
            chain += static_cast<uint64_t>(value(next));
            total += chain;
        }
        sums[tail++] = chain;
    }
    size_t left = count - next + tail;
    while (left > 1) {
        uint64_t pair[2];
        for (uint64_t& taken : pair) {
            if (head < tail && (next == count || static_cast<int64_t>(sums[head]) < value(next)))
                taken = sums[head++];
            else
                taken = static_cast<uint64_t>(value(next++));
        }
        const uint64_t sum = pair[0] + pair[1];
        total += sum;
        sums[tail++] = sum;
        --left;
    }
    return total;
}

}  // namespace

int main() {
    const int input = open("korvane.in", O_RDONLY);
    if (input < 0) return 1;
    struct stat status {};
    if (fstat(input, &status) != 0) return 1;
    const size_t size = static_cast<size_t>(status.st_size);
    char* text = static_cast<char*>(bench::MapHugeZeroed(size + PAD));
    if (text == nullptr) return 1;
    size_t done = 0;
    while (done < size) {  // one read brings the whole file; the loop only guards against a short read
        const ssize_t got = read(input, text + done, size - done);
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    close(input);

    uint64_t declared = 0;
    const char* at = ParseValue(text, declared);
    while (*at != '\n' && *at != '\0') ++at;
    const size_t count = static_cast<int64_t>(declared) > 0 ? static_cast<size_t>(declared) : 0;
    uint64_t* keys = static_cast<uint64_t*>(bench::MapHugeZeroed(3 * count * sizeof(uint64_t) + 8));
    if (keys == nullptr) return 1;
    uint64_t* other = keys + count;
    uint64_t* sums = other + count;
    int64_t minimum = INT64_MAX;
    int64_t maximum = INT64_MIN;
    for (size_t i = 0; i < count; ++i) {
        at = ParseValue(at, keys[i]);
        const int64_t value = static_cast<int64_t>(keys[i]);
        minimum = value < minimum ? value : minimum;
        maximum = value > maximum ? value : maximum;
    }
    const uint64_t low = static_cast<uint64_t>(minimum);
    for (size_t i = 0; i < count; ++i) keys[i] -= low;
    const uint64_t* sorted = RadixSort(keys, other, count, count ? static_cast<uint64_t>(maximum) - low : 0);
    const uint64_t total = MergeCost(sorted, count, low, sums);

    char line[24];
    char* end = line + sizeof line;
    char* start = end;
    *--start = '\n';
    *--start = '\r';
    uint64_t magnitude = static_cast<int64_t>(total) < 0 ? 0 - total : total;
    do {
        *--start = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (static_cast<int64_t>(total) < 0) *--start = '-';
    const int output = open("korvane.out", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (output < 0) return 1;
    const ssize_t length = end - start;
    const bool written = write(output, start, static_cast<size_t>(length)) == length;
    close(output);
    return written ? 0 : 1;
}
