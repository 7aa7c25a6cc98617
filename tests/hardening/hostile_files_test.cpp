// Hostile and unusual files, end to end through the built program: inputs
// and outputs that are not plain files, extreme sizes and counts, bytes that
// are not text, and two programs in one directory at once.
#include <gtest/gtest.h>

#include <barrier>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/model/token_model.h"
#include "tests/hardening/hardening_support.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace korvane::test {
namespace {

using namespace std::string_literals;

// Runs korvane in the directory and checks the outcome against expectation.
void ExpectRun(const TempDir& dir, const RunExpectation& expectation) {
    // The run gets no arguments and works in the temporary directory; afterwards korvane.out is
    // read back, and no value means the run left no such file.
    const ChildResult result = RunChild(KORVANE_PROGRAM, {.args = {}, .workDir = dir.Path()});
    const std::optional<std::string> output = FileContent(dir.File("korvane.out"));
    EXPECT_TRUE(Matches(result, output, expectation))
        << "got " << DescribeRun(result, output) << ", expected " << Describe(expectation);
}

// A zero or negative count gives an empty string.
std::string Repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// ---------------------------------------------------------------------------
// Inputs given as bytes: unusual counts, bytes that are not text.

struct BytesCase {
    const char* name;
    std::string input;
    RunExpectation expectation;  // with korvane.out as it must be; none before the run
};

// Test names, not bytes, in failure messages.
void PrintTo(const BytesCase& value, std::ostream* out) { *out << value.name; }

// Each expectation is {stop number, korvane.out}; no output value means the run must not create
// korvane.out, because the directory starts without one. Literals with NUL bytes take the s suffix
// so the bytes after a NUL are kept, and they are split after each \x00 so the next digit is not
// read into the escape.
const BytesCase BYTES_CASES[] = {
    {"CountInt32Max", "2147483647\n1 2 3\n", {201, std::nullopt}},
    {"CountInt32Min", "-2147483648\n1 2 3\n", {0, "0\r\n"}},
    {"CountBeyondInt32", "2147483648\n1 2\n", {106, std::nullopt}},
    {"CountBelowInt32", "-2147483649\n1 2\n", {106, std::nullopt}},
    {"CountAllBitsHex", "$FFFFFFFF\n5 6\n", {0, "0\r\n"}},
    {"CountAtCapacityWithoutValues", "100000\n", {0, "0\r\n"}},
    {"CountOverCapacity", "100001\n" + Repeat("1 ", 100001), {201, std::nullopt}},
    {"NulBytesSeparate", "3\n\x00" "1\x00\x00" "2\x00" "3\x00"s, {0, "9\r\n"}},
    {"NulInsideAToken", "2\n12\x00" "34\n"s, {0, "46\r\n"}},
    {"NulOnTheCountLine", "2\x00" "7 7\n4 5\n"s, {0, "9\r\n"}},
    {"InvalidUtf8InAValue", "2\n1 \xC3\x28\n", {106, std::nullopt}},
    {"SurrogateEncodingAsAValue", "1\n\xED\xA0\x80\n", {106, std::nullopt}},
    {"InvalidUtf8AfterTheCount", "2 \xFF\xFE\xC0\x80\n4 5\n", {0, "9\r\n"}},
    {"InvalidUtf8AfterTheLastValue", "2\n4 5 \xFF\xC0\x80\n", {0, "9\r\n"}},
    {"HighByteAsTheCount", "\x80\n1\n", {106, std::nullopt}},
    {"ByteOrderMarkBeforeTheCount", "\xEF\xBB\xBF" "3\n1 2 3\n", {106, std::nullopt}},
    {"CtrlZEndsTheValues", "3\n1 2\x1a 3\n", {0, "4\r\n"}},
    {"OnlyBlanksAndControlBytes", "\x01\x02\t\x0b\x0c \r\n\x1f"s, {0, "0\r\n"}},
};

class HostileBytes : public ::testing::TestWithParam<BytesCase> {};

// Each case starts from a directory holding only korvane.in.
TEST_P(HostileBytes, GiveTheirResultOrStopBeforeTheOutput) {
    TempDir dir;
    WriteWholeFile(dir.File("korvane.in"), GetParam().input);
    ExpectRun(dir, GetParam().expectation);
}

// The case name becomes the test name, so each name must be unique and made only of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Inputs, HostileBytes, ::testing::ValuesIn(BYTES_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The count is over capacity as in CountOverCapacity, but korvane.out already exists: stop 201
// must leave its content byte for byte, not truncated or replaced.
TEST(HostileInput, StopBeforeTheOutputLeavesAnEarlierOutputAsItWas) {
    TempDir dir;
    WriteWholeFile(dir.File("korvane.in"), "100001\n1 2 3\n");
    WriteWholeFile(dir.File("korvane.out"), "earlier\r\n");
    ExpectRun(dir, {201, "earlier\r\n"});
}

// 100000 values, each token 255 bytes long: zero-padded decimal, signed,
// hexadecimal and octal.
TEST(HostileInput, FullStoreOfLongestTokens) {
    // Each token is padded to exactly 255 bytes, and values keeps the number each token stands
    // for, so the model computes the expected total without parsing the text.
    constexpr int COUNT = 100000;
    std::string input = std::to_string(COUNT) + "\r\n";
    std::vector<int64_t> values;
    // A token takes 255 bytes plus a space, or a CR LF after every third token; 257 per token
    // bounds that, and 16 more covers the count line.
    input.reserve(static_cast<size_t>(COUNT) * 257 + 16);
    uint64_t state = 42;
    for (int i = 0; i < COUNT; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Shifting by 24 keeps the top 40 bits, so the magnitude is below 2^40 and its digits
        // always fit the padding.
        const int64_t magnitude = static_cast<int64_t>(state >> 24);  // up to 2^40
        std::string prefix;
        std::string digits;
        int64_t value = magnitude;
        // The forms rotate by index: decimal, negative decimal, lower-case hexadecimal, and octal
        // with a plus sign before the '&'.
        switch (i % 4) {
            case 0: digits = std::to_string(magnitude); break;
            case 1:
                prefix = "-";
                digits = std::to_string(magnitude);
                value = -magnitude;
                break;
            case 2: {
                prefix = "$";
                static const char* const HEX = "0123456789abcdef";
                for (int64_t m = magnitude; m != 0 || digits.empty(); m /= 16) digits.insert(digits.begin(), HEX[m % 16]);
                break;
            }
            default:
                prefix = "+&";
                for (int64_t m = magnitude; m != 0 || digits.empty(); m /= 8) digits.insert(digits.begin(), char('0' + m % 8));
                break;
        }
        // Zeros go between the prefix and the digits; a 13-digit decimal magnitude gets 242 of
        // them.
        input += prefix + std::string(255 - prefix.size() - digits.size(), '0') + digits;
        input += (i % 3 == 2) ? "\r\n" : " ";
        values.push_back(value);
    }
    TempDir dir;
    WriteWholeFile(dir.File("korvane.in"), input);
    ExpectRun(dir, {0, model::ModelOutputLine(model::ModelTotal(values))});
}

TEST(HostileInput, ExactlyTheStoreCapacity) {
    // The same count as CountAtCapacityWithoutValues, but every value is present.
    const std::string input = MixedInput(100000, 9, "\n");
    TempDir dir;
    WriteWholeFile(dir.File("korvane.in"), input);
    ExpectRun(dir, {0, ModelOutputOf(input)});
}

// ---------------------------------------------------------------------------
// Files that are not plain files.

TEST(HostileFiles, InputIsADirectory) {
    TempDir dir;
    // A directory named korvane.in must give stop 5, and no korvane.out may appear.
    ASSERT_EQ(mkdir(dir.File("korvane.in").c_str(), 0755), 0);
    ExpectRun(dir, {5, std::nullopt});
}

TEST(HostileFiles, InputIsASymbolicLinkLoop) {
    TempDir dir;
    // The link points at its own name, so opening it cannot resolve.
    ASSERT_EQ(symlink("korvane.in", dir.File("korvane.in").c_str()), 0);
    // ELOOP: 1921, whose low 8 bits are the status.
    ExpectRun(dir, {1921, std::nullopt});
}

TEST(HostileFiles, InputIsTheNullDevice) {
    TempDir dir;
    // The expected output is the same "0\r\n" as for an input of only blanks and control bytes.
    ASSERT_EQ(symlink("/dev/null", dir.File("korvane.in").c_str()), 0);
    ExpectRun(dir, {0, "0\r\n"});
}

TEST(HostileFiles, OutputIsADirectory) {
    TempDir dir;
    WriteWholeFile(dir.File("korvane.in"), "2\n1 2\n");
    ASSERT_EQ(mkdir(dir.File("korvane.out").c_str(), 0755), 0);
    // Matches is not used because FileContent would report the directory as present; stop 5 must
    // come with its report, and korvane.out must still be a directory afterwards.
    const ChildResult result = RunChild(KORVANE_PROGRAM, {.args = {}, .workDir = dir.Path()});
    EXPECT_EQ(result.exitStatus, 5);
    EXPECT_TRUE(IsCheckStopReport(result.out, 5));
    EXPECT_EQ(result.err, "");
    struct stat status;
    ASSERT_EQ(stat(dir.File("korvane.out").c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
}

TEST(HostileFiles, OutputIsALinkToAFullDevice) {
    TempDir dir;
    WriteWholeFile(dir.File("korvane.in"), "2\n1 2\n");
    // Every write to /dev/full fails, so the run must stop with 101 and give its report on
    // standard output.
    ASSERT_EQ(symlink("/dev/full", dir.File("korvane.out").c_str()), 0);
    const ChildResult result = RunChild(KORVANE_PROGRAM, {.args = {}, .workDir = dir.Path()});
    EXPECT_EQ(result.exitStatus, 101);
    EXPECT_TRUE(IsCheckStopReport(result.out, 101));
    EXPECT_EQ(result.err, "");
}

// ---------------------------------------------------------------------------
// A FIFO fed slowly by another process gives what the same bytes in a file give.

// Starts a process that writes bytes into the FIFO in pieces of 1 to 37
// bytes, pausing between them, then closes it.
pid_t StartSlowWriter(const std::string& fifo, const std::string& bytes, unsigned seed) {
    // The parent gets the child's pid, or -1 on failure, which the caller checks; the child never
    // returns and leaves through _exit, so it runs no exit handlers and flushes no stdio buffers
    // it inherited.
    const pid_t pid = fork();
    if (pid != 0) return pid;
    std::signal(SIGPIPE, SIG_IGN);  // the reader may stop before the end
    // Opening a FIFO for writing blocks until a reader opens it, so the child waits here for the
    // program's run.
    const int fd = open(fifo.c_str(), O_WRONLY);
    if (fd < 0) _exit(1);
    size_t at = 0;
    unsigned state = seed;
    while (at < bytes.size()) {
        state = state * 1103515245u + 12345u;
        // Pieces are 1 to 37 bytes, cut to what remains, with pauses of 200 to 499 microseconds
        // between them.
        const size_t piece = std::min<size_t>(1 + (state >> 16) % 37, bytes.size() - at);
        // A failed write ends the feed early; with SIGPIPE ignored, a reader that has closed gives
        // an error here and does not kill the writer.
        if (write(fd, bytes.data() + at, piece) < 0) break;
        at += piece;
        usleep(200 + (state >> 8) % 300);
    }
    close(fd);
    _exit(0);
}

struct FifoCase {
    const char* name;
    std::string input;
};

// Test names, not bytes, in failure messages.
void PrintTo(const FifoCase& value, std::ostream* out) { *out << value.name; }

// The stop case and the case with unread trailing text make the reader finish while the writer may
// still have bytes left.
const FifoCase FIFO_CASES[] = {
    {"MixedCrLf", MixedInput(300, 21, "\r\n")},
    {"RestOfLineAndValuesAfterTheLast", "3 9 9\r\n1\r\n2\r\n3\r\n4 5 6 never read\r\n"},
    {"CtrlZBeforeTheEnd", "4\n1 2\x1a 3 4\n"},
    {"InvalidToken", "3\n1 2 1.5\n"},
};

class SlowFifo : public ::testing::TestWithParam<FifoCase> {};

TEST_P(SlowFifo, GivesWhatTheSameFileGives) {
    const std::string& input = GetParam().input;
    TempDir fileDir;
    WriteWholeFile(fileDir.File("korvane.in"), input);
    const ChildResult fromFile = RunChild(KORVANE_PROGRAM, {.args = {}, .workDir = fileDir.Path()});
    const std::optional<std::string> fileOutput = FileContent(fileDir.File("korvane.out"));
    // A stop means no korvane.out is expected. The file run must meet the model's expectation
    // before any FIFO run is compared with it.
    const model::RunOutcome modelled = model::ModelRun(model::WholeFills(input));
    const RunExpectation expectation{modelled.stopNumber,
                                     modelled.stopNumber != 0 ? std::nullopt : std::optional(modelled.output)};
    ASSERT_TRUE(Matches(fromFile, fileOutput, expectation)) << DescribeRun(fromFile, fileOutput);

    // Each of the three seeds gives its own pattern of pieces and pauses, and every FIFO run must
    // match the model and the file run.
    for (unsigned seed = 1; seed <= 3; ++seed) {
        TempDir dir;
        ASSERT_EQ(mkfifo(dir.File("korvane.in").c_str(), 0644), 0);
        const pid_t writer = StartSlowWriter(dir.File("korvane.in"), input, seed);
        ASSERT_GT(writer, 0);
        const ChildResult fromFifo = RunChild(KORVANE_PROGRAM, {.args = {}, .workDir = dir.Path()});
        int status = 0;
        // The writer is reaped after the run so that it does not linger as a zombie.
        waitpid(writer, &status, 0);
        const std::optional<std::string> output = FileContent(dir.File("korvane.out"));
        EXPECT_TRUE(Matches(fromFifo, output, expectation)) << "seed " << seed << ": " << DescribeRun(fromFifo, output);
        EXPECT_EQ(fromFifo.exitStatus, fromFile.exitStatus);
        EXPECT_EQ(output, fileOutput);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, SlowFifo, ::testing::ValuesIn(FIFO_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Two programs started at once in one directory: each completes or is
// refused (5) while the other holds a file, and korvane.out is never a mix.

TEST(TwoPrograms, EachCompletesOrIsRefusedAndTheOutputIsNeverAMix) {
    // 100000 values make each run long enough for the two runs to overlap.
    const std::string input = MixedInput(100000, 33, "\r\n");
    const std::string expected = ModelOutputOf(input);
    int refusals = 0;
    for (int round = 0; round < 20; ++round) {
        TempDir dir;
        WriteWholeFile(dir.File("korvane.in"), input);
        // In odd rounds an earlier, longer korvane.out is already there, so the output must
        // replace it completely, with no tail left over.
        if (round % 2 == 1) WriteWholeFile(dir.File("korvane.out"), "an earlier, longer result\r\n");
        ChildResult results[2];
        std::barrier start(2);
        // The second start is staggered a little more each round, so that the
        // two runs overlap in different phases: refused at korvane.in, at
        // korvane.out, or not at all.
        auto run = [&](int which) {
            start.arrive_and_wait();
            // The delay grows by 400 microseconds per round, from none in round 0 to 7600 in round
            // 19.
            if (which == 1) usleep(static_cast<useconds_t>(round) * 400);
            results[which] = RunChild(KORVANE_PROGRAM, {.args = {}, .workDir = dir.Path()});
        };
        std::thread first(run, 0);
        std::thread second(run, 1);
        first.join();
        second.join();

        int completed = 0;
        for (const ChildResult& result : results) {
            // A refused run must still exit normally, never by a signal, with stop 5 and its
            // report.
            ASSERT_TRUE(result.exited);
            EXPECT_EQ(result.err, "");
            if (result.exitStatus == 0) {
                ++completed;
                EXPECT_EQ(result.out, "");
            } else {
                ++refusals;
                EXPECT_EQ(result.exitStatus, 5) << "round " << round << ": " << result.out;
                EXPECT_TRUE(IsCheckStopReport(result.out, 5));
            }
        }
        EXPECT_GE(completed, 1) << "round " << round << ": at least one program must get both files";
        // Both runs read the same input, so korvane.out must be exactly the model's output,
        // whichever run wrote it.
        EXPECT_EQ(FileContent(dir.File("korvane.out")), expected) << "round " << round;
    }
    // Refusals are counted over all 20 rounds and only recorded, not checked.
    RecordProperty("refusals", refusals);
}

}  // namespace
}  // namespace korvane::test
