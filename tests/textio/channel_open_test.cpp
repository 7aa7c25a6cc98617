// Opening and closing channels: names, refusals, reopening and the
// standard handles.
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/textio/channel_fixture.h"

namespace korvane::test {
namespace {

TEST_F(ChannelTest, FailedOpensLeaveTheChannelClosedAndBound) {
    // A regular file here makes "plain/file" a path through a non-directory, expected to give code
    // 3 like a missing directory.
    WriteWholeFile(dir.File("plain"), "x");
    const struct {
        const char* name;
        std::string path;
        OsAccess access;
        uint16_t code;
    } cases[] = {
        {"missing file", dir.File("missing"), OsAccess::Read, 2},
        {"missing directory", dir.File("missing/file"), OsAccess::Read, 3},
        {"missing directory, writing", dir.File("missing/file"), OsAccess::Write, 3},
        {"a file where a directory should be", dir.File("plain/file"), OsAccess::Read, 3},
        {"a directory, reading", dir.Path(), OsAccess::Read, 5},
        {"a directory, writing", dir.Path(), OsAccess::Write, 5},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Open leaves the code as it is, so each case starts from zero.
        PendingIoCode = 0;
        Open(testCase.path, testCase.access);
        EXPECT_EQ(PendingIoCode, testCase.code);
        EXPECT_EQ(channel.mode, ChannelMode::Closed);
        EXPECT_EQ(channel.handle, NO_HANDLE);
        // A failed open still keeps the name the channel was bound to.
        EXPECT_EQ(std::string(channel.name), testCase.path);
    }
    // Reading a missing file did not create it.
    EXPECT_FALSE(FileExists(dir.File("missing")));
}

// Another process holds the file open and locked until Release.
class LockHolder {
public:
    // The ready pipe carries one byte telling whether the child got its exclusive flock; the child
    // then blocks on the release pipe until the parent closes its end, so the lock lasts until
    // Release.
    explicit LockHolder(const std::string& path) {
        int ready[2];
        int release[2];
        // On a pipe failure no child starts and Locked stays false.
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            const int fd = open(path.c_str(), O_RDONLY);
            const char locked = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 1 : 0;
            if (write(ready[1], &locked, 1) != 1) _exit(1);
            char unused;
            // read returns 0 once the parent's write end is closed, which ends the loop and the
            // child, and the lock with it.
            while (read(release[0], &unused, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        char locked = 0;
        // A child that died before writing gives a short read, so Locked is false.
        locked_ = read(ready[0], &locked, 1) == 1 && locked == 1;
        close(ready[0]);
        releaseFd_ = release[1];
    }
    ~LockHolder() { Release(); }

    bool Locked() const { return locked_; }

    // Closing the write end lets the child exit and waitpid reaps it; releaseFd_ of -1 makes later
    // calls, such as the destructor's, do nothing.
    void Release() {
        if (releaseFd_ < 0) return;
        close(releaseFd_);
        releaseFd_ = -1;
        waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
    int releaseFd_ = -1;
    bool locked_ = false;
};

TEST_F(ChannelTest, FileHeldByAnotherProcessIsRefusedWith5) {
    const std::string path = dir.File("held.txt");
    WriteWholeFile(path, "12");
    LockHolder holder(path);
    ASSERT_TRUE(holder.Locked());

    Open(path, OsAccess::Read);
    EXPECT_EQ(PendingIoCode, 5);
    EXPECT_EQ(channel.mode, ChannelMode::Closed);
    PendingIoCode = 0;
    // Code 5 for writing too, and the file keeps its content, so the refusal comes before any
    // truncation.
    Open(path, OsAccess::Write);
    EXPECT_EQ(PendingIoCode, 5);
    EXPECT_EQ(ReadWholeFile(path), "12") << "a refused open for writing does not empty the file";
    PendingIoCode = 0;

    holder.Release();
    Open(path, OsAccess::Read);
    EXPECT_EQ(PendingIoCode, 0);
    // After Release the same file opens, and its content "12" reads as 12.
    EXPECT_EQ(ReadOne(channel, 32), Value(12));
}

TEST_F(ChannelTest, FileHeldByAChannelKeepsOthersOut) {
    OpenOutput();
    TextChannel other{};
    BindChannel(other, MakeShortText(OutputPath()));
    // A second channel in this process is refused while the first holds the file, and gets in once
    // the first is closed.
    OpenForReading(other);
    EXPECT_EQ(PendingIoCode, 5);
    PendingIoCode = 0;
    CloseChannel(channel);
    OpenForReading(other);
    EXPECT_EQ(PendingIoCode, 0);
    CloseChannel(other);
}

TEST_F(ChannelTest, OpenForWritingEmptiesTheFileAtOnce) {
    WriteWholeFile(OutputPath(), "old content");
    posixCalls.write = WriteLog::Record;
    OpenOutput();
    EXPECT_EQ(ReadWholeFile(OutputPath()), "");
    CloseChannel(channel);
    EXPECT_EQ(PendingIoCode, 0);
    // Closing a channel with no held bytes makes no write call.
    EXPECT_TRUE(WriteLog::calls.empty());
    EXPECT_EQ(ReadWholeFile(OutputPath()), "");
}

TEST_F(ChannelTest, OpenedFilesAreCloseOnExec) {
    OpenFileWith("1");
    EXPECT_NE(fcntl(channel.handle, F_GETFD) & FD_CLOEXEC, 0);
}

// A file opened for reading cannot be written through its handle, and one
// opened for writing cannot be read.
TEST_F(ChannelTest, OpenModesGiveOnlyTheAccessAskedFor) {
    OpenFileWith("1");
    EXPECT_EQ(fcntl(channel.handle, F_GETFL) & O_ACCMODE, O_RDONLY);
    CloseChannel(channel);
    WriteWholeFile(OutputPath(), "old");
    OpenOutput();
    EXPECT_EQ(fcntl(channel.handle, F_GETFL) & O_ACCMODE, O_WRONLY);
    EXPECT_EQ(fcntl(channel.handle, F_GETFL) & O_APPEND, 0);
}

// The write-out before the new open fails: the old handle is released all
// the same (and its lock with it), the new one too, and the channel is left
// Closed with the failure's code.
TEST_F(ChannelTest, ReopenAfterAFailedCloseReleasesTheOldHandle) {
    OpenOutput();
    const OsHandle oldHandle = channel.handle;
    // The 99 is held in the channel, not yet written, so the reopen has to write it out first and
    // meets the failing write.
    WriteInt64(0, channel, 99);
    Failing::error = ENOSPC;
    posixCalls.write = Failing::Write;
    posixCalls.close = CloseLog::Record;
    OpenForWriting(channel);
    EXPECT_EQ(PendingIoCode, IO_WRITE_FAILED);
    EXPECT_EQ(CloseLog::calls, 2) << "the old handle and the new one";
    EXPECT_EQ(channel.mode, ChannelMode::Closed);
    EXPECT_EQ(channel.handle, NO_HANDLE);
    // fcntl fails on a descriptor that is no longer open.
    EXPECT_LT(fcntl(oldHandle, F_GETFD), 0);

    PendingIoCode = 0;
    // Real calls again, so the other channel's open shows whether any lock remained.
    posixCalls = REAL_POSIX_CALLS;
    TextChannel other{};
    BindChannel(other, MakeShortText(OutputPath()));
    OpenForReading(other);
    EXPECT_EQ(PendingIoCode, 0) << "no handle left holding the file";
    CloseChannel(other);
}

TEST_F(ChannelTest, ReopenForReadingStartsAgainFromTheFirstByte) {
    OpenFileWith("1 2 3");
    EXPECT_EQ(ReadOne(channel, 32), Value(1));
    EXPECT_EQ(ReadOne(channel, 32), Value(2));
    posixCalls.close = CloseLog::Record;
    OpenForReading(channel);
    EXPECT_EQ(PendingIoCode, 0);
    EXPECT_EQ(CloseLog::calls, 1) << "the old handle is released";
    EXPECT_EQ(ReadOne(channel, 32), Value(1));
}

TEST_F(ChannelTest, ReopenForWritingWritesOutHeldBytesFirst) {
    OpenOutput();
    posixCalls.write = WriteLog::Record;
    posixCalls.close = CloseLog::Record;
    WriteInt64(0, channel, 99);
    OpenForWriting(channel);
    EXPECT_EQ(PendingIoCode, 0);
    // The held 99 goes out in a single write call before the old handle is closed.
    EXPECT_EQ(WriteLog::calls, std::vector<std::string>{"99"});
    EXPECT_EQ(CloseLog::calls, 1);
    EXPECT_EQ(ReadWholeFile(OutputPath()), "") << "opened afresh, so emptied again";
    WriteInt64(0, channel, 5);
    CloseChannel(channel);
    EXPECT_EQ(ReadWholeFile(OutputPath()), "5");
}

TEST_F(ChannelTest, SameRecordReadsThenWritesAnotherFile) {
    OpenFileWith("4");
    EXPECT_EQ(ReadOne(channel, 32), Value(4));
    CloseChannel(channel);
    EXPECT_EQ(channel.mode, ChannelMode::Closed);
    EXPECT_EQ(channel.handle, NO_HANDLE);
    OpenOutput();
    WriteInt64(0, channel, 8);
    WriteLineEnd(channel);
    CloseChannel(channel);
    EXPECT_EQ(PendingIoCode, 0);
    // WriteLineEnd writes CR LF, and the record needs no reset between reading one file and
    // writing another.
    EXPECT_EQ(ReadWholeFile(OutputPath()), "8\r\n");
}

// Counts open calls and passes them to the real one, to show when no file is opened at all.
struct CountingOpen {
    inline static int calls = 0;

    static int Open(const char* path, int flags, mode_t mode) {
        ++calls;
        return REAL_POSIX_CALLS.open(path, flags, mode);
    }
};

// The empty name stands for standard input and output; closing the channel
// leaves them open.
TEST_F(ChannelTest, EmptyNameUsesTheStandardHandles) {
    // The counter is static and outlives each test, so it starts at zero here.
    CountingOpen::calls = 0;
    posixCalls.open = CountingOpen::Open;
    int input[2];
    int output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    ASSERT_EQ(write(input[1], "12 34", 5), 5);
    // Closing the write end lets the reader see the end of input after "34".
    close(input[1]);
    StandardInputHandle = input[0];
    StandardOutputHandle = output[1];

    Open("", OsAccess::Read);
    EXPECT_EQ(PendingIoCode, 0);
    EXPECT_EQ(channel.handle, input[0]);
    EXPECT_EQ(ReadOne(channel, 32), Value(12));
    EXPECT_EQ(ReadOne(channel, 32), Value(34));
    CloseChannel(channel);
    // fcntl still succeeds, so closing the channel left the standard input descriptor open.
    EXPECT_GE(fcntl(input[0], F_GETFD), 0);

    Open("", OsAccess::Write);
    EXPECT_EQ(channel.handle, output[1]);
    WriteInt64(0, channel, 42);
    WriteLineEnd(channel);
    CloseChannel(channel);
    EXPECT_EQ(PendingIoCode, 0);
    EXPECT_GE(fcntl(output[1], F_GETFD), 0);
    char received[8] = {};
    // The pipe holds exactly the four bytes "42\r\n"; the zeroed buffer ends the string.
    EXPECT_EQ(read(output[0], received, sizeof received), 4);
    EXPECT_EQ(std::string(received), "42\r\n");
    // Neither open went through the open call: the empty name used the standard handles.
    EXPECT_EQ(CountingOpen::calls, 0);

    // The test closes its pipe descriptors itself, since the channel leaves them open.
    for (const int fd : {input[0], output[0], output[1]}) close(fd);
}

}  // namespace
}  // namespace korvane::test
