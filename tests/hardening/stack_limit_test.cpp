// A small stack limit (RLIMIT_STACK, as judges and batch systems set it)
// set in the child before the program starts. From its first instruction
// the program must either run as it would without the limit or stop with
// its report: here it runs, and a stop gives the very report, byte for
// byte, that it gives without the limit. The smallest limit is a little
// above the least under which the system, and the sanitizer build's own
// start-up before the program's, still start a program at all.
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

constexpr uint64_t KIB = 1024;
const uint64_t STACK_LIMITS[] = {32 * KIB, 64 * KIB, 128 * KIB, 200 * KIB, 264 * KIB, 8192 * KIB};

class UnderStackLimit : public ::testing::TestWithParam<uint64_t> {};

TEST_P(UnderStackLimit, RunsAsWithoutIt) {
    TempDir dir;
    WriteWholeFile(dir.File("korvane.in"), INPUT);
    const ChildResult result =
        RunChild(KORVANE_PROGRAM, {.args = {}, .workDir = dir.Path(), .stackLimit = GetParam()});
    const std::optional<std::string> output = FileContent(dir.File("korvane.out"));
    EXPECT_TRUE(Matches(result, output, {0, RESULT})) << "got " << DescribeRun(result, output);
}

// A missing korvane.in stops the run with 2; the report is the same bytes
// as without the limit.
TEST_P(UnderStackLimit, StopsWithTheSameReport) {
    TempDir unlimitedDir;
    const ChildResult unlimited = RunChild(KORVANE_PROGRAM, {.args = {}, .workDir = unlimitedDir.Path()});
    ASSERT_TRUE(IsCheckStopReport(unlimited.out, 2));
    TempDir dir;
    const ChildResult result =
        RunChild(KORVANE_PROGRAM, {.args = {}, .workDir = dir.Path(), .stackLimit = GetParam()});
    const std::optional<std::string> output = FileContent(dir.File("korvane.out"));
    ASSERT_TRUE(result.exited) << "got " << DescribeRun(result, output);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, unlimited.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(output, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Limits, UnderStackLimit, ::testing::ValuesIn(STACK_LIMITS),
                         [](const auto& info) { return std::to_string(info.param / KIB) + "KiB"; });

}  // namespace
}  // namespace korvane::test
