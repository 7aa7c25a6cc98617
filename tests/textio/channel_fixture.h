// Shared fixture of the text channel tests: a clean process state for every
// test, a channel whose reads come from chosen chunks, and fakes for the
// host's system calls that record or fail them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

#include "host/unix/syscalls.h"
#include "tests/support/temp_dir.h"
#include "textio/channel_internal.h"

namespace korvane::test {

// The handle a chunk-fed channel reads from; no real descriptor has it.
inline constexpr OsHandle FAKE_INPUT_HANDLE = 1000;

// One answer of the fake read: bytes, or a failure with an errno.
struct ReadChunk {
    std::string bytes;
    int error = 0;
};

// Serves the chunks in order, one per read call; a chunk larger than the
// call asks for is served over several calls. Past the last chunk every
// read reports the end of input.
struct FakeInput {
    inline static std::vector<ReadChunk> chunks;
    inline static size_t next = 0;
    inline static size_t offset = 0;
    inline static std::vector<size_t> askedCounts;

    static void Reset(std::vector<ReadChunk> newChunks) {
        chunks = std::move(newChunks);
        next = 0;
        offset = 0;
        askedCounts.clear();
    }

    static ssize_t Read(int fd, void* buffer, size_t count) {
        if (fd != FAKE_INPUT_HANDLE) {
            errno = EBADF;
            return -1;
        }
        askedCounts.push_back(count);
        if (next >= chunks.size()) return 0;
        const ReadChunk& chunk = chunks[next];
        if (chunk.error != 0) {
            ++next;
            errno = chunk.error;
            return -1;
        }
        const size_t served = std::min(count, chunk.bytes.size() - offset);
        std::memcpy(buffer, chunk.bytes.data() + offset, served);
        offset += served;
        if (offset >= chunk.bytes.size()) {
            ++next;
            offset = 0;
        }
        return static_cast<ssize_t>(served);
    }
};

// Cuts bytes into chunks of the given size (the last may be shorter).
inline std::vector<ReadChunk> SplitEvery(const std::string& bytes, size_t size) {
    std::vector<ReadChunk> chunks;
    for (size_t at = 0; at < bytes.size(); at += size) chunks.push_back({bytes.substr(at, size)});
    return chunks;
}

// Passes writes to the real call and keeps the bytes of each call.
struct WriteLog {
    inline static std::vector<std::string> calls;

    static ssize_t Record(int fd, const void* bytes, size_t count) {
        calls.emplace_back(static_cast<const char*>(bytes), count);
        return REAL_POSIX_CALLS.write(fd, bytes, count);
    }

    static std::vector<size_t> Sizes() {
        std::vector<size_t> sizes;
        for (const auto& call : calls) sizes.push_back(call.size());
        return sizes;
    }
};

// Counts close calls and passes them on.
struct CloseLog {
    inline static int calls = 0;

    static int Record(int fd) {
        ++calls;
        return REAL_POSIX_CALLS.close(fd);
    }
};

// System calls that fail with a chosen errno.
struct Failing {
    inline static int error = 0;

    static int Open(const char*, int, mode_t) { return Fail(); }
    static ssize_t Read(int, void*, size_t) { return Fail(); }
    static ssize_t Write(int, const void*, size_t) { return Fail(); }
    static int Flock(int, int) { return Fail(); }

private:
    static int Fail() {
        errno = error;
        return -1;
    }
};

// What one token read left behind: the value stored and the pending code.
struct Outcome {
    int64_t value;
    uint16_t code;
    bool operator==(const Outcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    return out << "{value " << outcome.value << ", code " << outcome.code << "}";
}

inline constexpr Outcome INVALID_NUMBER{0, IO_INVALID_NUMBER};

constexpr Outcome Value(int64_t value) { return {value, 0}; }

// Reads one token with the reader of the given bit width, then takes the
// code and clears it as the caller's check does.
inline Outcome ReadOne(TextChannel& channel, int bitWidth) {
    int64_t value = 0;
    if (bitWidth == 32) {
        int32_t narrow = 0;
        ReadInt32Token(channel, narrow);
        value = narrow;
    } else {
        ReadInt64Token(channel, value);
    }
    const Outcome outcome{value, PendingIoCode};
    PendingIoCode = 0;
    return outcome;
}

class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        PendingIoCode = 0;
        posixCalls = REAL_POSIX_CALLS;
        savedHandles_[0] = StandardInputHandle;
        savedHandles_[1] = StandardOutputHandle;
        savedHandles_[2] = StandardErrorHandle;
        FakeInput::Reset({});
        WriteLog::calls.clear();
        CloseLog::calls = 0;
        Failing::error = 0;
    }

    void TearDown() override {
        PendingIoCode = 0;
        posixCalls = REAL_POSIX_CALLS;
        if (channel.mode == ChannelMode::Reading || channel.mode == ChannelMode::Writing) {
            CloseChannel(channel);
        }
        PendingIoCode = 0;
        StandardInputHandle = savedHandles_[0];
        StandardOutputHandle = savedHandles_[1];
        StandardErrorHandle = savedHandles_[2];
    }

    // Opens the channel for reading on input that the fake read serves in
    // the given chunks.
    void OpenOnChunks(std::vector<ReadChunk> chunks) {
        if (channel.mode == ChannelMode::Reading || channel.mode == ChannelMode::Writing) {
            CloseChannel(channel);
        }
        FakeInput::Reset(std::move(chunks));
        posixCalls.read = FakeInput::Read;
        StandardInputHandle = FAKE_INPUT_HANDLE;
        BindChannel(channel, MakeShortText(""));
        OpenForReading(channel);
        ASSERT_EQ(PendingIoCode, 0);
    }

    void OpenOnBytes(const std::string& bytes) { OpenOnChunks({{bytes}}); }

    // Binds the channel to a name and opens it; the code is left as is.
    void Open(const std::string& name, OsAccess access) {
        BindChannel(channel, MakeShortText(name));
        if (access == OsAccess::Read) {
            OpenForReading(channel);
        } else {
            OpenForWriting(channel);
        }
    }

    // A file in the test's directory with the given content, opened for reading.
    void OpenFileWith(const std::string& content) {
        WriteWholeFile(dir.File("in.txt"), content);
        Open(dir.File("in.txt"), OsAccess::Read);
        ASSERT_EQ(PendingIoCode, 0);
    }

    // A new file in the test's directory, opened for writing.
    void OpenOutput() {
        Open(OutputPath(), OsAccess::Write);
        ASSERT_EQ(PendingIoCode, 0);
    }

    // A fresh state for the next case of a table.
    void StartOver() {
        TearDown();
        SetUp();
    }

    std::string OutputPath() const { return dir.File("out.txt"); }

    TempDir dir;
    TextChannel channel{};

private:
    OsHandle savedHandles_[3] = {};
};

}  // namespace korvane::test
