// What a performance-minded user would write for the task, decimal input
// only: one read of the whole file, a tight parser, a radix sort on the
// bytes that differ, and a merge of the sorted values with a queue of the
// sums. A sum below the last queued one (negative values) is moved back to
// its place, so the queue stays sorted. Used only as a yardstick by the
// benchmark driver.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char* SkipBlanks(const char* at, const char* end) {
    while (at < end && static_cast<unsigned char>(*at) <= ' ') ++at;
    return at;
}

const char* ParseValue(const char* at, int64_t& value) {
    const bool negative = *at == '-';
    at += negative;
    uint64_t magnitude = 0;
    for (unsigned digit; (digit = static_cast<unsigned char>(*at) - '0') <= 9; ++at) magnitude = magnitude * 10 + digit;
    value = static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
    return at;
}

// LSD radix sort by bytes, the sign bit flipped; bytes equal in every value are skipped.
void RadixSort(std::vector<int64_t>& values) {
    const size_t count = values.size();
    std::vector<uint64_t> keys(count);
    std::vector<uint64_t> other(count);
    static uint32_t counts[8][256];
    for (size_t i = 0; i < count; ++i) {
        const uint64_t key = static_cast<uint64_t>(values[i]) ^ (uint64_t{1} << 63);
        keys[i] = key;
        for (int pass = 0; pass < 8; ++pass) ++counts[pass][(key >> (8 * pass)) & 0xFF];
    }
    for (int pass = 0; pass < 8; ++pass) {
        const uint32_t* histogram = counts[pass];
        if (count == 0 || histogram[(keys[0] >> (8 * pass)) & 0xFF] == count) continue;
        uint32_t offsets[256];
        uint32_t start = 0;
        for (int bucket = 0; bucket < 256; ++bucket) {
            offsets[bucket] = start;
            start += histogram[bucket];
        }
        for (size_t i = 0; i < count; ++i) other[offsets[(keys[i] >> (8 * pass)) & 0xFF]++] = keys[i];
        keys.swap(other);
    }
    for (size_t i = 0; i < count; ++i) values[i] = static_cast<int64_t>(keys[i] ^ (uint64_t{1} << 63));
}

int64_t MergeCost(const std::vector<int64_t>& sorted) {
    const size_t count = sorted.size();
    if (count < 2) return 0;
    std::vector<int64_t> sums;
    sums.reserve(count);
    size_t next = 0;
    size_t head = 0;
    uint64_t total = 0;
    auto takeSmallest = [&] {
        if (head < sums.size() && (next == count || sums[head] < sorted[next])) return sums[head++];
        return sorted[next++];
    };
    for (size_t step = 1; step < count; ++step) {
        const int64_t first = takeSmallest();
        const int64_t sum = static_cast<int64_t>(static_cast<uint64_t>(first) + static_cast<uint64_t>(takeSmallest()));
        total += static_cast<uint64_t>(sum);
        size_t place = sums.size();
        sums.push_back(sum);
        while (place > head && sums[place - 1] > sum) {
            sums[place] = sums[place - 1];
            --place;
        }
        sums[place] = sum;
    }
    return static_cast<int64_t>(total);
}

}  // namespace

int main() {
    const int input = open("korvane.in", O_RDONLY);
    if (input < 0) return 1;
    struct stat status {};
    if (fstat(input, &status) != 0) return 1;
    const size_t size = static_cast<size_t>(status.st_size);
    char* text = static_cast<char*>(std::malloc(size + 1));
    if (text == nullptr) return 1;
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(input, text + done, size - done);
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    close(input);
    text[done] = '\0';  // stops the digit loop at the end
    const char* end = text + done;

    int64_t count = 0;
    const char* at = ParseValue(SkipBlanks(text, end), count);
    while (at < end && *at != '\n') ++at;
    std::vector<int64_t> values;
    values.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (int64_t i = 0; i < count; ++i) {
        at = SkipBlanks(at, end);
        int64_t value = 0;
        if (at < end) at = ParseValue(at, value);
        values.push_back(value);
    }
    std::free(text);
    RadixSort(values);

    char line[32];
    const int length = std::snprintf(line, sizeof line, "%lld\r\n", static_cast<long long>(MergeCost(values)));
    const int output = open("korvane.out", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (output < 0) return 1;
    const bool written = write(output, line, static_cast<size_t>(length)) == length;
    close(output);
    return written ? 0 : 1;
}
