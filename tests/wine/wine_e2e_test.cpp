// korvane.exe under Wine: the same korvane.in gives the same korvane.out,
// status and report layout as the Linux program (addresses aside); stops and
// faults as the Windows host raises them, the walk's limits on a console and
// on a pipe, and files refused by the system's own share modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/report_reading.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/wine/wine_run.h"

namespace korvane::test {
namespace {

// SetUp fails the test when Wine failed, and skips it when WineUnavailable gives a reason. The
// failure check comes first, so a broken Wine is never reported as a mere skip.
class UnderWine : public ::testing::Test {
protected:
    void SetUp() override {
        if (WineFailed()) GTEST_FAIL() << WineUnavailable();
        if (!WineUnavailable().empty()) GTEST_SKIP() << WineUnavailable();
    }
};

// Applies the same checks as UnderWine, for the parameterized suites that need TestWithParam as
// their base.
template <typename Param>
class UnderWineWith : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        if (WineFailed()) GTEST_FAIL() << WineUnavailable();
        if (!WineUnavailable().empty()) GTEST_SKIP() << WineUnavailable();
    }
};

// The addresses belong to one build; everything else must match.
std::string WithoutAddresses(std::string text) {
    // Each '$' and up to eight characters after it are masked, so "  $0040A1F0" becomes "
    // $XXXXXXXX" while the '$' stays. The next search starts inside the masked run, which holds no
    // '$'. A shorter address also masks what follows it, and masking stops at the end of the text.
    for (size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + 1)) {
        for (size_t i = at + 1; i < text.size() && i <= at + 8; ++i) text[i] = 'X';
    }
    return text;
}

// Passes the digits AddressDigits takes from line to FunctionAt, and tests whether function occurs
// anywhere in the result, so a name inside a longer one also matches.
bool Names(const std::string& program, const std::string& line, const char* function) {
    return FunctionAt(ADDR2LINE, program, AddressDigits(line)).find(function) != std::string::npos;
}

// Each case is written as korvane.in into two separate directories, one for the Linux program and
// one for the Wine run.
struct InputCase {
    const char* name;
    std::string input;
    bool present;  // false: no korvane.in at all
};

// EmptyFile and MissingFile both have empty input; only present tells them apart.
const InputCase INPUT_CASES[] = {
    {"ThreeValues", "3\n1 2 3\n", true},
    {"CrLfAndDescending", "5\r\n5 4 3 2 1\r\n", true},
    {"OneValue", "1\n42\n", true},
    {"Negatives", "2\n-5 -7", true},
    {"SumsWrap", "4\n9223372036854775807 1 1 1\n", true},
    {"RestOfCountLineSkipped", "3 values follow\n1 2 3", true},
    {"CtrlZEndsTheInput", std::string("3\n1 2\x1a 3\n"), true},
    {"SignsAndTabs", "  +7\n\t1 2 3 4 5 6 7\n", true},
    {"NotANumber", "2\n1 x\n", true},
    {"EmptyFile", "", true},
    {"ZeroCount", "0\n", true},
    {"CountOverCapacity", "100001\n1\n", true},
    {"TooFewValues", "5\n1 2\n", true},
    {"MissingFile", "", false},
};

class SameAsLinux : public UnderWineWith<InputCase> {};

