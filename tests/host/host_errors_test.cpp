// Host errors as result codes: the table from errno to Windows error numbers,
// MapOsError on top of it, interrupted calls and lock failures.
#include <cerrno>
#include <string>

#include "tests/textio/channel_fixture.h"

namespace korvane::test {
namespace {

// The codes fall in three groups: most errors keep their own number (2 gives 2, 1921 gives 1921),
// 19 to 31 are shifted up by 131 (19 gives 150, 31 gives 162), and 32, 145, 183 and 0x10005 all
// give 5.
TEST_F(ChannelTest, MapOsErrorTable) {
    const struct {
        uint32_t osError;
        uint16_t code;
    } cases[] = {
        {2, 2},     {3, 3},     {4, 4},     {5, 5},     {6, 6},     {18, 18},   {19, 150},  {20, 151},
        {21, 152},  {22, 153},  {23, 154},  {24, 155},  {25, 156},  {26, 157},  {27, 158},  {28, 159},
        {29, 160},  {30, 161},  {31, 162},  {32, 5},    {33, 33},   {87, 87},   {112, 112}, {145, 5},
        {183, 5},   {206, 206}, {1921, 1921}, {0x10005, 5},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE("OS error " + std::to_string(testCase.osError));
        // Cleared before each case, so a code left by an earlier case cannot pass for this one's.
        PendingIoCode = 0;
        MapOsError(testCase.osError);
        EXPECT_EQ(PendingIoCode, testCase.code);
    }
}

// Which hooked host call meets the errno in a case of the table below.
enum class Call { Open, Read, Write };

struct ErrnoCase {
    const char* name;
    int error;
    Call call;
    uint16_t code;
};

// The same errno can give different codes by call: EIO gives 161 on a read but 160 on a write, and
// an errno with no entry of its own gives 162.
const ErrnoCase ERRNO_CASES[] = {
    {"ENOENT", ENOENT, Call::Open, 2},
    {"ENOTDIR", ENOTDIR, Call::Open, 3},
    {"EACCES", EACCES, Call::Open, 5},
    {"EPERM", EPERM, Call::Open, 5},
    {"EISDIR", EISDIR, Call::Open, 5},
    {"EMFILE", EMFILE, Call::Open, 4},
    {"ENFILE", ENFILE, Call::Open, 4},
    {"EBADF", EBADF, Call::Read, 6},
    {"ENOMEM", ENOMEM, Call::Open, 8},
    {"EROFS", EROFS, Call::Open, 150},
    {"EIO on a read", EIO, Call::Read, 161},
    {"EIO on a write", EIO, Call::Write, 160},
    {"ENOSPC", ENOSPC, Call::Write, 112},
    {"EDQUOT", EDQUOT, Call::Write, 112},
    {"ENAMETOOLONG", ENAMETOOLONG, Call::Open, 206},
    {"EEXIST", EEXIST, Call::Open, 5},
    {"ENOTEMPTY", ENOTEMPTY, Call::Open, 5},
    {"ETXTBSY", ETXTBSY, Call::Open, 5},
    {"EINVAL", EINVAL, Call::Open, 87},
    {"ENXIO", ENXIO, Call::Open, 152},
    {"ENODEV", ENODEV, Call::Open, 152},
    {"EFBIG", EFBIG, Call::Write, 223},
    {"ELOOP", ELOOP, Call::Open, 1921},
    {"another errno", EPROTO, Call::Open, 162},
    {"another errno on a read", EOVERFLOW, Call::Read, 162},
};

// Each errno, raised by the host call that meets it, leaves the code of the
// Windows error of the same meaning. A failed write is seen at OsWrite: the
// channel's write-out turns every failure into 101.
TEST_F(ChannelTest, ErrnoTableThroughTheHostCalls) {
    // The Open and Read cases need a real file; the Write case writes to FAKE_INPUT_HANDLE and
    // never opens it.
    WriteWholeFile(dir.File("in.txt"), "1");
    for (const ErrnoCase& testCase : ERRNO_CASES) {
        SCOPED_TRACE(testCase.name);
        StartOver();
        // The errno is set before the hook goes in, so the failing call finds it already there.
        Failing::error = testCase.error;
        switch (testCase.call) {
            case Call::Open:
                posixCalls.open = Failing::Open;
                // The open fails, so the channel is left Closed.
                Open(dir.File("in.txt"), OsAccess::Read);
                EXPECT_EQ(channel.mode, ChannelMode::Closed);
                break;
            case Call::Read: {
                // The open runs on the real calls and must leave no code; only then is read
                // swapped, so the errno is met at the read alone, and the channel ends up at the
                // end of its input.
                Open(dir.File("in.txt"), OsAccess::Read);
                ASSERT_EQ(PendingIoCode, 0);
                posixCalls.read = Failing::Read;
                EXPECT_TRUE(PrepareRead(channel));
                EXPECT_TRUE(AtInputEnd(channel));
                break;
            }
            case Call::Write: {
                posixCalls.write = Failing::Write;
                const uint8_t byte = '1';
                // A failed write reports 0 bytes written.
                EXPECT_EQ(OsWrite(FAKE_INPUT_HANDLE, &byte, 1), 0);
                break;
            }
        }
        EXPECT_EQ(PendingIoCode, testCase.code);
    }
}

TEST_F(ChannelTest, RefusedLockIs5) {
    WriteWholeFile(dir.File("in.txt"), "1");
    // A lock refused with EWOULDBLOCK fails the open with 5, and the descriptor is closed exactly
    // once, as counted by CloseLog.
    Failing::error = EWOULDBLOCK;
    posixCalls.flock = Failing::Flock;
    posixCalls.close = CloseLog::Record;
    Open(dir.File("in.txt"), OsAccess::Read);
    EXPECT_EQ(PendingIoCode, 5);
    EXPECT_EQ(CloseLog::calls, 1) << "the refused descriptor is released";
}

// A file system that keeps no locks still serves its files.
TEST_F(ChannelTest, OtherLockFailuresAreIgnored) {
    // Any of these errors from flock is passed over: the file is still read, and an output still
    // opens with no code.
    for (const int error : {ENOLCK, EOPNOTSUPP, EINVAL}) {
        SCOPED_TRACE(error);
        StartOver();
        Failing::error = error;
        posixCalls.flock = Failing::Flock;
        OpenFileWith("3");
        EXPECT_EQ(ReadOne(channel, 32), Value(3));
        OpenOutput();
        EXPECT_EQ(PendingIoCode, 0);
    }
}

// A read that meets a broken pipe is the end of input, with no code.
TEST_F(ChannelTest, BrokenPipeOnAReadIsTheEndOfInput) {
    // The second chunk is empty and carries EPIPE, so the second read gives 0 where it would
    // otherwise report an error.
    OpenOnChunks({{"5 "}, {"", EPIPE}});
    EXPECT_EQ(ReadOne(channel, 32), Value(5));
    EXPECT_EQ(ReadOne(channel, 32), Value(0));
}

// Host calls that are interrupted once before they do their work.
struct Interrupted {
    // How many of the coming hooked calls fail with EINTR before the real call runs.
    inline static int left = 0;

