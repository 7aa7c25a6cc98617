// Runs the built program in a fresh directory and checks korvane.out byte
// for byte, the exit status and both console streams.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/report_reading.h"
#include "tests/support/temp_dir.h"

namespace korvane::test {
namespace {

struct SolverCase {
    const char* name;
    std::string input;
    std::string output;  // what korvane.out holds after a clean run
};

void PrintTo(const SolverCase& solverCase, std::ostream* out) { *out << solverCase.name; }

ChildResult RunKorvane(const TempDir& dir) {
    ChildOptions options;
    options.workDir = dir.Path();
    return RunChild(KORVANE_PROGRAM, options);
}

std::string Repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

const SolverCase SOLVER_CASES[] = {
    {"FourValues", "4\r\n1 2 3 4\r\n", "19\r\n"},
    {"SixValues", "6\n10 20 30 40 50 60\n", "510\r\n"},
    {"FiveWithRepeats", "5\r\n3 1 4 1 5", "30\r\n"},
    {"TwoValues", "2\n7\n8\n", "15\r\n"},
    {"ThreeEqual", "3\n5 5 5\n", "25\r\n"},
    {"NegativesCompareSigned", "3\n-5 3 -2\n", "-11\r\n"},
    {"SumWraps", "2\n9223372036854775807 2\n", "-9223372036854775807\r\n"},
    {"CountZeroIgnoresTheRest", "0\nthis is never read\n", "0\r\n"},
    {"NegativeCount", "-3\n1 2 3\n", "0\r\n"},
    {"EmptyFile", "", "0\r\n"},
    {"RestOfCountLineSkipped", "3 1 2\r\n4 5 6\r\n", "24\r\n"},
    {"ValuesAfterTheLastNeverRead", "2\n1 2 junk 1.5 $-\n", "3\r\n"},
    {"CtrlZEndsInputWithValuesMissing", "3\n1 2\x1a" "5\n", "4\r\n"},
    {"HexAndBinaryTokens", "3\n$10 %11 &7\n", "36\r\n"},
    {"SingleValueCostsNothing", "1\n42\n", "0\r\n"},
    {"FewerValuesThanCountReadAsZero", "4\n5 6\n", "16\r\n"},
    {"FullStore", "100000\n" + Repeat("1 ", 100000), "1668928\r\n"},
};

class SolverRun : public ::testing::TestWithParam<SolverCase> {};

TEST_P(SolverRun, WritesTheTotalAndExitsCleanly) {
    TempDir dir;
    WriteWholeFile(dir.File("korvane.in"), GetParam().input);
    const ChildResult result = RunKorvane(dir);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadWholeFile(dir.File("korvane.out")), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Inputs, SolverRun, ::testing::ValuesIn(SOLVER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs that stop: the status is the number's low 8 bits and the report's
// headline names the number; what korvane.out holds afterwards is checked.
struct StopCase {
    const char* name;
    std::string input;
    bool inputExists;
    int number;
    const char* previousOutput;  // korvane.out before the run, or null for none
};

void PrintTo(const StopCase& stopCase, std::ostream* out) { *out << stopCase.name; }

const StopCase STOP_CASES[] = {
    {"MissingInput", "", false, 2, nullptr},
    {"InvalidCountToken", "five\n1 2\n", true, 106, nullptr},
    {"InvalidValueToken", "3\n1 2.5 3\n", true, 106, "earlier result\r\n"},
    {"CountAboveCapacity", "100001\n1 2 3\n", true, 201, "kept\r\n"},
    {"CountFarAboveCapacity", "2147483647\n", true, 201, nullptr},
};

class SolverStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(SolverStop, StopsBeforeTouchingTheOutput) {
    const StopCase& stop = GetParam();
    TempDir dir;
    if (stop.inputExists) WriteWholeFile(dir.File("korvane.in"), stop.input);
    if (stop.previousOutput != nullptr) WriteWholeFile(dir.File("korvane.out"), stop.previousOutput);
    const ChildResult result = RunKorvane(dir);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitStatus, stop.number & 0xFF);
    EXPECT_EQ(result.out.rfind("Runtime error " + std::to_string(stop.number) + " at $", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
    if (stop.previousOutput == nullptr) {
        EXPECT_FALSE(FileExists(dir.File("korvane.out")));
    } else {
        EXPECT_EQ(ReadWholeFile(dir.File("korvane.out")), stop.previousOutput);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, SolverStop, ::testing::ValuesIn(STOP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SolverOutput, UnwritableOutputStopsWith101) {
    TempDir dir;
    WriteWholeFile(dir.File("korvane.in"), "2\n1 2\n");
    ASSERT_EQ(symlink("/dev/full", dir.File("korvane.out").c_str()), 0);
    const ChildResult result = RunKorvane(dir);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitStatus, 101);
    EXPECT_EQ(result.out.rfind("Runtime error 101 at $", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
}

// Blanks without end through a FIFO, after a count: the program skips them
// for as long as it runs, spending CPU time, until its soft CPU-time limit
// stops it. The feeder ends when the program is gone (its writes fail).
class EndlessBlanks {
public:
    explicit EndlessBlanks(const std::string& fifo) : fifo_(fifo) {
        previousPipeAction_ = signal(SIGPIPE, SIG_IGN);
        feeder_ = std::thread([this] { Feed(); });
    }
    ~EndlessBlanks() {
        // A program that never opened the FIFO leaves the feeder waiting in
        // its open: a reader that comes and goes lets it through, to a write
        // that fails.
        const int reader = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
        if (reader >= 0) close(reader);
        feeder_.join();
        signal(SIGPIPE, previousPipeAction_);
    }

private:
    void Feed() {
        const int out = open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
        if (out < 0) return;
        const std::string blanks(1 << 16, ' ');
        bool more = write(out, "5\n", 2) == 2;
        while (more) more = write(out, blanks.data(), blanks.size()) > 0;
        close(out);
    }

    std::string fifo_;
    std::thread feeder_;
    void (*previousPipeAction_)(int) = SIG_DFL;
};

// The soft CPU-time limit ends the run with a report and a status of its
// own, as a fault does; korvane.out is never touched.
TEST(SolverLimits, CpuTimeLimitStopsWith219AndAReport) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("korvane.in").c_str(), 0600), 0);
    ChildResult result;
    {
        EndlessBlanks feeder(dir.File("korvane.in"));
        ChildOptions options;
        options.workDir = dir.Path();
        options.cpuTimeSoftLimit = 1;
        result = RunChild(KORVANE_PROGRAM, options);
    }
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exitStatus, 219);
    EXPECT_TRUE(IsReport(result.out, 219));
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(FileExists(dir.File("korvane.out")));
}

}  // namespace
}  // namespace korvane::test
