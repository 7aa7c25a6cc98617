// Helpers shared by the in-process fuzz targets: a read call that serves
// chosen fills, a small deterministic random source, and the report of a
// finding.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "host/unix/syscalls.h"
#include "textio/textio.h"

namespace korvane::fuzz {

// The handle the fuzzed input is read from; no real descriptor has it.
inline constexpr int FAKE_INPUT_FD = 1000;

// Serves the fills in order, one per read call (a fill larger than the
// call asks for is served over several calls); an empty fill answers one
// call with 0 bytes. Past the last fill every call answers 0. Each call can
// be answered with EINTR first, which the host retries.
struct FillServer {
    inline static std::vector<std::string> fills;
    inline static size_t next = 0;
    inline static size_t offset = 0;
    inline static uint64_t interruptPattern = 0;  // bit i: interrupt call i once
    inline static size_t calls = 0;
    inline static size_t smallestAsk = SIZE_MAX;

    static void Reset(std::vector<std::string> newFills, uint64_t newInterruptPattern = 0) {
        fills = std::move(newFills);
        next = 0;
        offset = 0;
        interruptPattern = newInterruptPattern;
        calls = 0;
        smallestAsk = SIZE_MAX;
    }

    static ssize_t Read(int fd, void* buffer, size_t count) {
        if (fd != FAKE_INPUT_FD) {
            errno = EBADF;
            return -1;
        }
        const size_t call = calls++;
        if (call < 64 && (interruptPattern >> call & 1) != 0) {
            errno = EINTR;
            return -1;
        }
        if (count < smallestAsk) smallestAsk = count;
        if (next >= fills.size()) return 0;
        const std::string& fill = fills[next];
        const size_t served = std::min(count, fill.size() - offset);
        std::memcpy(buffer, fill.data() + offset, served);
        offset += served;
        if (offset >= fill.size()) {
            ++next;
            offset = 0;
        }
        return static_cast<ssize_t>(served);
    }
};

// A small deterministic random source (splitmix64).
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // A number from low to high, both included.
    uint32_t Between(uint32_t low, uint32_t high) {
        return low + static_cast<uint32_t>(Next() % (uint64_t{high} - low + 1));
    }

private:
    uint64_t state_;
};

inline uint64_t HashBytes(const uint8_t* data, size_t size) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001B3ull;
    return hash;
}

// Cuts bytes into fills of 1 to 256 bytes; with emptyOneIn above 0, about
// one fill in emptyOneIn is an empty one put between them.
inline std::vector<std::string> RandomFills(std::string_view bytes, Random& random, uint32_t emptyOneIn) {
    std::vector<std::string> fills;
    size_t at = 0;
    while (at < bytes.size()) {
        if (emptyOneIn > 0 && random.Between(1, emptyOneIn) == 1) fills.emplace_back();
        // Small fills are the interesting ones: favour them.
        const uint32_t size = random.Between(0, 3) == 0 ? random.Between(1, 256) : random.Between(1, 8);
        fills.emplace_back(bytes.substr(at, size));
        at += fills.back().size();
    }
    if (emptyOneIn > 0 && random.Between(1, emptyOneIn) == 1) fills.emplace_back();
    return fills;
}

// Reports a finding with the input that caused it and ends the process so
// that libFuzzer keeps the input.
[[noreturn]] inline void Finding(const std::string& what, const uint8_t* data, size_t size) {
    std::fprintf(stderr, "FINDING: %s\ninput (%zu bytes):", what.c_str(), size);
    for (size_t i = 0; i < size && i < 512; ++i) std::fprintf(stderr, " %02X", data[i]);
    std::fprintf(stderr, "%s\n", size > 512 ? " ..." : "");
    std::abort();
}

// Binds the channel to the empty name with the fake handle as standard
// input, so that opening it makes no system call.
inline void OpenFakeInput(TextChannel& channel) {
    StandardInputHandle = FAKE_INPUT_FD;
    StandardOutputHandle = NO_HANDLE;
    StandardErrorHandle = NO_HANDLE;
    PendingIoCode = 0;
    BindChannel(channel, MakeShortText(""));
    OpenForReading(channel);
}

}  // namespace korvane::fuzz