    static int Open(const char* path, int flags, mode_t mode) {
        return Interrupt() ? -1 : REAL_POSIX_CALLS.open(path, flags, mode);
    }
    static ssize_t Read(int fd, void* buffer, size_t count) {
        return Interrupt() ? -1 : REAL_POSIX_CALLS.read(fd, buffer, count);
    }
    static ssize_t Write(int fd, const void* bytes, size_t count) {
        return Interrupt() ? -1 : REAL_POSIX_CALLS.write(fd, bytes, count);
    }
    static int Flock(int fd, int operation) { return Interrupt() ? -1 : REAL_POSIX_CALLS.flock(fd, operation); }
    static int Ftruncate(int fd, off_t length) { return Interrupt() ? -1 : REAL_POSIX_CALLS.ftruncate(fd, length); }

private:
    // While calls are left, each one uses one up, sets errno to EINTR and makes the caller return
    // -1 without doing the work; once left reaches 0 every call goes straight through.
    static bool Interrupt() {
        if (left == 0) return false;
        --left;
        errno = EINTR;
        return true;
    }
};

TEST_F(ChannelTest, InterruptedCallsAreRetried) {
    const struct {
        const char* name;
        void (*install)();
    } cases[] = {
        {"open", [] { posixCalls.open = Interrupted::Open; }},
        {"read", [] { posixCalls.read = Interrupted::Read; }},
        {"write", [] { posixCalls.write = Interrupted::Write; }},
        {"flock", [] { posixCalls.flock = Interrupted::Flock; }},
        {"ftruncate", [] { posixCalls.ftruncate = Interrupted::Ftruncate; }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        StartOver();
        // With two interruptions and one kind of call hooked per case, the first two calls of that
        // kind fail. Reading -42 back shows they were retried, and left reaching 0 shows both were
        // met.
        Interrupted::left = 2;
        testCase.install();
        WriteWholeFile(OutputPath(), "old");
        Open(OutputPath(), OsAccess::Write);
        WriteInt64(0, channel, -42);
        CloseChannel(channel);
        // Closing the channel must leave no code, so the retries also hid EINTR from the result.
        EXPECT_EQ(PendingIoCode, 0);
        Open(OutputPath(), OsAccess::Read);
        EXPECT_EQ(ReadOne(channel, 64), Value(-42));
        EXPECT_EQ(Interrupted::left, 0) << "both interruptions met";
    }
}

}  // namespace
}  // namespace korvane::test
