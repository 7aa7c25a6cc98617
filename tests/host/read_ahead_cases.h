// The read-ahead's cases, shared by the tests of every host that builds it
// (tests/host on Linux, tests/host/win32 on Windows): a file in memory
// behind the host's read call, which gives fewer bytes than asked (1 byte,
// 1000 bytes, one less than asked, or a mix), and an end or a failure in the
// middle of the file. Each read of the channel's size must get exactly what
// a direct read of a file would: every byte once and in order, the full
// count short of the end of the file, and the end or the error at the read
// that needs the bytes past it, once. And the system is asked only when
// the bytes held fall short of a read, each time for all the room left.
//
// A host's test file defines the hooks below, then includes this file once.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/read_ahead.h"
#include "textio/textio.h"

namespace korvane::test {

constexpr OsHandle FAKE_FILE = 1000;
// What the read-ahead holds at most: a top-up asks for this less what it holds.
constexpr size_t READ_AHEAD_BYTES = 64 * 1024;

// A failure of the host's read call: the code it leaves (an errno, a
// GetLastError value) and the error number the read must give for it.
struct HostReadFailure {
    const char* name;
    uint32_t code;
    uint32_t expected;
};

// Hooks each host's test defines: its read call served by FakeFile (which
// gives a failure's code as FakeFile::failureCode), its calls as they were,
// and its failures worth telling apart.
void ServeReadsFromFakeFile();
void RestoreHostReads();
std::vector<HostReadFailure> HostReadFailures();

enum class Sizes { AsAsked, OneByte, Thousand, OneLess, Mixed };

inline const char* SizesName(Sizes sizes) {
    static constexpr const char* NAMES[] = {"as asked", "1 byte", "1000 bytes", "one less than asked", "mixed"};
    return NAMES[static_cast<int>(sizes)];
}

// What happens once when the file's read position reaches interruptAt.
enum class Interruption { None, End, Failure };

// One call of the host's read: the count asked, and the bytes the
// read-ahead held (taken from the file, not yet delivered) when it asked.
struct Ask {
    size_t asked;
    size_t held;
};

// A file in memory behind the host's read call.
struct FakeFile {
    inline static std::string bytes;
    inline static size_t at = 0;
    inline static Sizes sizes = Sizes::AsAsked;
    inline static size_t calls = 0;
    inline static Interruption interruption = Interruption::None;
    inline static size_t interruptAt = 0;
    inline static uint32_t failureCode = 0;
    inline static size_t delivered = 0;
    inline static std::vector<Ask> asks;

