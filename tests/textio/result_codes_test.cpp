// The channel's own result codes, each from its real cause, and what a
// pending code leaves undone.
#include <cstring>
#include <string>
#include <unistd.h>

#include "tests/textio/channel_fixture.h"

namespace korvane::test {
namespace {

// How a case's channel starts out.
enum class Start { NeverBound, Closed, Reading, Writing };

// One case: how the channel starts, the single operation run on it, and the code that must be
// pending afterwards.
struct CodeCase {
    const char* name;
    Start start;
    void (*act)(TextChannel&);
    uint16_t code;
};

// The codes seen here: 102 for opening a record never bound, 103 for using a channel that is not
// open, 104 for reading from a writing channel, 105 for writing to a reading channel, and 106 for
// a token that is not an integer ("1.5").
const CodeCase CODE_CASES[] = {
    {"open of a record never bound", Start::NeverBound, [](TextChannel& c) { OpenForReading(c); }, 102},
    {"open for writing of a record never bound", Start::NeverBound, [](TextChannel& c) { OpenForWriting(c); }, 102},
    {"close of a record never bound", Start::NeverBound, [](TextChannel& c) { CloseChannel(c); }, 103},
    {"close of a closed channel", Start::Closed, [](TextChannel& c) { CloseChannel(c); }, 103},
    {"read from a closed channel", Start::Closed, [](TextChannel& c) { int32_t v; ReadInt32Token(c, v); }, 103},
    {"skip on a closed channel", Start::Closed, [](TextChannel& c) { SkipRestOfLine(c); }, 103},
    {"write to a closed channel", Start::Closed, [](TextChannel& c) { WriteInt64(0, c, 1); }, 103},
    {"flush of a closed channel", Start::Closed, [](TextChannel& c) { FlushChannel(c); }, 103},
    {"line end on a closed channel", Start::Closed, [](TextChannel& c) { WriteLineEnd(c); }, 103},
    {"token read from a writing channel", Start::Writing, [](TextChannel& c) { int64_t v; ReadInt64Token(c, v); }, 104},
    {"skip on a writing channel", Start::Writing, [](TextChannel& c) { SkipRestOfLine(c); }, 104},
    {"number written to a reading channel", Start::Reading, [](TextChannel& c) { WriteUInt32(0, c, 1); }, 105},
    {"line end on a reading channel", Start::Reading, [](TextChannel& c) { WriteLineEnd(c); }, 105},
    {"flush of a reading channel", Start::Reading, [](TextChannel& c) { FlushChannel(c); }, 105},
    {"token that is not a number", Start::Reading, [](TextChannel& c) { int32_t v; ReadInt32Token(c, v); }, 106},
};

TEST_F(ChannelTest, ChannelCodesFromTheirCauses) {
    for (const CodeCase& testCase : CODE_CASES) {
        SCOPED_TRACE(testCase.name);
        // Each case begins with no code pending and a fresh fixture.
        StartOver();
        // Zeroing the record is what "never bound" means here: every field is 0.
        std::memset(&channel, 0, sizeof channel);
        switch (testCase.start) {
            case Start::NeverBound: break;
            // Bound to a name but not opened, which is the Closed start.
            case Start::Closed: BindChannel(channel, MakeShortText(dir.File("in.txt"))); break;
            case Start::Reading: OpenFileWith("1.5"); break;
            case Start::Writing: OpenOutput(); break;
        }
        testCase.act(channel);
        EXPECT_EQ(PendingIoCode, testCase.code);
        if (testCase.start == Start::NeverBound) {
            // The failed open or close leaves the mode at 0, so a record never bound stays that
            // way.
            EXPECT_EQ(static_cast<int32_t>(channel.mode), 0);
        }
    }
}

// A reader on a channel that cannot be read stores 0 over whatever the
// destination held.
TEST_F(ChannelTest, ReaderStoresZeroWhenItCannotRead) {
    // The channel is bound but not opened, so it cannot be read.
    BindChannel(channel, MakeShortText(dir.File("in.txt")));
    int32_t narrow = 9;
    // The 9 is overwritten with 0 even though the read fails.
    ReadInt32Token(channel, narrow);
    EXPECT_EQ(narrow, 0);
    EXPECT_EQ(PendingIoCode, IO_NOT_OPEN);
    int64_t wide = 9;
    // IO_NOT_OPEN is still pending here, so this shows the 0 is stored with a code pending as
    // well.
    ReadInt64Token(channel, wide);
    EXPECT_EQ(wide, 0);
}

// With a code pending, no operation that tests it changes the channel, the
// file or the code.
TEST_F(ChannelTest, PendingCodeMakesOperationsInert) {
    // 77 is not among the codes the operations set, so a code set by an operation would show as a
    // change.
    constexpr uint16_t EARLIER_CODE = 77;
    const struct {
        const char* name;
        void (*act)(TextChannel&);
    } operations[] = {
        {"OpenForReading", [](TextChannel& c) { OpenForReading(c); }},
        {"OpenForWriting", [](TextChannel& c) { OpenForWriting(c); }},
        {"CloseChannel", [](TextChannel& c) { CloseChannel(c); }},
        {"PrepareRead", [](TextChannel& c) { EXPECT_FALSE(PrepareRead(c)); }},
        {"PrepareWrite", [](TextChannel& c) { EXPECT_FALSE(PrepareWrite(c)); }},
        {"SkipRestOfLine", [](TextChannel& c) { SkipRestOfLine(c); }},
        {"FlushChannel", [](TextChannel& c) { FlushChannel(c); }},
        {"WriteLineEnd", [](TextChannel& c) { WriteLineEnd(c); }},
        {"ReadInt32Token", [](TextChannel& c) { int32_t v = 9; ReadInt32Token(c, v); EXPECT_EQ(v, 0); }},
        {"ReadInt64Token", [](TextChannel& c) { int64_t v = 9; ReadInt64Token(c, v); EXPECT_EQ(v, 0); }},
        {"WriteInt64", [](TextChannel& c) { WriteInt64(5, c, 1); }},
        {"WriteUInt32", [](TextChannel& c) { WriteUInt32(5, c, 1); }},
        {"WriteText", [](TextChannel& c) { WriteText(5, c, MakeShortText("x")); }},
    };
    for (const bool writing : {false, true}) {
        for (const auto& operation : operations) {
            SCOPED_TRACE(std::string(operation.name) + (writing ? " on a writing channel" : " on a reading channel"));
            StartOver();
            if (writing) {
                OpenOutput();
                // "held" stays in the buffer. If a flush, line end or close ran, it would reach
                // the file, which must stay empty.
                WriteText(0, channel, MakeShortText("held"));
            } else {
                OpenFileWith("5\n6 7");
                // Reading the 5 leaves the position partway through the buffer, so a skip or read
                // that ran would move it.
                ASSERT_EQ(ReadOne(channel, 32), Value(5));
            }
            unsigned char before[sizeof(TextChannel)];
            // A byte copy of the whole record. The compare below catches a change to any field.
            std::memcpy(before, &channel, sizeof channel);
            PendingIoCode = EARLIER_CODE;
            operation.act(channel);
            EXPECT_EQ(PendingIoCode, EARLIER_CODE);
            EXPECT_EQ(std::memcmp(before, &channel, sizeof channel), 0) << "the record changed";
            const std::string path = writing ? OutputPath() : dir.File("in.txt");
            EXPECT_EQ(ReadWholeFile(path), writing ? "" : "5\n6 7");
        }
    }
}

TEST_F(ChannelTest, BindingRunsWhileACodeIsPending) {
    PendingIoCode = 77;
    // Binding ignores the pending code. It sets the name and the Closed mode and leaves 77 in
    // place.
    BindChannel(channel, MakeShortText("name"));
    EXPECT_EQ(channel.mode, ChannelMode::Closed);
    EXPECT_EQ(std::string(channel.name), "name");
    EXPECT_EQ(PendingIoCode, 77);
}

// FinishRead runs the flush routine whatever is pending: on a console that
// writes the held bytes; a reading channel has nothing to run.
TEST_F(ChannelTest, FinishReadRunsWhileACodeIsPending) {
    // /dev/null is a character device, so its channel has a flush routine for FinishRead to run.
    Open("/dev/null", OsAccess::Write);
    ASSERT_EQ(PendingIoCode, 0);
    const OsHandle handle = channel.handle;
    posixCalls.write = WriteLog::Record;
    WriteInt64(0, channel, 3);
    PendingIoCode = 77;
    FinishRead(channel);
    // The held "3" is written even though 77 is pending.
    EXPECT_EQ(WriteLog::calls, std::vector<std::string>{"3"});
    EXPECT_EQ(PendingIoCode, 77);
    // Cleared so the close runs. The character device's handle stays open, so it is released here.
    PendingIoCode = 0;
    CloseChannel(channel);
    close(handle);

    OpenFileWith("1 2");
    PendingIoCode = 77;
    FinishRead(channel);
    EXPECT_EQ(PendingIoCode, 77);
    PendingIoCode = 0;
    // FinishRead left the reading channel as it was, so the first token is still read.
    EXPECT_EQ(ReadOne(channel, 32), Value(1));
}

}  // namespace
}  // namespace korvane::test
