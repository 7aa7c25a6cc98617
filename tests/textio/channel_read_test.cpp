// Reading through a channel: fills, line ends and failed fills.
#include <cerrno>
#include <string>
#include <vector>

#include "tests/textio/channel_fixture.h"

namespace korvane::test {
namespace {

// The byte the next read would start on, after a fill if the buffer is used
// up; -1 at the end of input.
int NextByte(TextChannel& channel) {
    if (!PrepareRead(channel)) return -2;
    return channel.position >= channel.end ? -1 : channel.bufferAddress[channel.position];
}

struct SkipCase {
    const char* name;
    std::vector<ReadChunk> chunks;  // the input begins with the token 7
    int next;                       // where the skip leaves the read position
};

const SkipCase SKIP_CASES[] = {
    {"CR LF", {{"7\r\n9"}}, '9'},
    {"LF", {{"7\n9"}}, '9'},
    {"CR", {{"7\r9"}}, '9'},
    {"CR CR LF stops after the first CR", {{"7\r\r\n9"}}, '\r'},
    {"rest of the line skipped", {{"7 and more\r\n9"}}, '9'},
    {"CR ends a fill, LF begins the next", {{"7 x\r"}, {"\n9"}}, '9'},
    {"CR ends a fill, the next begins with a digit", {{"7\r"}, {"9"}}, '9'},
    {"LF ends a fill", {{"7\n"}, {"9"}}, '9'},
    {"a line over several fills", {{"7 " + std::string(600, 'x') + "\n9"}}, '9'},
    {"byte 26 inside the line", {{"7 rest\x1a" "9\n"}}, 26},
    {"byte 26 after a CR", {{"7\r\x1a\n9"}}, 26},
    {"byte 26 begins the next fill", {{"7 x"}, {"\x1a\n9"}}, 26},
    {"end of input right after the token", {{"7"}}, -1},
    {"end of input inside the line", {{"7 no line end"}}, -1},
    {"end of input after a CR", {{"7\r"}}, -1},
};

TEST_F(ChannelTest, SkipRestOfLine) {
    for (const SkipCase& testCase : SKIP_CASES) {
        SCOPED_TRACE(testCase.name);
        OpenOnChunks(testCase.chunks);
        ASSERT_EQ(ReadOne(channel, 32), Value(7));
        SkipRestOfLine(channel);
        EXPECT_EQ(PendingIoCode, 0);
        EXPECT_EQ(NextByte(channel), testCase.next);
    }
}

TEST_F(ChannelTest, CountLineThenValues) {
    OpenOnBytes("3\r\n10 20 30");
    EXPECT_EQ(ReadOne(channel, 32), Value(3));
    EXPECT_EQ(channel.bufferAddress[channel.position], '\r') << "the token reader leaves the line end";
    SkipRestOfLine(channel);
    EXPECT_EQ(channel.bufferAddress[channel.position], '1');
    for (const int64_t expected : {10, 20, 30}) EXPECT_EQ(ReadOne(channel, 64), Value(expected));
}

TEST_F(ChannelTest, EachFillAsksForAWholeBuffer) {
    std::string input;
    for (int i = 0; i < 300; ++i) input += "1 ";
    OpenOnBytes(input);
    int64_t sum = 0;
    for (int i = 0; i < 300; ++i) sum += ReadOne(channel, 64).value;
    EXPECT_EQ(sum, 300);
    EXPECT_EQ(ReadOne(channel, 64), Value(0));
    EXPECT_TRUE(AtInputEnd(channel));
    EXPECT_GE(FakeInput::askedCounts.size(), 4u);
    for (const size_t asked : FakeInput::askedCounts) EXPECT_EQ(asked, 256u);
}

// A terminal or a pipe may deliver more after reporting nothing: the end of
// input is only what the last fill said.
TEST_F(ChannelTest, EachFillAfterTheEndAsksAgain) {
    OpenOnChunks({{"5"}, {""}, {"7"}});
    EXPECT_EQ(ReadOne(channel, 64), Value(5));
    EXPECT_TRUE(AtInputEnd(channel));
    EXPECT_EQ(ReadOne(channel, 64), Value(7));
}

struct FailedFillCase {
    const char* name;
    std::vector<ReadChunk> chunks;
    Outcome read;
};

const FailedFillCase FAILED_FILL_CASES[] = {
    {"the first fill", {{"", EIO}}, {0, 161}},
    {"after a valid token's bytes: the code stays", {{"12"}, {"", EIO}}, {12, 161}},
    {"after an invalid token's bytes: 106 replaces it", {{"1x"}, {"", EIO}}, INVALID_NUMBER},
};

// A failed fill delivers nothing and looks like the end of input.
TEST_F(ChannelTest, FailedFillWhileReadingAToken) {
    for (const FailedFillCase& testCase : FAILED_FILL_CASES) {
        SCOPED_TRACE(testCase.name);
        OpenOnChunks(testCase.chunks);
        EXPECT_EQ(ReadOne(channel, 64), testCase.read);
        EXPECT_EQ(channel.position, 0);
        EXPECT_EQ(channel.end, 0);
    }
}

TEST_F(ChannelTest, ReadsAFileFromItsFirstByte) {
    OpenFileWith("11 -22\n33");
    EXPECT_EQ(ReadOne(channel, 64), Value(11));
    EXPECT_EQ(ReadOne(channel, 64), Value(-22));
    EXPECT_EQ(ReadOne(channel, 64), Value(33));
    EXPECT_EQ(ReadOne(channel, 64), Value(0));
}

// Each channel reads its own file, whatever the other channels do in between.
TEST_F(ChannelTest, TwoChannelsReadTheirFilesInTurn) {
    std::string first;
    std::string second;
    for (int i = 1; i <= 400; ++i) {
        first += std::to_string(i) + " ";
        second += std::to_string(-i) + "\n";
    }
    WriteWholeFile(dir.File("first.txt"), first);
    WriteWholeFile(dir.File("second.txt"), second);
    TextChannel other{};
    Open(dir.File("first.txt"), OsAccess::Read);
    EXPECT_EQ(ReadOne(channel, 64), Value(1));
    BindChannel(other, MakeShortText(dir.File("second.txt")));
    OpenForReading(other);
    for (int i = 1; i <= 400; ++i) {
        if (i > 1) {
            EXPECT_EQ(ReadOne(channel, 64), Value(i));
        }
        EXPECT_EQ(ReadOne(other, 64), Value(-i));
    }
    CloseChannel(other);
    EXPECT_EQ(PendingIoCode, 0);
}

}  // namespace
}  // namespace korvane::test