    static void Reset(std::string newBytes, Sizes newSizes, Interruption newInterruption, size_t newAt,
                      uint32_t newFailureCode = 0) {
        bytes = std::move(newBytes);
        at = 0;
        sizes = newSizes;
        calls = 0;
        interruption = newInterruption;
        interruptAt = newAt;
        failureCode = newFailureCode;
        delivered = 0;
        asks.clear();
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

    // One read call: the bytes served (none at the end), or nothing for a
    // failure, whose code is failureCode.
    static std::optional<size_t> Serve(void* buffer, size_t count) {
        asks.push_back({count, at - delivered});
        ++calls;
        if (interruption != Interruption::None && at == interruptAt) {
            const Interruption now = interruption;
            interruption = Interruption::None;
            if (now == Interruption::End) return 0;
            return std::nullopt;
        }
        size_t served = std::min({count, Given(count), bytes.size() - at});
        // The file gives nothing past the interruption in the same read.
        if (interruption != Interruption::None && at < interruptAt) served = std::min(served, interruptAt - at);
        std::memcpy(buffer, bytes.data() + at, served);
        at += served;
        return served;
    }
};

struct Delivery {
    std::string bytes;
    uint32_t error;
    bool operator==(const Delivery&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Delivery& delivery) {
    return out << "{" << delivery.bytes.size() << " bytes, error " << delivery.error << "}";
}

// Reads of count bytes until the end has been met twice.
inline std::vector<Delivery> ReadAll(int32_t count) {
    ReadAheadAttach(FAKE_FILE);
    std::vector<Delivery> deliveries;
    std::vector<uint8_t> buffer(static_cast<size_t>(count));
    int ends = 0;
    while (ends < 2 && deliveries.size() < 100000) {
        int32_t done = -1;
        const uint32_t error = ReadAheadRead(buffer.data(), count, done);
        deliveries.push_back({std::string(buffer.begin(), buffer.begin() + done), error});
        FakeFile::delivered += static_cast<size_t>(done);
        if (done == 0 && error == 0) ++ends;
    }
    ReadAheadDetach(FAKE_FILE);
    return deliveries;
}

// Every call asked for all the room left beside the bytes held, and only
// when they fell short of a read of count bytes.
inline ::testing::AssertionResult AskedOnlyForRoomWhenShort(size_t count) {
    for (size_t i = 0; i < FakeFile::asks.size(); ++i) {
        const Ask& ask = FakeFile::asks[i];
        if (ask.held >= count || ask.asked != READ_AHEAD_BYTES - ask.held) {
            return ::testing::AssertionFailure() << "call " << i << " asked for " << ask.asked << " bytes while "
                                                 << ask.held << " were held, for reads of " << count;
        }
    }
    return ::testing::AssertionSuccess();
}

// What direct reads of count bytes give: full reads, a short one at the end.
inline void AppendWhole(std::vector<Delivery>& deliveries, const std::string& bytes, size_t count) {
    for (size_t at = 0; at < bytes.size(); at += count) deliveries.push_back({bytes.substr(at, count), 0});
}

inline std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 251);
    return bytes;
}

class ReadAheadTest : public ::testing::Test {
protected:
    void SetUp() override { ServeReadsFromFakeFile(); }
    void TearDown() override { RestoreHostReads(); }
};

inline const size_t FILE_SIZES[] = {0, 1, 255, 256, 257, 1000, 65535, 65536, 65537, 200003};
inline const Sizes ALL_SIZES[] = {Sizes::AsAsked, Sizes::OneByte, Sizes::Thousand, Sizes::OneLess, Sizes::Mixed};

TEST_F(ReadAheadTest, ShortHostReadsStillGiveFullReadsUntilTheEnd) {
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
                ASSERT_TRUE(AskedOnlyForRoomWhenShort(static_cast<size_t>(count)));
            }
        }
    }
}

// An end or a failure at byte R: the reads before give the bytes before R
// as whole reads would, the next read gives the end or the failure's error,
// and reading on goes on from R.
TEST_F(ReadAheadTest, AnEndOrAnErrorComesAtTheReadThatNeedsTheBytesPastIt) {
    const std::string bytes = Pattern(70000);
    std::vector<HostReadFailure> outcomes = {{"end", 0, 0}};
    for (const HostReadFailure& failure : HostReadFailures()) outcomes.push_back(failure);
    for (size_t o = 0; o < outcomes.size(); ++o) {
        const HostReadFailure& outcome = outcomes[o];
        const Interruption interruption = o == 0 ? Interruption::End : Interruption::Failure;
        for (const Sizes sizes : {Sizes::AsAsked, Sizes::OneLess, Sizes::Mixed}) {
            for (const size_t at : {size_t{0}, size_t{100}, size_t{256}, size_t{300}, size_t{65536}, size_t{65600},
                                    size_t{70000}}) {
                SCOPED_TRACE(std::string(outcome.name) + " at " + std::to_string(at) + ", " + SizesName(sizes));
                FakeFile::Reset(bytes, sizes, interruption, at, outcome.code);
                std::vector<Delivery> expected;
                AppendWhole(expected, bytes.substr(0, at), CHANNEL_BUFFER_SIZE);
                expected.push_back({"", outcome.expected});
                AppendWhole(expected, bytes.substr(at), CHANNEL_BUFFER_SIZE);
                expected.push_back({"", 0});
                if (interruption == Interruption::Failure) expected.push_back({"", 0});
                ASSERT_EQ(ReadAll(CHANNEL_BUFFER_SIZE), expected);
                ASSERT_TRUE(AskedOnlyForRoomWhenShort(CHANNEL_BUFFER_SIZE));
            }
        }
    }
}

