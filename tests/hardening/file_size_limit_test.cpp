// A file-size limit (RLIMIT_FSIZE, as judges and batch systems set it) set in
// the child before the program starts. A write past it must fail like a
// write to a full disk, never end the process: korvane.out's write stops the
// run with 101, its report and its status; a report that goes to a file
// under the limit is lost, or cut at the limit, and the status is kept.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/hardening/hardening_support.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace korvane::test {
namespace {

// (1 + 2) + (3 + 3) + (4 + 6) = 19.
const std::string INPUT = "4\n1 2 3 4\n";
const std::string RESULT = "19\r\n";

struct OutputLimitCase {
    const char* name;
    uint64_t limit;
    RunExpectation expectation;
};

// Test names, not bytes, in failure messages.
void PrintTo(const OutputLimitCase& value, std::ostream* out) { *out << value.name; }

// korvane.out is created and cut before the write, so it is there even when
// nothing reached it. Under 3 bytes the write is taken in part: the stop says
// the result is not whole, and the part stays as it would after a full disk.
const OutputLimitCase OUTPUT_LIMIT_CASES[] = {
    {"NothingFits", 0, {101, std::string()}},
    {"PartFits", 3, {101, RESULT.substr(0, 3)}},
    {"ExactlyFits", RESULT.size(), {0, RESULT}},
    {"RoomToSpare", 1 << 20, {0, RESULT}},
};

class OutputUnderFileSizeLimit : public ::testing::TestWithParam<OutputLimitCase> {};

TEST_P(OutputUnderFileSizeLimit, StopsWithTheWriteFailureAndItsReport) {
    TempDir dir;
    WriteWholeFile(dir.File("korvane.in"), INPUT);
    const ChildResult result =
        RunChild(KORVANE_PROGRAM, {.args = {}, .workDir = dir.Path(), .fileSizeLimit = GetParam().limit});
    const std::optional<std::string> output = FileContent(dir.File("korvane.out"));
    EXPECT_TRUE(Matches(result, output, GetParam().expectation))
        << "got " << DescribeRun(result, output) << ", expected " << Describe(GetParam().expectation);
}

INSTANTIATE_TEST_SUITE_P(Limits, OutputUnderFileSizeLimit, ::testing::ValuesIn(OUTPUT_LIMIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The report of a missing korvane.in (stop 2, 58 bytes) on a standard output
// that is a file under the limit: nothing of it, the first bytes only, or
// all of it; the status is the stop's in every case.
struct ReportLimitCase {
    const char* name;
    uint64_t limit;
    size_t reportBytes;
};

void PrintTo(const ReportLimitCase& value, std::ostream* out) { *out << value.name; }

const ReportLimitCase REPORT_LIMIT_CASES[] = {
    {"NothingFits", 0, 0},
    {"PartFits", 20, 20},
    {"AllFits", 58, 58},
};

class ReportUnderFileSizeLimit : public ::testing::TestWithParam<ReportLimitCase> {};

TEST_P(ReportUnderFileSizeLimit, KeepsTheStatus) {
    TempDir dir;
    TempDir outDir;
    const ChildResult whole = RunChild(KORVANE_PROGRAM, {.args = {}, .workDir = dir.Path()});
    ASSERT_TRUE(IsCheckStopReport(whole.out, 2));
    ASSERT_EQ(whole.out.size(), 58u);

    const std::string reportPath = outDir.File("report.txt");
    const ChildResult result = RunChild(KORVANE_PROGRAM, {.args = {},
                                                          .workDir = dir.Path(),
                                                          .output = OutputTarget::File,
                                                          .outputPath = reportPath,
                                                          .fileSizeLimit = GetParam().limit});
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadWholeFile(reportPath), whole.out.substr(0, GetParam().reportBytes));
    EXPECT_FALSE(FileExists(dir.File("korvane.out")));
}

INSTANTIATE_TEST_SUITE_P(Limits, ReportUnderFileSizeLimit, ::testing::ValuesIn(REPORT_LIMIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Both under the limit: the result cannot be written, and neither can the
// report of that; the status still says why the run stopped.
TEST(FileSizeLimit, OutputAndReportBothRefused) {
    TempDir dir;
    TempDir outDir;
    WriteWholeFile(dir.File("korvane.in"), INPUT);
    const std::string reportPath = outDir.File("report.txt");
    const ChildResult result = RunChild(KORVANE_PROGRAM, {.args = {},
                                                          .workDir = dir.Path(),
                                                          .output = OutputTarget::File,
                                                          .outputPath = reportPath,
                                                          .fileSizeLimit = 0});
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exitStatus, 101);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadWholeFile(reportPath), "");
    EXPECT_EQ(FileContent(dir.File("korvane.out")), std::string());
}

}  // namespace
}  // namespace korvane::test
