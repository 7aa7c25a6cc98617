// The best a performance-minded user would write for the task, decimal input
// only and no channel rules: one read of the whole file into a buffer on huge
// pages that also holds the work arrays; token starts found from a mask of 64
// bytes at a time (tuned_token_mask_*.h), each token's length from one
// eight-byte word and its digits converted eight at a time, with no loop per
// digit; on the way a note of whether the values came sorted or reversed (then
// no sort at all). Otherwise one pass puts the values into buckets by the top
// bits of value minus minimum and an insertion sort, a swap by selects for
// most values, finishes within the buckets; an LSD radix sort with as few
// passes as the range allows takes over when the buckets are uneven. A run of
// negative minima is merged first as a chain, then the two-queue merge
// (sorted values, sums in the order they are made) takes two at a step: runs
// from one queue in a tight loop, mixed steps by selects, with unsigned
// wrapping sums. On 64-bit x86 Linux it makes its system calls itself and
// has its own entry point, so no C library start-up runs (tuned_system.h);
// elsewhere it is linked statically where the toolchain allows. Used only as
// a yardstick by the benchmark driver.
#include <cstdint>
#include <cstring>

#include "bench/tuned_system.h"
// The build names the header with TokenBytes for this processor.
#include TUNED_TOKEN_MASK

namespace {

constexpr size_t PAD = 64;  // zero bytes after the text: the 64-byte masks and word loads stay inside
constexpr int MAX_DIGIT_BITS = 13;
constexpr uint32_t DIGIT_BUCKETS = uint32_t{1} << MAX_DIGIT_BITS;
constexpr int MAX_BUCKET_BITS = 17;
constexpr size_t COUNT_SLOTS = size_t{1} << MAX_BUCKET_BITS;  // zeroed counters for either sort
static_assert(COUNT_SLOTS >= 5 * DIGIT_BUCKETS);
constexpr uint64_t ZEROS = 0x3030303030303030;

uint64_t Load8(const char* at) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

// Eight digit values 0..9 (first digit in the lowest byte) to their number.
uint64_t EightDigits(uint64_t word) {
    word = (word * 2561) >> 8;
    word = ((word & 0x00FF00FF00FF00FF) * 6553601) >> 16;
    return ((word & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
}

// Bytes already xor-ed with '0': digits are 0..9, every other ASCII byte 10
// or more. High bit set in each byte that is no digit.
uint64_t NonDigits(uint64_t digits) { return ((digits + 0x7676767676767676) | digits) & 0x8080808080808080; }

// The first `length` (0..7) digit values of the word as a number: shifted to
// the top, the bytes below become leading zeros.
uint64_t LeadingDigits(uint64_t digits, unsigned length) {
    return EightDigits((digits << 1) << (63 - 8 * length));
}

constexpr uint64_t POWERS[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// A token's value, from its first byte on: an optional minus and the
// digits. Moves `at` past them.
[[gnu::always_inline]] inline uint64_t ParseToken(const char*& at) {
    const uint64_t negative = *at == '-';
    at += negative;
    uint64_t magnitude;
    const uint64_t first = Load8(at) ^ ZEROS;
    const uint64_t firstEnd = NonDigits(first);
    if (firstEnd != 0) {
        const unsigned length = __builtin_ctzll(firstEnd) >> 3;
        magnitude = LeadingDigits(first, length);
        at += length;
    } else {
        const uint64_t second = Load8(at + 8) ^ ZEROS;
        const uint64_t secondEnd = NonDigits(second);
        magnitude = EightDigits(first);
        if (secondEnd != 0) {
            const unsigned length = __builtin_ctzll(secondEnd) >> 3;
            magnitude = magnitude * POWERS[length] + LeadingDigits(second, length);
            at += 8 + length;
        } else {
            magnitude = magnitude * 100000000 + EightDigits(second);
            at += 16;
            // Longer tokens (zero-padded ones): eight digits a step, then the rest.
            uint64_t word = Load8(at) ^ ZEROS;
            uint64_t end = NonDigits(word);
            while (end == 0) {
                magnitude = magnitude * 100000000 + EightDigits(word);
                at += 8;
                word = Load8(at) ^ ZEROS;
                end = NonDigits(word);
            }
            const unsigned length = __builtin_ctzll(end) >> 3;
            magnitude = magnitude * POWERS[length] + LeadingDigits(word, length);
            at += length;
        }
    }
    return (magnitude ^ (0 - negative)) + negative;  // wraps on purpose: two's-complement negation
}

// Skips blanks and line ends, then reads a token.
const char* ParseValue(const char* at, uint64_t& value) {
    uint64_t above = (Load8(at) + 0x5F5F5F5F5F5F5F5F) & 0x8080808080808080;  // bytes above ' '
    while (above == 0) {
        if (*at == '\0') break;  // the zeros after the text: no value left
        at += 8;
        above = (Load8(at) + 0x5F5F5F5F5F5F5F5F) & 0x8080808080808080;
    }
    at += above ? __builtin_ctzll(above) >> 3 : 0;
    value = ParseToken(at);
    return at;
}

// Bytes for the work arrays of `count` values: the values, the sort's
// scratch (which holds the sums afterwards), each with two slots more for the
// merge's end marks, and the sorts' counters.
size_t WorkBytes(size_t count) { return 2 * (count + 2) * sizeof(uint64_t) + COUNT_SLOTS * sizeof(uint32_t); }

struct Input {
    const char* text;  // followed by zero bytes
    size_t size;
    uint64_t* work;    // room for WorkBytes(workCount) right behind the text, so both share huge pages
    size_t workCount;
};

// The whole of korvane.in in one read; a null text on failure.
Input ReadInput() {
    const int input = tuned::OpenInput();
    if (input < 0) return {};
    const int64_t size = tuned::FileSize(input);
    if (size < 0) return {};
    const size_t textBytes = (static_cast<size_t>(size) + PAD + 7) & ~size_t{7};
    const size_t workCount = (static_cast<size_t>(size) + 1) / 2;  // a digit and a separator each
    char* text = static_cast<char*>(tuned::MapZeroed(textBytes + WorkBytes(workCount)));
    if (text == nullptr) return {};
    int64_t done = 0;
    while (done < size) {  // one read brings the whole file; the loop only guards against a short read
        const int64_t got = tuned::Read(input, text + done, static_cast<size_t>(size - done));
        if (got <= 0) break;
        done += got;
    }
    tuned::Close(input);
    return {text, static_cast<size_t>(size), reinterpret_cast<uint64_t*>(text + textBytes), workCount};
}

// Puts the values in order of their top bits (value minus `low`, one or two
// buckets a value), then finishes with an insertion sort, which moves each
// value only within its bucket. False, with `counts` zeroed again, when the
// buckets are so uneven that the insertion sort could take long.
bool BucketSort(const uint64_t* values, uint64_t* out, uint32_t* counts, size_t count, uint64_t low, uint64_t range) {
    int bucketBits = 4;
    while (bucketBits < MAX_BUCKET_BITS && (size_t{1} << (bucketBits + 1)) <= 2 * count) ++bucketBits;
    const int bits = 64 - __builtin_clzll(range);
    const int shift = bits > bucketBits ? bits - bucketBits : 0;
    const size_t buckets = static_cast<size_t>(range >> shift) + 1;
    for (size_t i = 0; i < count; ++i) ++counts[(values[i] - low) >> shift];
    uint32_t start = 0;
    uint64_t moves = 0;  // the insertion sort's work is at most the sum of squared bucket sizes
    for (size_t bucket = 0; bucket < buckets; ++bucket) {
        const uint32_t size = counts[bucket];
        counts[bucket] = start;
        start += size;
        moves += uint64_t{size} * size;
    }
    if (shift != 0 && moves > 16 * uint64_t{count}) {
        for (size_t bucket = 0; bucket < buckets; ++bucket) counts[bucket] = 0;
        return false;
    }
    for (size_t i = 0; i < count; ++i) out[counts[(values[i] - low) >> shift]++] = values[i];
    if (shift == 0) return true;  // one value a bucket: sorted already
    // Most values stay or swap with the one before: a swap by selects, with
    // the larger value carried in a register; a branch only where a value
    // moves further.
    int64_t carried = static_cast<int64_t>(out[0]);
    for (size_t i = 1; i < count; ++i) {
        const int64_t held = static_cast<int64_t>(out[i]);
        const bool swap = carried > held;
        const bool further = swap & (static_cast<int64_t>(out[i - 2 + (i < 2)]) > held);
        out[i - 1] = static_cast<uint64_t>(swap ? held : carried);
        out[i] = static_cast<uint64_t>(swap ? carried : held);
        carried = swap ? carried : held;
        if (further) {
            size_t hole = i - 1;
            while (hole > 0 && static_cast<int64_t>(out[hole - 1]) > held) {
                out[hole] = out[hole - 1];
                --hole;
            }
            out[hole] = static_cast<uint64_t>(held);
        }
    }
    return true;
}

// Sorts the values by value minus `low`, with the fewest passes of equal
// digits (at most MAX_DIGIT_BITS bits) that cover the range; the first pass
// takes the minimum off, the last adds it back. Returns where the values end
// up (`values` or `other`).
uint64_t* RadixSort(uint64_t* values, uint64_t* other, uint32_t* allCounts, size_t count, uint64_t low,
                    uint64_t range) {
    auto counts = [&](int pass) { return allCounts + pass * DIGIT_BUCKETS; };
    const int bits = range == 0 ? 0 : 64 - __builtin_clzll(range);
    const int passes = (bits + MAX_DIGIT_BITS - 1) / MAX_DIGIT_BITS;
    if (passes == 0) return values;  // all values equal
    const int digitBits = (bits + passes - 1) / passes;
    const uint64_t mask = (uint64_t{1} << digitBits) - 1;
    const uint32_t buckets = uint32_t{1} << digitBits;
    for (size_t i = 0; i < count; ++i) {
        const uint64_t key = values[i] - low;
        for (int pass = 0; pass < passes; ++pass) ++counts(pass)[(key >> (pass * digitBits)) & mask];
    }
    for (int pass = 0; pass < passes; ++pass) {
        uint32_t* offsets = counts(pass);
        uint32_t start = 0;
        for (uint32_t bucket = 0; bucket < buckets; ++bucket) {
            const uint32_t size = offsets[bucket];
            offsets[bucket] = start;
            start += size;
        }
    }
    if (passes == 1) {
        for (size_t i = 0; i < count; ++i) other[counts(0)[(values[i] - low) & mask]++] = values[i];
        return other;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint64_t key = values[i] - low;
        other[counts(0)[key & mask]++] = key;
    }
    uint64_t* from = other;
    uint64_t* to = values;
    for (int pass = 1; pass < passes - 1; ++pass) {
        const int shift = pass * digitBits;
        uint32_t* offsets = counts(pass);
        for (size_t i = 0; i < count; ++i) to[offsets[(from[i] >> shift) & mask]++] = from[i];
        uint64_t* swap = from;
        from = to;
        to = swap;
    }
    const int shift = (passes - 1) * digitBits;
    uint32_t* offsets = counts(passes - 1);
    for (size_t i = 0; i < count; ++i) to[offsets[from[i] >> shift]++] = from[i] + low;
    return to;
}

constexpr int64_t NONE = INT64_MAX;  // the head of a queue that has run out

// Sums wrap in unsigned arithmetic on purpose: the total is taken modulo 2^64.
// `values` are sorted, with room for two more; `sums` has room for count + 2.
uint64_t MergeCost(uint64_t* values, size_t count, uint64_t* sums, bool bounded) {
    if (count < 2) return 0;
    auto value = [&](size_t i) { return static_cast<int64_t>(values[i]); };
    uint64_t total = 0;
    size_t next = 0;
    size_t head = 0;
    size_t tail = 0;
    // Negative minima: each sum is again the smallest, so they merge as a chain.
    if (value(1) < 0) {
        uint64_t chain = values[0];
        for (next = 1; next < count && value(next) < 0; ++next) {
            chain += values[next];
            total += chain;
        }
        sums[tail++] = chain;
    }
    size_t left = count - next + tail;
    if (bounded) {
        // No sum comes near the largest value, which then marks an empty queue.
        // Each step takes the two smallest heads at once; a tie goes to the values.
        values[count] = values[count + 1] = NONE;
        sums[tail] = sums[tail + 1] = NONE;
        auto append = [&](uint64_t sum) {
            total += sum;
            sums[tail] = sum;
            sums[tail + 2] = static_cast<uint64_t>(NONE);
            ++tail;
            --left;
        };
        while (left > 1) {
            // Runs where both come from one queue: their sums do not wait on
            // each other, and the loop's test is the only branch.
            while (left > 1 && value(next + 1) <= static_cast<int64_t>(sums[head])) {
                append(values[next] + values[next + 1]);
                next += 2;
            }
            while (left > 1 && static_cast<int64_t>(sums[head + 1]) < value(next)) {
                append(sums[head] + sums[head + 1]);
                head += 2;
            }
            if (left <= 1) break;
            const int64_t value0 = value(next);
            const int64_t value1 = value(next + 1);
            const int64_t sum0 = static_cast<int64_t>(sums[head]);
            const int64_t sum1 = static_cast<int64_t>(sums[head + 1]);
            const bool sumFirst = sum0 < value0;
            const int64_t first = sumFirst ? sum0 : value0;
            const int64_t otherSum = sumFirst ? sum1 : sum0;
            const int64_t otherValue = sumFirst ? value0 : value1;
            const bool sumSecond = otherSum < otherValue;
            const int64_t second = sumSecond ? otherSum : otherValue;
            const size_t fromSums = size_t{sumFirst} + size_t{sumSecond};
            head += fromSums;
            next += 2 - fromSums;
            append(static_cast<uint64_t>(first) + static_cast<uint64_t>(second));
        }
        return total;
    }
    while (left > 1) {
        uint64_t pair[2];
        for (uint64_t& taken : pair) {
            if (head < tail && (next == count || static_cast<int64_t>(sums[head]) < value(next)))
                taken = sums[head++];
            else
                taken = values[next++];
        }
        const uint64_t sum = pair[0] + pair[1];
        total += sum;
        sums[tail++] = sum;
        --left;
    }
    return total;
}

}  // namespace

int TunedMain() {
    const Input input = ReadInput();
    const char* text = input.text;
    if (text == nullptr) return 1;

    uint64_t declared = 0;
    const char* at = ParseValue(text, declared);
    while (*at != '\n' && *at != '\0') ++at;
    const size_t count = static_cast<int64_t>(declared) > 0 ? static_cast<size_t>(declared) : 0;
    // A count beyond what the text can hold reads zeros for the missing values.
    uint64_t* values =
        count <= input.workCount ? input.work : static_cast<uint64_t*>(tuned::MapZeroed(WorkBytes(count)));
    if (values == nullptr) return 1;
    uint64_t* other = values + count + 2;
    uint32_t* counts = reinterpret_cast<uint32_t*>(other + count + 2);
    int64_t minimum = INT64_MAX;
    int64_t maximum = INT64_MIN;
    size_t rises = 0;
    size_t falls = 0;
    int64_t previous = 0;
    // Token starts come from a mask of 64 bytes at a time, so that each token
    // is read from its own start, not from where the one before it ended.
    const char* const textEnd = text + input.size;
    size_t parsed = 0;
    uint64_t carry = 0;  // whether the byte before the block belongs to a token
    for (const char* block = at; parsed < count && block < textEnd; block += 64) {
        const uint64_t tokens = tuned::TokenBytes(block);
        uint64_t starts = tokens & ~((tokens << 1) | carry);
        carry = tokens >> 63;
        for (; starts != 0 && parsed < count; starts &= starts - 1) {
            const char* token = block + __builtin_ctzll(starts);
            const uint64_t word = ParseToken(token);
            values[parsed++] = word;
            const int64_t value = static_cast<int64_t>(word);
            minimum = value < minimum ? value : minimum;
            maximum = value > maximum ? value : maximum;
            rises += value > previous;
            falls += value < previous;
            previous = value;
        }
    }
    for (; parsed < count; ++parsed) {  // a text short of values reads zeros for the rest
        minimum = 0 < minimum ? 0 : minimum;
        maximum = 0 > maximum ? 0 : maximum;
        rises += 0 > previous;
        falls += 0 < previous;
        previous = 0;
    }
    if (count != 0) falls -= static_cast<int64_t>(values[0]) < 0;  // the first value's comparison with 0
    if (count != 0) rises -= static_cast<int64_t>(values[0]) > 0;
    const uint64_t low = static_cast<uint64_t>(minimum);
    uint64_t* sorted = values;
    uint64_t* sums = other;
    if (falls != 0 && rises == 0) {
        for (size_t i = 0; i < count; ++i) other[count - 1 - i] = values[i];
        sorted = other;
        sums = values;
    } else if (falls != 0) {
        const uint64_t range = static_cast<uint64_t>(maximum) - low;
        sorted = BucketSort(values, other, counts, count, low, range)
                     ? other
                     : RadixSort(values, other, counts, count, low, range);
        sums = sorted == values ? other : values;
    }
    // With every value's size below 2^62 / count no sum reaches the largest value.
    const int64_t bound = count != 0 ? (INT64_C(1) << 62) / static_cast<int64_t>(count) : 0;
    const bool bounded = minimum > -bound && maximum < bound;
    const uint64_t total = MergeCost(sorted, count, sums, bounded);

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
    const int output = tuned::OpenOutput();
    if (output < 0) return 1;
    const int64_t length = end - start;
    const bool written = tuned::Write(output, start, static_cast<size_t>(length)) == length;
    tuned::Close(output);
    return written ? 0 : 1;
}
