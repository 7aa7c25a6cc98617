// A clean frame state for each test and a standard channel that writes to a
// file in a fresh directory, so that what the frame writes can be read back.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "host/unix/syscalls.h"
#include "runtime/frame_internal.h"
#include "tests/support/temp_dir.h"

namespace korvane::test {

// Reports every descriptor as a character device, as a console would be.
inline int FstatAsCharacterDevice(int fd, struct stat* status) {
    const int result = REAL_POSIX_CALLS.fstat(fd, status);
    if (result == 0) status->st_mode = (status->st_mode & ~S_IFMT) | S_IFCHR;
    return result;
}

class FileChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedLayout_ = processLayout;
        processLayout = {};
        PendingIoCode = 0;
        posixCalls = REAL_POSIX_CALLS;
        StopNumber = 0;
        StopAddress = nullptr;
        StopRecord = nullptr;
        fd_ = open(dir.File("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd_, 0);
        BindOutput(false);
    }

    void TearDown() override {
        close(fd_);
        posixCalls = REAL_POSIX_CALLS;
        processLayout = savedLayout_;
        PendingIoCode = 0;
        StopNumber = 0;
        StopAddress = nullptr;
        StopRecord = nullptr;
    }

    // Binds the channel again, seen as a console or as a plain file.
    void BindOutput(bool asConsole) {
        posixCalls.fstat = asConsole ? FstatAsCharacterDevice : REAL_POSIX_CALLS.fstat;
        BindStandardChannel(channel, ChannelMode::Writing, fd_);
    }

    // All that reached the file once the channel is written out.
    std::string Written() {
        FlushChannel(channel);
        return ReadWholeFile(dir.File("out.txt"));
    }

    TempDir dir;
    TextChannel channel{};

private:
    int fd_ = -1;
    ProcessLayout savedLayout_{};
};

}  // namespace korvane::test
