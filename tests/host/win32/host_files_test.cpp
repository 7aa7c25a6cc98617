// The Windows host's files: the open's arguments as the channel gives them,
// the system's error numbers passed on unchanged into the result codes,
// sharing refused, and the calls' failures through the replaceable table.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "host/win32/handles.h"
#include "host/win32/win32_calls.h"
#include "textio/channel_internal.h"

namespace korvane {
namespace {

// Each test gets a fresh directory under the system temp path, and TearDown puts back the real
// call table, so a fake that a test installs in win32Calls does not reach the next test.
class Win32HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        char base[MAX_PATH];
        ASSERT_NE(GetTempPathA(sizeof base, base), 0u);
        // The process id keeps concurrent runs apart, and the static counter keeps tests in one
        // run apart: process 1234 gets "korvane-host-1234-0" for its first test, then
        // "korvane-host-1234-1".
        dir_ = std::string(base) + "korvane-host-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(counter_++);
        ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr));
        // PendingIoCode is shared state, so it is cleared here; each check of it then sees only
        // the code that this test's own calls set.
        PendingIoCode = 0;
    }
    void TearDown() override {
        win32Calls = REAL_WIN32_CALLS;
        // Each name gets both calls because a test may leave "sub" as a directory or "a.txt" as a
        // file. The call that doesn't fit just fails. Both are emptied first, since
        // RemoveDirectoryA on dir_ fails while anything is left inside.
        for (const char* name : {"\\a.txt", "\\sub"}) {
            DeleteFileA((dir_ + name).c_str());
            RemoveDirectoryA((dir_ + name).c_str());
        }
        RemoveDirectoryA(dir_.c_str());
    }
    std::string Path(const char* name) const { return dir_ + "\\" + name; }
    // CREATE_ALWAYS truncates any earlier file of that name. The text goes in without its
    // terminator, and the handle is closed before returning, so the host's own open isn't refused.
    void MakeFile(const char* name, const char* text) {
        const HANDLE file = CreateFileA(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
        CloseHandle(file);
    }

    std::string dir_;
    static inline int counter_ = 0;
};

TEST_F(Win32HostTest, OpenFailuresGiveTheSystemsNumbers) {
    OsHandle handle = 0;
    // These are Windows error numbers, passed through unchanged: 2 for a missing file, 3 for a
    // missing directory, and 5 for a directory opened as a file.
    EXPECT_EQ(HostOpenFile(Path("missing.txt").c_str(), OsAccess::Read, handle), 2u);
    // A failed open overwrites the 0 that handle held with NO_HANDLE.
    EXPECT_EQ(handle, NO_HANDLE);
    EXPECT_EQ(HostOpenFile(Path("no-dir\\a.txt").c_str(), OsAccess::Read, handle), 3u);
    ASSERT_TRUE(CreateDirectoryA(Path("sub").c_str(), nullptr));
    EXPECT_EQ(HostOpenFile(Path("sub").c_str(), OsAccess::Read, handle), 5u);
}

