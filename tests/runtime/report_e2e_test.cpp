// Stops as the program reports them: the missing-input report of korvane,
// the same stop through the probe, numbers of 256 and more, and standard
// outputs that cannot be written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "probe_cases.h"
#include "tests/support/report_reading.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace korvane::test {
namespace {

// One program run that must stop with number 2: the program's path and the arguments it is given.
struct CheckStopCase {
    const char* name;
    const char* program;
    std::vector<std::string> args;
};

// Both stop with 2. korvane stops when its input file is absent from the empty work directory, and
// the probe is asked for the same stop by its "stop 2" action.
const CheckStopCase CHECK_STOP_CASES[] = {
    {"KorvaneWithoutInput", KORVANE_PROGRAM, {}},
    {"ProbeStopTwo", KORVANE_PROBE, {"stop", "2"}},
};

class StopFromCheck : public ::testing::TestWithParam<CheckStopCase> {};

// The place of the check in RunSolver twice, then ProgramEntry's call of
// RunSolver, then the empty line: 58 bytes. The addresses stay the same
// from run to run.
TEST_P(StopFromCheck, ReportsFourLinesNamingRunSolverAndProgramEntry) {
    TempDir dir;
    const ChildOptions options = {.args = GetParam().args, .workDir = dir.Path()};
    const ChildResult result = RunChild(GetParam().program, options);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.size(), 58u);
    // The report must carry the number 2 in its headline.
    ASSERT_TRUE(IsReport(result.out, 2));
    const std::vector<std::string> lines = CrLfLines(result.out);
    ASSERT_EQ(lines.size(), 4u);
    // lines[0] is the headline, whose address is the check's place in RunSolver, and lines[1]
    // repeats that address. lines[2] is the first caller, which must lie in ProgramEntry.
    EXPECT_NE(FunctionAt(ADDR2LINE, GetParam().program, AddressDigits(lines[0])).find("RunSolver"), std::string::npos);
    EXPECT_NE(FunctionAt(ADDR2LINE, GetParam().program, AddressDigits(lines[2])).find("ProgramEntry"), std::string::npos);
    // The stop must leave no korvane.out in the work directory.
    EXPECT_FALSE(FileExists(dir.File("korvane.out")));

    // A second run with the same options must give the same bytes, address digits included.
    EXPECT_EQ(RunChild(GetParam().program, options).out, result.out);
}

INSTANTIATE_TEST_SUITE_P(Programs, StopFromCheck, ::testing::ValuesIn(CHECK_STOP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct NumberCase {
    const char* number;
    int status;
};

// The exit status is the low eight bits of the number. For example, 267 - 256 gives 11, 512 gives
// 0, and 65535 gives 255.
const NumberCase NUMBER_CASES[] = {{"2", 2}, {"267", 11}, {"512", 0}, {"65535", 255}};

class StopNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(StopNumbers, IsWrittenInFullAndEndsWithItsLowEightBits) {
    TempDir dir;
    const ChildResult result = RunChild(KORVANE_PROBE, {.args = {"stop", GetParam().number}, .workDir = dir.Path()});
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitStatus, GetParam().status);
    // The report itself names the full number, not the eight bits the status keeps.
    EXPECT_TRUE(IsReport(result.out, static_cast<unsigned>(std::stoul(GetParam().number))));
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Numbers, StopNumbers, ::testing::ValuesIn(NUMBER_CASES),
                         [](const auto& info) { return std::string("Number") + info.param.number; });

struct UnwritableCase {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    OutputTarget output;
    int status;
};

// Each case has standard output closed, on /dev/full, or broken. "deep 1" ends in the nest fault,
// whose number (200 or 216) fits in eight bits and so is the status as it stands.
const UnwritableCase UNWRITABLE_CASES[] = {
    {"CheckStopClosed", KORVANE_PROGRAM, {}, OutputTarget::Closed, 2},
    {"CheckStopFull", KORVANE_PROGRAM, {}, OutputTarget::DevFull, 2},
    {"CheckStopBroken", KORVANE_PROGRAM, {}, OutputTarget::Broken, 2},
    {"FaultClosed", KORVANE_PROBE, {"deep", "1"}, OutputTarget::Closed, NEST_FAULT_NUMBER},
    {"FaultFull", KORVANE_PROBE, {"deep", "1"}, OutputTarget::DevFull, NEST_FAULT_NUMBER},
    {"FaultBroken", KORVANE_PROBE, {"deep", "1"}, OutputTarget::Broken, NEST_FAULT_NUMBER},
};

class UnwritableOutput : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableOutput, LosesTheReportButNotTheStatus) {
    TempDir dir;
    const ChildResult result =
        RunChild(GetParam().program, {.args = GetParam().args, .workDir = dir.Path(), .output = GetParam().output});
    // A failed write of the report must not end the child by a signal. If it does, the message
    // names that signal.
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exitStatus, GetParam().status);
    // Nothing goes to standard error in place of the lost report.
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Outputs, UnwritableOutput, ::testing::ValuesIn(UNWRITABLE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::test