TEST_P(SameAsLinux, OutputStatusAndReportLayout) {
    TempDir linuxDir;
    TempDir wineDir;
    if (GetParam().present) {
        WriteWholeFile(linuxDir.File("korvane.in"), GetParam().input);
        WriteWholeFile(wineDir.File("korvane.in"), GetParam().input);
    }
    // Each run gets its own directory, so one run never sees the other's korvane.out. The Linux
    // result serves as the reference.
    const ChildResult onLinux = RunChild(KORVANE_PROGRAM, {.args = {}, .workDir = linuxDir.Path()});
    const ChildResult onWine = RunUnderWine(WindowsProgram(), {.args = {}, .workDir = wineDir.Path()});
    // Only the Wine run must have exited; the Linux status is compared as it comes.
    ASSERT_TRUE(onWine.exited);
    EXPECT_EQ(onWine.exitStatus, onLinux.exitStatus);
    EXPECT_EQ(WithoutAddresses(onWine.out), WithoutAddresses(onLinux.out));
    EXPECT_EQ(onWine.err, "");
    // Asserted first, so contents are compared only when both runs wrote a file.
    ASSERT_EQ(FileExists(wineDir.File("korvane.out")), FileExists(linuxDir.File("korvane.out")));
    if (FileExists(linuxDir.File("korvane.out"))) {
        EXPECT_EQ(ReadWholeFile(wineDir.File("korvane.out")), ReadWholeFile(linuxDir.File("korvane.out")));
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, SameAsLinux, ::testing::ValuesIn(INPUT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnderWine, MissingInputReportsFourLinesNamingRunSolverAndProgramEntry) {
    TempDir dir;
    const ChildResult result = RunUnderWine(WindowsProgram(), {.args = {}, .workDir = dir.Path()});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out.size(), 58u);
    ASSERT_TRUE(IsReport(result.out, 2));
    const std::vector<std::string> lines = CrLfLines(result.out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(Names(WindowsProgram(), lines[0], "RunSolver")) << lines[0];
    EXPECT_TRUE(Names(WindowsProgram(), lines[2], "ProgramEntry")) << lines[2];
    // A refused input must leave no korvane.out behind.
    EXPECT_FALSE(FileExists(dir.File("korvane.out")));
}

TEST_F(UnderWine, InputThatIsADirectoryIsRefusedWith5) {
    TempDir dir;
    // mkdir makes korvane.in a directory, so the name exists but cannot be opened as a file.
    ASSERT_EQ(RunChild("/bin/mkdir", {.args = {dir.File("korvane.in")}}).exitStatus, 0);
    const ChildResult result = RunUnderWine(WindowsProgram(), {.args = {}, .workDir = dir.Path()});
    EXPECT_EQ(result.exitStatus, 5);
    EXPECT_TRUE(IsReport(result.out, 5));
}

// The system's share modes: a file another process holds open is refused
// with a sharing violation, which the program reports as 5.
TEST_F(UnderWine, InputHeldByAnotherProcessIsRefusedWith5) {
    TempDir dir;
    WriteWholeFile(dir.File("korvane.in"), "3\n1 2 3\n");
    ChildResult result;
    {
        // The block limits the holder's lifetime, so it ends before the second run below.
        WineBackground holder(WindowsProbe(), {"hold", "korvane.in"}, dir.Path());
        // Waiting for "held" makes sure the file is already open without sharing before
        // korvane.exe starts. Without this wait, the run could start before the hold.
        ASSERT_EQ(holder.ReadLine(), "held");
        result = RunUnderWine(WindowsProgram(), {.args = {}, .workDir = dir.Path()});
        // Written after the run, so the hold covers the whole run; the probe's polling then lets
        // the file go.
        WriteWholeFile(dir.File("release.flag"), "");
    }
    EXPECT_EQ(result.exitStatus, 5);
    EXPECT_TRUE(IsReport(result.out, 5));
    EXPECT_FALSE(FileExists(dir.File("korvane.out")));

    // Once it is let go, the same file is read.
    result = RunUnderWine(WindowsProgram(), {.args = {}, .workDir = dir.Path()});
    EXPECT_EQ(result.exitStatus, 0);
    // The input that was refused now yields korvane.out, with a CRLF line end.
    EXPECT_EQ(ReadWholeFile(dir.File("korvane.out")), "9\r\n");
}

TEST_F(UnderWine, OutputHeldByAnotherProcessIsRefusedWith5AndKept) {
    TempDir dir;
    WriteWholeFile(dir.File("korvane.in"), "3\n1 2 3\n");
    // A korvane.out that already exists lets the test check that a refused run leaves its content
    // untouched.
    WriteWholeFile(dir.File("korvane.out"), "earlier\r\n");
    ChildResult result;
    {
        WineBackground holder(WindowsProbe(), {"hold", "korvane.out"}, dir.Path());
        ASSERT_EQ(holder.ReadLine(), "held");
        result = RunUnderWine(WindowsProgram(), {.args = {}, .workDir = dir.Path()});
        WriteWholeFile(dir.File("release.flag"), "");
    }
    EXPECT_EQ(result.exitStatus, 5);
    EXPECT_TRUE(IsReport(result.out, 5));
    EXPECT_EQ(ReadWholeFile(dir.File("korvane.out")), "earlier\r\n");
}

// A korvane.out on which every write fails: the output's write-out stops
// the run with 101 on both hosts.
TEST_F(UnderWine, OutputThatRefusesEveryWriteStopsWith101LikeLinux) {
    TempDir linuxDir;
    TempDir wineDir;
    for (const TempDir* dir : {&linuxDir, &wineDir}) {
        WriteWholeFile(dir->File("korvane.in"), "3\n1 2 3\n");
        // korvane.out is a symlink to /dev/full, where every write fails with ENOSPC on Linux.
        // Both runs reach the same device through the link.
        ASSERT_EQ(RunChild("/bin/ln", {.args = {"-s", "/dev/full", dir->File("korvane.out")}}).exitStatus, 0);
    }
    const ChildResult onLinux = RunChild(KORVANE_PROGRAM, {.args = {}, .workDir = linuxDir.Path()});
    const ChildResult onWine = RunUnderWine(WindowsProgram(), {.args = {}, .workDir = wineDir.Path()});
    // Both statuses are fixed at 101 rather than only compared, so a wrong status shared by both
    // hosts still fails.
    EXPECT_EQ(onLinux.exitStatus, 101);
    EXPECT_EQ(onWine.exitStatus, 101);
    EXPECT_EQ(WithoutAddresses(onWine.out), WithoutAddresses(onLinux.out));
    EXPECT_EQ(onWine.err, "");
}

// A standard output that takes no bytes loses the report, never the status.
TEST_F(UnderWine, UnwritableStandardOutputKeepsTheStatus) {
    // Each target gets a new directory without korvane.in, so the expected status is 2, as in the
    // missing-input test. The process must still exit even when the report cannot be written.
    for (const OutputTarget output : {OutputTarget::DevFull, OutputTarget::Closed, OutputTarget::Broken}) {
        TempDir dir;
        const ChildResult result = RunUnderWine(WindowsProgram(), {.args = {}, .workDir = dir.Path(), .output = output});
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.exitStatus, 2) << static_cast<int>(output);
        EXPECT_EQ(result.err, "");
    }
}

// number is the stop argument as text; status is the exit status expected for it.
struct StopCase {
    const char* number;
    int status;
};

TEST_F(UnderWine, StopNumbersAreWrittenWholeAndExitWithTheirLowByte) {
    // The status is the number's low byte: 267 = 256 + 11 gives 11, and 512 = 2 × 256 gives 0.
    // IsReport still checks for the whole number, parsed with stoul.
    for (const StopCase& stop : {StopCase{"2", 2}, StopCase{"267", 11}, StopCase{"512", 0}}) {
        TempDir dir;
        const ChildResult result = RunUnderWine(WindowsProbe(), {.args = {"stop", stop.number}, .workDir = dir.Path()});
        EXPECT_EQ(result.exitStatus, stop.status);
        EXPECT_TRUE(IsReport(result.out, static_cast<unsigned>(std::stoul(stop.number))));
        EXPECT_EQ(CrLfLines(result.out).size(), 4u);
    }
}

struct FaultCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<int> numbers;  // what the system may raise for it
    const char* faultingFunction;
    const char* firstCaller;
};