TEST_F(Win32HostTest, AFileHeldElsewhereIsRefusedAsSharingViolation) {
    MakeFile("a.txt", "1 2");
    // The other handle allows full sharing, but the host opens with share mode 0 (see
    // OpensWithoutSharingAndInheritable), so the two opens conflict.
    const HANDLE held =
        CreateFileA(Path("a.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    OsHandle handle = 0;
    EXPECT_EQ(HostOpenFile(Path("a.txt").c_str(), OsAccess::Read, handle), OS_ERROR_SHARING_VIOLATION);
    CloseHandle(held);

    // And while the program holds it, nobody else opens it.
    ASSERT_EQ(HostOpenFile(Path("a.txt").c_str(), OsAccess::Read, handle), 0u);
    const HANDLE other = CreateFileA(Path("a.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(other, INVALID_HANDLE_VALUE);
    // GetLastError is read straight after the failed CreateFileA, before any other call can change
    // it.
    EXPECT_EQ(GetLastError(), 32u);
    HostClose(handle);
}

TEST_F(Win32HostTest, ReadWriteAndCutToZero) {
    MakeFile("a.txt", "old contents");
    OsHandle handle = 0;
    // Opening for write creates or truncates, so "old contents" is gone before the 4 bytes are
    // written. Reading back then gives exactly "12\r\n", with no conversion of the line end.
    ASSERT_EQ(HostOpenFile(Path("a.txt").c_str(), OsAccess::Write, handle), 0u);
    int32_t done = -1;
    EXPECT_EQ(HostWrite(handle, reinterpret_cast<const uint8_t*>("12\r\n"), 4, done), 0u);
    EXPECT_EQ(done, 4);
    EXPECT_FALSE(HostIsCharacterDevice(handle));
    HostClose(handle);
    ASSERT_EQ(HostOpenFile(Path("a.txt").c_str(), OsAccess::Read, handle), 0u);
    uint8_t buffer[256];
    EXPECT_EQ(HostRead(handle, buffer, 256, done), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(done)), "12\r\n");
    // At end of file a read succeeds with done set to 0, which is how the end of input shows.
    EXPECT_EQ(HostRead(handle, buffer, 256, done), 0u);
    EXPECT_EQ(done, 0);
    HostClose(handle);
}

TEST_F(Win32HostTest, TheNullDeviceIsACharacterDevice) {
    const HANDLE device = CreateFileA("NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    // FromWindowsHandle turns the raw handle into the host's OsHandle form.
    EXPECT_TRUE(HostIsCharacterDevice(FromWindowsHandle(device)));
    CloseHandle(device);
}

// Holds the values that RecordingCreateFile copies out of the SECURITY_ATTRIBUTES while the call
// lasts, so the test never keeps the caller's pointer.
struct OpenArguments {
    std::string name;
    DWORD access, shareMode, disposition, flags;
    bool inheritable;
    DWORD securityLength;
    HANDLE templateFile;
};
OpenArguments seen;
// The value the fakes leave in GetLastError. Each test sets it before the call it drives.
DWORD injectedError = 0;

// Always fails without touching the file system, so only the arguments and injectedError matter.
HANDLE WINAPI RecordingCreateFile(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                                  DWORD disposition, DWORD flags, HANDLE templateFile) {
    seen = {name, access, shareMode, disposition, flags, security != nullptr && security->bInheritHandle != FALSE,
            security == nullptr ? 0 : security->nLength, templateFile};
    SetLastError(injectedError);
    return INVALID_HANDLE_VALUE;
}

// For both access modes: no sharing, an inheritable handle with a complete SECURITY_ATTRIBUTES,
// and a normal attribute with no template. Read only opens an existing file, while write creates
// or truncates.
TEST_F(Win32HostTest, OpensWithoutSharingAndInheritable) {
    win32Calls.createFileA = RecordingCreateFile;
    injectedError = 2;
    OsHandle handle = 0;
    for (const OsAccess access : {OsAccess::Read, OsAccess::Write}) {
        HostOpenFile("korvane.in", access, handle);
        EXPECT_EQ(seen.name, "korvane.in");
        EXPECT_EQ(seen.access, access == OsAccess::Read ? GENERIC_READ : GENERIC_WRITE);
        EXPECT_EQ(seen.shareMode, 0u);
        EXPECT_TRUE(seen.inheritable);
        EXPECT_EQ(seen.securityLength, sizeof(SECURITY_ATTRIBUTES));
        EXPECT_EQ(seen.disposition, access == OsAccess::Read ? DWORD{OPEN_EXISTING} : DWORD{CREATE_ALWAYS});
        EXPECT_EQ(seen.flags, DWORD{FILE_ATTRIBUTE_NORMAL});
        EXPECT_EQ(seen.templateFile, nullptr);
    }
}

// Whatever GetLastError gives reaches MapOsError unchanged; a failure that
// gives no number still fails.
TEST_F(Win32HostTest, OpenErrorsBecomeResultCodes) {
    win32Calls.createFileA = RecordingCreateFile;
    const struct {
        DWORD error;
        uint16_t code;
    } cases[] = {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {19, 150}, {31, 162}, {32, 5}, {87, 87}, {183, 5}, {1921, 1921}, {0, 162}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE("error " + std::to_string(testCase.error));
        injectedError = testCase.error;
        // A fresh channel for each case. OpenForReading reports failure through PendingIoCode
        // rather than by a return value, and leaves channel.handle at NO_HANDLE.
        TextChannel channel;
        BindChannel(channel, MakeShortText("korvane.in"));
        PendingIoCode = 0;
        OpenForReading(channel);
        EXPECT_EQ(PendingIoCode, testCase.code);
        EXPECT_EQ(channel.handle, NO_HANDLE);
    }
    PendingIoCode = 0;
}

// The failing fakes report zero bytes done along with injectedError. WriteNothing reports success
// with zero bytes written.
BOOL WINAPI FailingRead(HANDLE, LPVOID, DWORD, LPDWORD done, LPOVERLAPPED) {
    *done = 0;
    SetLastError(injectedError);
    return FALSE;
}

BOOL WINAPI FailingWrite(HANDLE, LPCVOID, DWORD, LPDWORD done, LPOVERLAPPED) {
    *done = 0;
    SetLastError(injectedError);
    return FALSE;
}

BOOL WINAPI WriteNothing(HANDLE, LPCVOID, DWORD, LPDWORD done, LPOVERLAPPED) {
    *done = 0;
    return TRUE;
}

TEST_F(Win32HostTest, ABrokenPipeEndsTheInputOtherReadErrorsAreCodes) {
    win32Calls.readFile = FailingRead;
    uint8_t buffer[16];
    injectedError = ERROR_BROKEN_PIPE;
    // ERROR_BROKEN_PIPE is taken as end of input: 0 bytes and no pending code. Error 23, by
    // contrast, gives 0 bytes and code 154.
    EXPECT_EQ(OsRead(FromWindowsHandle(GetStdHandle(STD_INPUT_HANDLE)), buffer, 16), 0);
    EXPECT_EQ(PendingIoCode, 0u);
    injectedError = 23;
    EXPECT_EQ(OsRead(0x40, buffer, 16), 0);
    EXPECT_EQ(PendingIoCode, 154u);
    PendingIoCode = 0;
}

// A ReadFile that fails while GetLastError says 0 is a read error, never
// an end of the input: on a disk file opened by the host (read ahead) and
// on a handle read directly.
TEST_F(Win32HostTest, AReadFailingWithoutAReasonIsAReadFault) {
    MakeFile("a.txt", "1 2 3");
    OsHandle file = NO_HANDLE;
    // The real ReadFile is still in place here, so the open succeeds and only the following read
    // fails.
    ASSERT_EQ(HostOpenFile(Path("a.txt").c_str(), OsAccess::Read, file), 0u);
    win32Calls.readFile = FailingRead;
    injectedError = 0;
    uint8_t buffer[16];
    int32_t done = -1;
    EXPECT_EQ(HostRead(file, buffer, 16, done), OS_ERROR_READ_FAULT);
    // done is set to 0 rather than left at -1, even on failure.
    EXPECT_EQ(done, 0);
    HostClose(file);
    done = -1;
    EXPECT_EQ(HostRead(0x40, buffer, 16, done), OS_ERROR_READ_FAULT);
    EXPECT_EQ(done, 0);
}

TEST_F(Win32HostTest, WriteFailuresKeepTheirNumbers) {
    int32_t done = -1;
    const uint8_t bytes[4] = {'1', '2', 13, 10};
    win32Calls.writeFile = FailingWrite;
    injectedError = ERROR_DISK_FULL;
    // 112 is ERROR_DISK_FULL, returned unchanged.
    EXPECT_EQ(HostWrite(0x40, bytes, 4, done), 112u);
    EXPECT_EQ(done, 0);
    win32Calls.writeFile = WriteNothing;
    // A WriteFile that succeeds but writes nothing is still reported as OS_ERROR_WRITE_FAULT.
    EXPECT_EQ(HostWrite(0x40, bytes, 4, done), OS_ERROR_WRITE_FAULT);
}

TEST_F(Win32HostTest, StandardHandlesAreTheSystemsAndTheImageLiesAtItsBase) {
    // Handle numbers 1 and 2 map to the system's standard output and standard error.
    EXPECT_EQ(HostStandardHandle(1), FromWindowsHandle(GetStdHandle(STD_OUTPUT_HANDLE)));
    EXPECT_EQ(HostStandardHandle(2), FromWindowsHandle(GetStdHandle(STD_ERROR_HANDLE)));
    EXPECT_EQ(HostImageLoadBias(), 0u);
    EXPECT_GT(HostStackReserve(), 64u * 1024);
}

}  // namespace
}  // namespace korvane
