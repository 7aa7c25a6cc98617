// The read-ahead of disk files on Windows: its cases (read_ahead_cases.h)
// with the file in memory behind ReadFile, a failure without a reason
// among them; and, on a real file, which handles are read ahead. Only disk
// files are: pipes and consoles are asked for what the channel asks.
#include <windows.h>

#include "host/win32/handles.h"
#include "host/win32/win32_calls.h"
#include "tests/host/read_ahead_cases.h"

namespace korvane::test {
namespace {

BOOL WINAPI FakeRead(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED) {
    *done = 0;
    if (handle != ToWindowsHandle(FAKE_FILE)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const std::optional<size_t> served = FakeFile::Serve(buffer, count);
    if (!served.has_value()) {
        SetLastError(FakeFile::failureCode);
        return FALSE;
    }
    *done = static_cast<DWORD>(*served);
    return TRUE;
}

}  // namespace

void ServeReadsFromFakeFile() { win32Calls.readFile = FakeRead; }
void RestoreHostReads() { win32Calls = REAL_WIN32_CALLS; }

// An error that no host maps by itself comes back as it was given; a failed
// ReadFile whose GetLastError says 0 is still a read error, never an end.
std::vector<HostReadFailure> HostReadFailures() {
    return {{"a named error", ERROR_NETNAME_DELETED, ERROR_NETNAME_DELETED},
            {"a failure without a reason", 0, OS_ERROR_READ_FAULT}};
}

namespace {

// Through the host's open and read, on a real file: ReadFile's calls and the
// counts they ask for, by the type the system gives the handle.
std::vector<DWORD> askedCounts;
DWORD claimedType = FILE_TYPE_UNKNOWN;

BOOL WINAPI RecordingRead(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED overlapped) {
    askedCounts.push_back(count);
    return REAL_WIN32_CALLS.readFile(handle, buffer, count, done, overlapped);
}

DWORD WINAPI ClaimedType(HANDLE) { return claimedType; }

TEST_F(ReadAheadTest, OnlyDiskFilesAreReadAhead) {
    char base[MAX_PATH];
    ASSERT_NE(GetTempPathA(sizeof base, base), 0u);
    const std::string name = std::string(base) + "korvane-read-ahead-" + std::to_string(GetCurrentProcessId());
    const std::string bytes = Pattern(70000);
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);

    const struct {
        DWORD type;
        bool ahead;
    } cases[] = {{FILE_TYPE_DISK, true}, {FILE_TYPE_PIPE, false}, {FILE_TYPE_CHAR, false}};
    win32Calls.readFile = RecordingRead;
    win32Calls.getFileType = ClaimedType;
    for (const auto& testCase : cases) {
        SCOPED_TRACE("file type " + std::to_string(testCase.type));
        claimedType = testCase.type;
        askedCounts.clear();
        OsHandle handle = NO_HANDLE;
        ASSERT_EQ(HostOpenFile(name.c_str(), OsAccess::Read, handle), 0u);
        std::string got;
        uint8_t buffer[CHANNEL_BUFFER_SIZE];
        int32_t done = 0;
        do {
            ASSERT_EQ(HostRead(handle, buffer, CHANNEL_BUFFER_SIZE, done), 0u);
            got.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(done));
        } while (done > 0);
        HostClose(handle);
        EXPECT_EQ(got, bytes);
        if (testCase.ahead) {
            EXPECT_EQ(askedCounts, (std::vector<DWORD>{65536, 65536, 65536 - 70000 % CHANNEL_BUFFER_SIZE}));
        } else {
            EXPECT_EQ(askedCounts, std::vector<DWORD>(bytes.size() / CHANNEL_BUFFER_SIZE + 2, CHANNEL_BUFFER_SIZE));
        }
    }
    DeleteFileA(name.c_str());
}

}  // namespace
}  // namespace korvane::test
