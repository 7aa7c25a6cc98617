// The host asks once what a descriptor is and remembers it while the
// descriptor is its own: a file it opened until it closes it, and the
// standard handles. A number closed and taken again by another file is
// asked again.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "host/host.h"
#include "host/unix/syscalls.h"
#include "tests/support/temp_dir.h"

namespace korvane {
namespace {

int fstatCalls = 0;
int fstatError = 0;  // when nonzero, fstat fails with it

int CountedFstat(int fd, struct stat* status) {
    ++fstatCalls;
    if (fstatError != 0) {
        errno = fstatError;
        return -1;
    }
    return REAL_POSIX_CALLS.fstat(fd, status);
}

class DescriptorKinds : public ::testing::Test {
protected:
    void SetUp() override {
        posixCalls = REAL_POSIX_CALLS;
        posixCalls.fstat = CountedFstat;
        fstatCalls = 0;
        fstatError = 0;
        savedInput = dup(0);
        ASSERT_GE(savedInput, 0);
    }
    void TearDown() override {
        dup2(savedInput, 0);
        close(savedInput);
        HostStandardHandle(0);  // what the host knows of it, as it is again
        posixCalls = REAL_POSIX_CALLS;
    }

    // Puts path on the standard input's number (an empty path: a regular
    // file of the test's own), or closes it for null.
    void StandardInputOn(const char* path) {
        if (path == nullptr) {
            close(0);
            return;
        }
        const std::string name = *path != '\0' ? path : dir.File("regular");
        const int fd = open(name.c_str(), O_RDONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(dup2(fd, 0), 0);
        close(fd);
    }

    test::TempDir dir;
    int savedInput = -1;
};

TEST_F(DescriptorKinds, AnOpenedFileIsAskedOnceUntilItIsClosed) {
    const std::string path = dir.File("a.txt");
    OsHandle handle = NO_HANDLE;
    ASSERT_EQ(HostOpenFile(path.c_str(), OsAccess::Write, handle), 0u);
    const int afterOpen = fstatCalls;
    EXPECT_FALSE(HostIsCharacterDevice(handle));
    EXPECT_FALSE(HostIsCharacterDevice(handle));
    EXPECT_EQ(fstatCalls, afterOpen);
    HostClose(handle);

    // The same number, now a device the host did not open: asked again.
    const int device = open("/dev/null", O_RDONLY);
    ASSERT_EQ(device, handle);
    EXPECT_TRUE(HostIsCharacterDevice(device));
    EXPECT_EQ(fstatCalls, afterOpen + 1);
    close(device);
}

// The host remembers the kinds of descriptors 0 to 63; one opened past them
// (a program started with that many open) is asked each time. Either way
// the answers are right, and the number, taken again by a device after the
// file's close, is asked again.
TEST_F(DescriptorKinds, TheTableAtItsEdge) {
    struct EdgeCase {
        int fd;
        bool remembered;
    };
    const EdgeCase cases[] = {{62, true}, {63, true}, {64, false}, {65, false}};
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE("descriptor " + std::to_string(c.fd));
        // Every number below it taken, so that the file opens on it.
        std::vector<int> below;
        for (int fd = open("/dev/null", O_RDONLY); fd >= 0 && fd <= c.fd; fd = open("/dev/null", O_RDONLY)) {
            below.push_back(fd);
            if (fd == c.fd) break;
        }
        ASSERT_FALSE(below.empty());
        ASSERT_EQ(below.back(), c.fd) << "a number below it was free, or it was taken";
        close(below.back());
        below.pop_back();

        const std::string path = dir.File("edge.txt");
        OsHandle handle = NO_HANDLE;
        ASSERT_EQ(HostOpenFile(path.c_str(), OsAccess::Write, handle), 0u);
        EXPECT_EQ(handle, c.fd);
        const int afterOpen = fstatCalls;
        EXPECT_FALSE(HostIsCharacterDevice(handle));
        EXPECT_FALSE(HostIsCharacterDevice(handle));
        EXPECT_EQ(fstatCalls - afterOpen, c.remembered ? 0 : 2);
        HostClose(handle);

        const int device = open("/dev/null", O_RDONLY);
        EXPECT_EQ(device, c.fd);
        EXPECT_TRUE(HostIsCharacterDevice(device));
        EXPECT_EQ(fstatCalls - afterOpen, c.remembered ? 1 : 3);
        close(device);
        for (const int fd : below) close(fd);
    }
}

struct StandardCase {
    const char* name;
    const char* path;  // on the standard input's number; null: closed
    int fstatError;
    bool isHandle;
    bool characterDevice;
};

class StandardHandles : public DescriptorKinds, public ::testing::WithParamInterface<StandardCase> {};

TEST_P(StandardHandles, OneLookTellsWhetherAndWhatItIs) {
    const StandardCase& c = GetParam();
    StandardInputOn(c.path);
    fstatError = c.fstatError;
    const OsHandle handle = HostStandardHandle(0);
    fstatError = 0;
    EXPECT_EQ(handle, c.isHandle ? 0 : NO_HANDLE);
    if (!c.isHandle) return;
    EXPECT_EQ(HostIsCharacterDevice(handle), c.characterDevice);
    // Known from the one look, unless that look failed.
    EXPECT_EQ(fstatCalls, c.fstatError == 0 ? 1 : 2);
}

const StandardCase STANDARD_CASES[] = {
    {"Device", "/dev/null", 0, true, true},
    {"RegularFile", "", 0, true, false},
    {"Closed", nullptr, 0, false, false},
    // A look that fails for another reason leaves the handle, then asked again.
    {"LookFailsWithEio", "/dev/null", EIO, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, StandardHandles, ::testing::ValuesIn(STANDARD_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane
