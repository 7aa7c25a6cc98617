// The read-ahead of disk files under a ReadFile that gives fewer bytes than
// asked (1 byte, 1000 bytes, one less than asked, or a mix), and under an
// end or an error in the middle of the file. Each read of the channel's size
// must get exactly what a direct read of a file would: every byte once and
// in order, the full count short of the end of the file, and the end or the
// error at the read that needs the bytes past it, once. Only disk files are
// read ahead: pipes and consoles are asked for what the channel asks.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/win32/handles.h"
#include "host/read_ahead.h"
#include "host/win32/win32_calls.h"
#include "textio/textio.h"

namespace korvane {
namespace {

constexpr OsHandle FAKE_FILE = 1000;
// An error that no host maps by itself: it must come back as it was given.
constexpr DWORD INJECTED_ERROR = ERROR_NETNAME_DELETED;

enum class Sizes { AsAsked, OneByte, Thousand, OneLess, Mixed };

const char* SizesName(Sizes sizes) {
    static constexpr const char* NAMES[] = {"as asked", "1 byte", "1000 bytes", "one less than asked", "mixed"};
    return NAMES[static_cast<int>(sizes)];
}

// What happens once when the file's read position reaches interruptAt.
enum class Interruption { None, End, Error };

// A file in memory behind ReadFile.
struct FakeFile {
    inline static std::string bytes;
    inline static size_t at = 0;
    inline static Sizes sizes = Sizes::AsAsked;
    inline static size_t calls = 0;
    inline static Interruption interruption = Interruption::None;
    inline static size_t interruptAt = 0;

    static void Reset(std::string newBytes, Sizes newSizes, Interruption newInterruption, size_t newAt) {
        bytes = std::move(newBytes);
        at = 0;
        sizes = newSizes;
        calls = 0;
        interruption = newInterruption;
        interruptAt = newAt;
    }

    static size_t Given(size_t asked) {
        switch (sizes) {
            case Sizes::AsAsked: return asked;
            case Sizes::OneByte: return 1;
            case Sizes::Thousand: return 1000;
            case Sizes::OneLess: return asked > 1 ? asked - 1 : asked;
            case Sizes::Mixed: {
                static constexpr size_t PATTERN[] = {1, 1000, 255, 257, 3, 4097};
                const size_t pick = PATTERN[calls % std::size(PATTERN)];
                return calls % 7 == 6 && asked > 1 ? asked - 1 : pick;
            }
        }
        return asked;
    }

    static BOOL WINAPI Read(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED) {
        *done = 0;
        if (handle != ToWindowsHandle(FAKE_FILE)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        ++calls;
        if (interruption != Interruption::None && at == interruptAt) {
            const Interruption now = interruption;
            interruption = Interruption::None;
            if (now == Interruption::End) return TRUE;
            SetLastError(INJECTED_ERROR);
            return FALSE;
        }
        size_t served = std::min({size_t{count}, Given(count), bytes.size() - at});
        // The file gives nothing past the interruption in the same read.
        if (interruption != Interruption::None && at < interruptAt) served = std::min(served, interruptAt - at);
        std::memcpy(buffer, bytes.data() + at, served);
        at += served;
        *done = static_cast<DWORD>(served);
        return TRUE;
    }
};

struct Delivery {
    std::string bytes;
    uint32_t error;
    bool operator==(const Delivery&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Delivery& delivery) {
    return out << "{" << delivery.bytes.size() << " bytes, error " << delivery.error << "}";
}

// Reads of count bytes until the end has been met twice.
std::vector<Delivery> ReadAll(int32_t count) {
    ReadAheadAttach(FAKE_FILE);
    std::vector<Delivery> deliveries;
    std::vector<uint8_t> buffer(static_cast<size_t>(count));
    int ends = 0;
    while (ends < 2 && deliveries.size() < 100000) {
        int32_t done = -1;
        const uint32_t error = ReadAheadRead(buffer.data(), count, done);
        deliveries.push_back({std::string(buffer.begin(), buffer.begin() + done), error});
        if (done == 0 && error == 0) ++ends;
    }
    ReadAheadDetach(FAKE_FILE);
    return deliveries;
}

// What direct reads of count bytes give: full reads, a short one at the end.
void AppendWhole(std::vector<Delivery>& deliveries, const std::string& bytes, size_t count) {
    for (size_t at = 0; at < bytes.size(); at += count) deliveries.push_back({bytes.substr(at, count), 0});
}

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 251);
    return bytes;
}

class ReadAheadTest : public ::testing::Test {
protected:
    void SetUp() override { win32Calls.readFile = FakeFile::Read; }
    void TearDown() override { win32Calls = REAL_WIN32_CALLS; }
};

const size_t FILE_SIZES[] = {0, 1, 255, 256, 257, 1000, 65535, 65536, 65537, 200003};
const Sizes ALL_SIZES[] = {Sizes::AsAsked, Sizes::OneByte, Sizes::Thousand, Sizes::OneLess, Sizes::Mixed};

TEST_F(ReadAheadTest, ShortReadFilesStillGiveFullReadsUntilTheEnd) {
    for (const Sizes sizes : ALL_SIZES) {
        for (const size_t fileSize : FILE_SIZES) {
            for (const int32_t count : {CHANNEL_BUFFER_SIZE, int32_t{100}}) {
                SCOPED_TRACE(std::string(SizesName(sizes)) + ", file of " + std::to_string(fileSize) +
                             " bytes, reads of " + std::to_string(count));
                FakeFile::Reset(Pattern(fileSize), sizes, Interruption::None, 0);
                std::vector<Delivery> expected;
                AppendWhole(expected, FakeFile::bytes, static_cast<size_t>(count));
                expected.push_back({"", 0});
                expected.push_back({"", 0});
                ASSERT_EQ(ReadAll(count), expected);
            }
        }
    }
}

// An end or an error at byte R: the reads before give the bytes before R as
// whole reads would, the next read gives the end or the error, and reading
// on goes on from R.
TEST_F(ReadAheadTest, AnEndOrAnErrorComesAtTheReadThatNeedsTheBytesPastIt) {
    const std::string bytes = Pattern(70000);
    for (const Interruption interruption : {Interruption::End, Interruption::Error}) {
        for (const Sizes sizes : {Sizes::AsAsked, Sizes::OneLess, Sizes::Mixed}) {
            for (const size_t at : {size_t{0}, size_t{100}, size_t{256}, size_t{300}, size_t{65536}, size_t{65600},
                                    size_t{70000}}) {
                SCOPED_TRACE(std::string(interruption == Interruption::End ? "end" : "error") + " at " +
                             std::to_string(at) + ", " + SizesName(sizes));
                FakeFile::Reset(bytes, sizes, interruption, at);
                std::vector<Delivery> expected;
                AppendWhole(expected, bytes.substr(0, at), CHANNEL_BUFFER_SIZE);
                expected.push_back({"", interruption == Interruption::End ? 0 : INJECTED_ERROR});
                AppendWhole(expected, bytes.substr(at), CHANNEL_BUFFER_SIZE);
                expected.push_back({"", 0});
                if (interruption == Interruption::Error) expected.push_back({"", 0});
                ASSERT_EQ(ReadAll(CHANNEL_BUFFER_SIZE), expected);
            }
        }
    }
}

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
}  // namespace korvane
