// Writing through a channel: number texts, widths, and the moments at which
// bytes reach the host.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/textio/channel_fixture.h"

namespace korvane::test {
namespace {

// One case: the field width asked for, the value, and the exact text the file must hold. A width
// narrower than the text, zero or negative leaves the text as it is, and a wider one pads it with
// blanks on the left.
struct NumberCase {
    int32_t width;
    int64_t value;
    std::string text;
};

// Example: -12345 takes six bytes, so width 6 adds nothing and width 7 adds one blank. The width
// of 300 makes more bytes than the 256-byte buffer holds, so its padding crosses a write-out.
const NumberCase INT64_CASES[] = {
    {0, 0, "0"},
    {0, -1, "-1"},
    {0, 10, "10"},
    {0, 1000000, "1000000"},
    {0, std::numeric_limits<int64_t>::max(), "9223372036854775807"},
    {0, std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
    {5, 42, "   42"},
    {3, -12345, "-12345"},
    {6, -12345, "-12345"},
    {7, -12345, " -12345"},
    {-4, 7, "7"},
    {300, 42, std::string(298, ' ') + "42"},
};

TEST_F(ChannelTest, WriteInt64) {
    for (const NumberCase& testCase : INT64_CASES) {
        SCOPED_TRACE("width " + std::to_string(testCase.width) + ", value " + std::to_string(testCase.value));
        OpenOutput();
        WriteInt64(testCase.width, channel, testCase.value);
        // The written bytes can still be held in the buffer, so the file is read back only after
        // the close.
        CloseChannel(channel);
        EXPECT_EQ(PendingIoCode, 0);
        EXPECT_EQ(ReadWholeFile(OutputPath()), testCase.text);
    }
}

// The values are kept in the int64 field and narrowed at the call. 4294967295 is the largest
// uint32 and must print without a sign.
const NumberCase UINT32_CASES[] = {
    {0, 4294967295, "4294967295"},
    {0, 106, "106"},
    {0, 0, "0"},
    {4, 7, "   7"},
};

TEST_F(ChannelTest, WriteUInt32) {
    for (const NumberCase& testCase : UINT32_CASES) {
        SCOPED_TRACE("width " + std::to_string(testCase.width) + ", value " + std::to_string(testCase.value));
        OpenOutput();
        WriteUInt32(testCase.width, channel, static_cast<uint32_t>(testCase.value));
        CloseChannel(channel);
        EXPECT_EQ(PendingIoCode, 0);
        EXPECT_EQ(ReadWholeFile(OutputPath()), testCase.text);
    }
}

// " ab" shows the right alignment. Two blanks for an empty text show that padding is written even
// with no text, and "abc" at width 1 shows that text is never cut.
TEST_F(ChannelTest, WriteTextRightAlignsAndNeverCuts) {
    const struct {
        int32_t width;
        std::string text;
        std::string written;
    } cases[] = {
        {3, "ab", " ab"},
        {2, "", "  "},
        {0, "", ""},
        {-1, "abc", "abc"},
        {1, "abc", "abc"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE("width " + std::to_string(testCase.width) + ", text \"" + testCase.text + "\"");
        OpenOutput();
        WriteText(testCase.width, channel, MakeShortText(testCase.text));
        CloseChannel(channel);
        EXPECT_EQ(ReadWholeFile(OutputPath()), testCase.written);
    }
}

// One call in a case's sequence: count bytes, either as letters through WriteBytes or as blanks.
struct WriteRun {
    int32_t count;
    bool blanks = false;  // WriteBlanks in place of WriteBytes
};

// Host write calls are logged by size and split at the close, so a case shows both when bytes
// leave the buffer and how many leave each time.
struct WriteOutCase {
    const char* name;
    std::vector<WriteRun> runs;
    std::vector<size_t> duringWrites;  // sizes of the write calls before the close
    std::vector<size_t> atClose;       // sizes of the write calls the close adds
};

// The buffer holds 256 bytes, and a full buffer goes out only when one more byte arrives. For
// example, 600 bytes give two writes of 256 during the calls and 600 - 512 = 88 at the close.
// Blanks fill the same buffer as bytes, so 200 bytes and then 100 blanks split as 256 and 44.
const WriteOutCase WRITE_OUT_CASES[] = {
    {"nothing", {{0}}, {}, {}},
    {"256 bytes wait for the close", {{256}}, {}, {256}},
    {"257 bytes", {{257}}, {256}, {1}},
    {"a full buffer goes out with the next byte", {{256}, {1}}, {256}, {1}},
    {"512 bytes", {{512}}, {256}, {256}},
    {"several runs", {{100}, {156}, {0}, {1}}, {256}, {1}},
    {"600 bytes", {{600}}, {256, 256}, {88}},
    {"300 blanks", {{300, true}}, {256}, {44}},
    {"bytes then blanks", {{200}, {100, true}}, {256}, {44}},
};

TEST_F(ChannelTest, BytesReachTheHostOnlyWhenTheBufferOverflowsOrAtClose) {
    for (const WriteOutCase& testCase : WRITE_OUT_CASES) {
        SCOPED_TRACE(testCase.name);
        OpenOutput();
        // The log is cleared so it holds only this case's calls.
        WriteLog::calls.clear();
        posixCalls.write = WriteLog::Record;
        std::string expected;
        for (const WriteRun& run : testCase.runs) {
            if (run.blanks) {
                WriteBlanks(channel, run.count);
                expected += std::string(static_cast<size_t>(run.count), ' ');
            } else {
                std::string bytes;
                // The letters carry on from where the earlier runs stopped, so a byte dropped,
                // doubled or out of order between runs shows up in the file.
                for (int32_t i = 0; i < run.count; ++i) bytes += static_cast<char>('a' + (expected.size() + bytes.size()) % 26);
                WriteBytes(channel, reinterpret_cast<const uint8_t*>(bytes.data()), run.count);
                expected += bytes;
            }
        }
        EXPECT_EQ(WriteLog::Sizes(), testCase.duringWrites);
        // Cleared again so that the next check counts only the writes the close makes.
        WriteLog::calls.clear();
        CloseChannel(channel);
        EXPECT_EQ(WriteLog::Sizes(), testCase.atClose);
        EXPECT_EQ(PendingIoCode, 0);
        EXPECT_EQ(ReadWholeFile(OutputPath()), expected);
        // Puts the real host calls back so the next case opens and writes through them.
        posixCalls = REAL_POSIX_CALLS;
    }
}

TEST_F(ChannelTest, LineEndOnADiskFileWaitsForTheClose) {
    OpenOutput();
    posixCalls.write = WriteLog::Record;
    WriteInt64(0, channel, 42);
    WriteLineEnd(channel);
    EXPECT_TRUE(WriteLog::calls.empty());
    CloseChannel(channel);
    // The line end is CR LF. On a disk file it is held with the number, and the close writes both
    // in a single call.
    EXPECT_EQ(WriteLog::calls, std::vector<std::string>{"42\r\n"});
    EXPECT_EQ(ReadWholeFile(OutputPath()), "42\r\n");
}

// A character device shows each line as it ends, and its handle is never
// closed.
TEST_F(ChannelTest, LineEndOnACharacterDeviceWritesAtOnce) {
    Open("/dev/null", OsAccess::Write);
    ASSERT_EQ(PendingIoCode, 0);
    posixCalls.write = WriteLog::Record;
    // Close calls are logged too, to show that the channel's close never reaches the host for this
    // handle.
    posixCalls.close = CloseLog::Record;
    WriteInt64(0, channel, 42);
    // The number alone stays in the buffer. Only the line end sends it out.
    EXPECT_TRUE(WriteLog::calls.empty());
    WriteLineEnd(channel);
    EXPECT_EQ(WriteLog::calls, std::vector<std::string>{"42\r\n"});

    // The handle is taken before the close so it can be checked and released afterwards.
    const OsHandle handle = channel.handle;
    CloseChannel(channel);
    EXPECT_EQ(PendingIoCode, 0);
    EXPECT_EQ(WriteLog::calls.size(), 1u) << "nothing left for the close";
    EXPECT_EQ(CloseLog::calls, 0);
    // F_GETFD succeeds only on an open descriptor, so this proves the handle is still open after
    // the close.
    EXPECT_GE(fcntl(handle, F_GETFD), 0);
    close(handle);  // what the process would release at its exit
}

TEST_F(ChannelTest, FlushChannelWritesHeldBytesAtOnce) {
    OpenOutput();
    posixCalls.write = WriteLog::Record;
    FlushChannel(channel);
    // FlushChannel on an empty buffer makes no host call at all.
    EXPECT_TRUE(WriteLog::calls.empty()) << "an empty buffer makes no call";
    WriteInt64(0, channel, -5);
    FlushChannel(channel);
    EXPECT_EQ(WriteLog::calls, std::vector<std::string>{"-5"});
    EXPECT_EQ(ReadWholeFile(OutputPath()), "-5");
    CloseChannel(channel);
    // The flush emptied the buffer, so the close adds no second write.
    EXPECT_EQ(WriteLog::calls.size(), 1u);
}

// A host write that takes some bytes, then fails with an errno (or takes
// nothing when that is 0).
struct PartialWrite {
    // The bytes the fake still accepts over all its calls. Each call uses up what it takes.
    inline static size_t accepted = 0;
    // The errno set once the accepted bytes are used up. A value of 0 makes the call return 0
    // instead of failing.
    inline static int error = 0;

    // Example: with 3 accepted and a count of 7, the first call returns 3. The next call returns
    // -1 with the errno set, or 0 when error is 0.
    static ssize_t Write(int, const void*, size_t count) {
        if (accepted > 0) {
            const size_t taken = std::min(accepted, count);
            accepted -= taken;
            return static_cast<ssize_t>(taken);
        }
        if (error == 0) return 0;
        errno = error;
        return -1;
    }
};

// Whether the host refuses, takes part and then refuses, or takes nothing, the flush gives
// IO_WRITE_FAILED and position 0, so the held bytes are dropped. 1234567 is seven bytes, more than
// the 3 taken in the partial cases.
TEST_F(ChannelTest, FailedWriteOutIs101AndEmptiesTheBuffer) {
    const struct {
        const char* name;
        size_t accepted;
        int error;
    } cases[] = {
        {"refused", 0, EBADF},
        {"disk full", 0, ENOSPC},
        {"taken in part, then refused", 3, ENOSPC},
        {"taken in part, then nothing", 3, 0},
        {"nothing taken", 0, 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        OpenOutput();
        PartialWrite::accepted = testCase.accepted;
        PartialWrite::error = testCase.error;
        posixCalls.write = PartialWrite::Write;
        WriteInt64(0, channel, 1234567);
        FlushChannel(channel);
        EXPECT_EQ(PendingIoCode, IO_WRITE_FAILED);
        EXPECT_EQ(channel.position, 0);
        // A pending code makes CloseChannel do nothing, so it is cleared first to let the close
        // run.
        PendingIoCode = 0;
        posixCalls = REAL_POSIX_CALLS;
        CloseChannel(channel);
    }
}

// A host write that refuses its first call and passes the others on.
struct FirstRefused {
    inline static int calls = 0;

    static ssize_t Write(int fd, const void* bytes, size_t count) {
        // Only the first call fails. calls is static, so it is reset at the start of the test.
        if (calls++ == 0) {
            errno = EIO;
            return -1;
        }
        return REAL_POSIX_CALLS.write(fd, bytes, count);
    }
};

// A failed write-out inside one run drops that buffer only; the rest of the
// run still passes through the buffer.
TEST_F(ChannelTest, FailedWriteOutDropsOnlyItsBuffer) {
    FirstRefused::calls = 0;
    OpenOutput();
    posixCalls.write = FirstRefused::Write;
    std::string bytes;
    for (int i = 0; i < 600; ++i) bytes += static_cast<char>('a' + i % 26);
    // 600 bytes cause two write-outs during the call. The first, of bytes 0 to 255, fails and is
    // dropped. The second writes bytes 256 to 511, and the close writes the last 88.
    WriteBytes(channel, reinterpret_cast<const uint8_t*>(bytes.data()), 600);
    EXPECT_EQ(PendingIoCode, IO_WRITE_FAILED);
    // Cleared so the close is not blocked by the pending code and can write the rest.
    PendingIoCode = 0;
    CloseChannel(channel);
    EXPECT_EQ(PendingIoCode, 0);
    EXPECT_EQ(ReadWholeFile(OutputPath()), bytes.substr(256));
}

TEST_F(ChannelTest, WriteToAFullDeviceIs101) {
    // Writes to /dev/full fail with ENOSPC, and as a character device it writes a line out as soon
    // as it ends.
    Open("/dev/full", OsAccess::Write);
    ASSERT_EQ(PendingIoCode, 0);
    const OsHandle handle = channel.handle;
    WriteInt64(0, channel, 7);
    // No host write has been attempted yet, so there is nothing to fail.
    EXPECT_EQ(PendingIoCode, 0) << "held in the buffer";
    WriteLineEnd(channel);
    // The line end sends the held bytes at once, so the failure shows here.
    EXPECT_EQ(PendingIoCode, IO_WRITE_FAILED);
    PendingIoCode = 0;
    WriteInt64(0, channel, 8);
    // The 8 is still held, so the close tries to write it and fails. The channel ends up closed
    // anyway.
    CloseChannel(channel);
    EXPECT_EQ(PendingIoCode, IO_WRITE_FAILED);
    EXPECT_EQ(channel.mode, ChannelMode::Closed) << "closed all the same";
    close(handle);  // a character device is left open by the channel
}

}  // namespace
}  // namespace korvane::test