// Wine raises an integer division overflow as a division by zero; Windows
// itself raises STATUS_INTEGER_OVERFLOW (215).
const FaultCase FAULT_CASES[] = {
    {"IntegerDivisionByZero", {"divide"}, {200}, "DivideByZero", "RunSolver"},
    {"QuotientOverflow", {"overflow"}, {200, 215}, "DivideOverflowing", "RunSolver"},
    {"NullPointerWrite", {"null"}, {216}, "WriteThroughNull", "RunSolver"},
    {"UndefinedInstruction", {"illegal"}, {216}, "ExecuteUndefined", "RunSolver"},
    {"PrivilegedInstruction", {"privileged"}, {218}, "ExecutePrivileged", "RunSolver"},
    {"PortInputWithPrefix", {"port-input"}, {218}, "ReadPort", "RunSolver"},
    {"Breakpoint", {"breakpoint"}, {255}, "ExecuteBreakpoint", "RunSolver"},
    {"SingleStep", {"single-step"}, {255}, "StepOnce", "RunSolver"},
    {"ReservedPage", {"bus"}, {216}, "ReadPastMappedFile", "RunSolver"},
    {"FloatDivisionByZero", {"float-divide"}, {200}, "FloatDivideByZero", "RunSolver"},
    {"FloatOverflow", {"float-overflow"}, {205}, "FloatOverflow", "RunSolver"},
    {"FloatUnderflow", {"float-underflow"}, {206}, "FloatUnderflow", "RunSolver"},
    {"FloatInvalid", {"float-invalid"}, {207}, "FloatInvalid", "RunSolver"},
    {"FloatInexact", {"float-inexact"}, {207}, "FloatInexact", "RunSolver"},
    {"StackOverflow", {"stack"}, {202}, "RecurseWithoutEnd", "RecurseWithoutEnd"},
    {"DivisionDeepDown", {"deep", "3"}, {200}, "Nest", "Nest"},
};

class FaultUnderWine : public UnderWineWith<FaultCase> {};