// What the host says waits ahead is what the next reads give, from where
// they are; a read of a fill's size within it, or taking those bytes
// straight, asks the system nothing and cannot fail, and nothing waits
// ahead of an end or an error still to come. Taking more than waits moves
// nothing.
TEST_F(ReadAheadTest, TheBytesAheadAreWhatTheNextReadsGiveAndAskNothing) {
    const std::string bytes = Pattern(70000);
    const struct {
        Interruption interruption;
        size_t at;
    } interruptions[] = {{Interruption::None, 0}, {Interruption::End, 300}, {Interruption::Failure, 65600}};
    for (const Sizes sizes : ALL_SIZES) {
        for (const auto& [interruption, interruptAt] : interruptions) {
            SCOPED_TRACE(std::string(SizesName(sizes)) + ", interrupted at " + std::to_string(interruptAt));
            const uint32_t code = HostReadFailures().empty() ? 0 : HostReadFailures()[0].code;
            FakeFile::Reset(bytes, sizes, interruption, interruptAt, code);
            ReadAheadAttach(FAKE_FILE);
            int32_t ahead = -1;
            HostBytesAhead(FAKE_FILE + 1, ahead);
            EXPECT_EQ(ahead, 0) << "a handle the read-ahead does not serve";
            size_t position = 0;
            int ends = 0;
            while (ends < 2 && FakeFile::calls < 100000) {
                const uint8_t* const next = HostBytesAhead(FAKE_FILE, ahead);
                ASSERT_GE(ahead, 0);
                ASSERT_LE(position + static_cast<size_t>(ahead), bytes.size());
                ASSERT_EQ(std::string(next, next + ahead), bytes.substr(position, static_cast<size_t>(ahead)));
                const size_t callsBefore = FakeFile::calls;
                uint8_t buffer[CHANNEL_BUFFER_SIZE];
                int32_t done = -1;
                uint32_t error = 0;
                if (ahead < CHANNEL_BUFFER_SIZE) {
                    ASSERT_FALSE(HostTakeAhead(FAKE_FILE, buffer, CHANNEL_BUFFER_SIZE));
                    error = ReadAheadRead(buffer, CHANNEL_BUFFER_SIZE, done);
                } else if (position % 512 == 0) {
                    ASSERT_TRUE(HostTakeAhead(FAKE_FILE, buffer, CHANNEL_BUFFER_SIZE));
                    done = CHANNEL_BUFFER_SIZE;
                } else {
                    error = ReadAheadRead(buffer, CHANNEL_BUFFER_SIZE, done);
                }
                ASSERT_EQ(std::string(buffer, buffer + done), bytes.substr(position, static_cast<size_t>(done)));
                if (ahead >= CHANNEL_BUFFER_SIZE) {
                    ASSERT_EQ(FakeFile::calls, callsBefore);
                    ASSERT_EQ(error, 0u);
                    ASSERT_EQ(done, CHANNEL_BUFFER_SIZE);
                }
                if (done == 0) {
                    ASSERT_EQ(ahead, 0) << "bytes said to wait ahead of an end or an error";
                }
                position += static_cast<size_t>(done);
                FakeFile::delivered += static_cast<size_t>(done);
                if (done == 0 && error == 0) ++ends;
            }
            EXPECT_EQ(position, bytes.size());
            ReadAheadDetach(FAKE_FILE);
        }
    }
}

}  // namespace korvane::test