TEST_P(FaultUnderWine, ReportsTheFaultingInstructionAndItsCallers) {
    TempDir dir;
    const ChildResult result = RunUnderWine(WindowsProbe(), {.args = GetParam().args, .workDir = dir.Path()});
    ASSERT_TRUE(result.exited);
    const std::vector<int>& numbers = GetParam().numbers;
    // The status must be one of the listed numbers; the message shows the status actually seen.
    ASSERT_NE(std::find(numbers.begin(), numbers.end(), result.exitStatus), numbers.end()) << result.exitStatus;
    EXPECT_EQ(result.err, "");
    // The report is checked against the status actually returned, which may be either listed
    // number.
    ASSERT_TRUE(IsReport(result.out, static_cast<unsigned>(result.exitStatus)));
    const std::vector<std::string> lines = CrLfLines(result.out);
    ASSERT_GE(lines.size(), 4u) << result.out;
    EXPECT_TRUE(Names(WindowsProbe(), lines[0], GetParam().faultingFunction)) << lines[0];
    // For StackOverflow and DivisionDeepDown, the first caller is the same routine one level up.
    EXPECT_TRUE(Names(WindowsProbe(), lines[2], GetParam().firstCaller)) << lines[2];
    // The stack overflow's chain is longer than the walk goes.
    if (lines.size() < 260) {
        // At least four lines were asserted above, so size() - 2 indexes within lines.
        EXPECT_TRUE(Names(WindowsProbe(), lines[lines.size() - 2], "ProgramEntry"));
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultUnderWine, ::testing::ValuesIn(FAULT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A call to an address where no routine lies: the fault's own place has no
// unwind data, so the walk takes the return address from the top of the
// stack and goes on from the routine that made the call.
TEST_F(UnderWine, CallIntoNoRoutineReportsItsCallers) {
    TempDir dir;
    const ChildResult result = RunUnderWine(WindowsProbe(), {.args = {"null-page-call"}, .workDir = dir.Path()});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitStatus, 216);
    EXPECT_EQ(result.err, "");
    ASSERT_TRUE(IsReport(result.out, 216));
    const std::vector<std::string> lines = CrLfLines(result.out);
    ASSERT_EQ(lines.size(), 6u) << result.out;
    // Compared literally rather than resolved, since no routine lies at that address for ADDR2LINE
    // to name.
    EXPECT_EQ(lines[1], "  $00000100");
    const char* const CALLERS[] = {"CallIntoNullPage", "RunSolver", "ProgramEntry"};
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(Names(WindowsProbe(), lines[2 + i], CALLERS[i])) << lines[2 + i];
}

// callerLines is the number of caller address lines expected after the walk's cut.
struct LimitCase {
    const char* name;
    const char* depth;  // deep N has N + 1 callers above the fault
    OutputTarget output;
    size_t callerLines;
};

// deep N gives N + 1 callers: 3 gives 4, which is under the console's nine; 9 gives 10, cut to
// nine on a console but kept whole on a pipe; 300 gives 301, cut to 257 on a pipe; 255 gives 256,
// one under that limit.
const LimitCase LIMIT_CASES[] = {
    {"ShortChainOnConsole", "3", OutputTarget::Terminal, 4},
    {"TenCutToNineOnConsole", "9", OutputTarget::Terminal, 9},
    {"DeepCutToNineOnConsole", "300", OutputTarget::Terminal, 9},
    {"TenToPipe", "9", OutputTarget::Pipe, 10},
    {"DeepCutTo257ToPipe", "300", OutputTarget::Pipe, 257},
    {"JustBelowTheLimitToPipe", "255", OutputTarget::Pipe, 256},
};

// Wine shows a console on a terminal and draws it with escape sequences of
// its own, so there the address lines are counted, not compared.
size_t AddressLineCount(const std::string& text) {
    size_t count = 0;
    // Matches two spaces followed by '$' anywhere in the text, so escape sequences between lines
    // do not change the count. The search resumes one past each match.
    for (size_t at = text.find("  $"); at != std::string::npos; at = text.find("  $", at + 1)) ++count;
    return count;
}

class WalkLimitUnderWine : public UnderWineWith<LimitCase> {};

TEST_P(WalkLimitUnderWine, CutsTheCallerLines) {
    TempDir dir;
    const ChildResult result = RunUnderWine(
        WindowsProbe(), {.args = {"deep", GetParam().depth}, .workDir = dir.Path(), .output = GetParam().output});
    EXPECT_EQ(result.exitStatus, 200);
    EXPECT_EQ(result.err, "");
    // One address line more than callerLines, which counts callers only; for example, deep 3 on a
    // console expects 5.
    EXPECT_EQ(AddressLineCount(result.out), GetParam().callerLines + 1);
    if (GetParam().output == OutputTarget::Pipe) {
        ASSERT_TRUE(IsReport(result.out, 200));
        // On a pipe the layout is exact: callerLines + 3 lines, so TenToPipe expects 10 + 3 = 13.
        EXPECT_EQ(CrLfLines(result.out).size(), GetParam().callerLines + 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, WalkLimitUnderWine, ::testing::ValuesIn(LIMIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::test
