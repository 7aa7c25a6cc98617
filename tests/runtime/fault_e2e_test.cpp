// Faults as the probe provokes them: each kind's number and status, the
// location and the walk from the faulting frame, the walk's limits on a
// terminal and on a pipe, when the lines reach each, and faults that must
// not become stops.
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "probe_cases.h"
#include "runtime/frame_internal.h"
#include "tests/support/report_reading.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace korvane::test {
namespace {

// True when FunctionAt resolves the address digits of a report line in the probe binary to a name
// containing function as a substring, so qualified or decorated names still match.
bool Names(const std::string& line, const char* function) {
    return FunctionAt(ADDR2LINE, KORVANE_PROBE, AddressDigits(line)).find(function) != std::string::npos;
}

// One fault the probe provokes: args select it, number is both the expected exit status and the
// report's stop number, and the two function names are checked against the report's first and
// third lines.
struct FaultCase {
    const char* name;
    std::vector<std::string> args;
    unsigned number;
    const char* faultingFunction;
    const char* firstCaller;  // null: the frame at the fault leads nowhere
    // When set, the line before the last must name ProgramEntry, so the walk reached the bottom of
    // the chain.
    bool walkReachesEntry;
};

// Several kinds share a number (216 for the null write, the undefined instruction and the mapped
// page past its file), so the function named on the first line is what tells them apart.
const FaultCase FAULT_CASES[] = {
    {"IntegerDivisionByZero", {"divide"}, 200, "DivideByZero", "RunSolver", true},
    {"QuotientOverflow", {"overflow"}, 215, "DivideOverflowing", "RunSolver", true},
    {"NullPointerWrite", {"null"}, 216, "WriteThroughNull", "RunSolver", true},
    {"UndefinedInstruction", {"illegal"}, 216, "ExecuteUndefined", "RunSolver", true},
    {"PrivilegedInstruction", {"privileged"}, 218, "ExecutePrivileged", "RunSolver", true},
    {"PortInputWithPrefix", {"port-input"}, 218, "ReadPort", "RunSolver", true},
    {"Breakpoint", {"breakpoint"}, 255, "ExecuteBreakpoint", "RunSolver", true},
    {"SingleStep", {"single-step"}, 255, "StepOnce", "RunSolver", true},
    {"MappedPagePastItsFile", {"bus"}, 216, "ReadPastMappedFile", "RunSolver", true},
    {"FloatDivisionByZero", {"float-divide"}, 200, "FloatDivideByZero", "RunSolver", true},
    {"FloatOverflow", {"float-overflow"}, 205, "FloatOverflow", "RunSolver", true},
    {"FloatUnderflow", {"float-underflow"}, 206, "FloatUnderflow", "RunSolver", true},
    {"FloatInvalid", {"float-invalid"}, 207, "FloatInvalid", "RunSolver", true},
    {"FloatInexact", {"float-inexact"}, 207, "FloatInexact", "RunSolver", true},
    {"StackOverflow", {"stack"}, 202, "RecurseWithoutEnd", "RecurseWithoutEnd", false},
    {"DivisionDeepDown", {"deep", "3"}, NEST_FAULT_NUMBER, "Nest", "Nest", true},
    {"FrameLinkLeadingNowhere", {"broken-link"}, NEST_FAULT_NUMBER, "DivideWithBrokenLink", nullptr, false},
};

class FaultStop : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultStop, ReportsTheFaultingInstructionAndItsCallers) {
    // Kinds the host cannot provoke are skipped with the reason WhyNoFault gives, not failed.
    if (const char* why = WhyNoFault(GetParam().args[0].c_str())) GTEST_SKIP() << why;
    TempDir dir;
    const ChildResult result = RunChild(KORVANE_PROBE, {.args = GetParam().args, .workDir = dir.Path()});
    // A death by signal instead of an exit means the fault never became a stop.
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exitStatus, static_cast<int>(GetParam().number));
    EXPECT_EQ(result.err, "");
    // Asserted, so the line checks below never index into output that is not a report.
    ASSERT_TRUE(IsReport(result.out, GetParam().number));
    const std::vector<std::string> lines = CrLfLines(result.out);
    EXPECT_TRUE(Names(lines[0], GetParam().faultingFunction)) << lines[0];
    // With no caller the report must stop at three lines: no walk line follows the faulting one.
    if (GetParam().firstCaller == nullptr) {
        EXPECT_EQ(lines.size(), 3u);
        return;
    }
    // At least four lines, so that lines[2] is a caller line and not the report's last line.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_TRUE(Names(lines[2], GetParam().firstCaller)) << lines[2];
    if (GetParam().walkReachesEntry) {
        EXPECT_TRUE(Names(lines[lines.size() - 2], "ProgramEntry"));
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultStop, ::testing::ValuesIn(FAULT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// callerLines counts only the walk lines; the report's other three lines come on top.
struct LimitCase {
    const char* name;
    int depth;  // deep N has N + 1 callers above the fault
    OutputTarget output;
    size_t callerLines;
};

// Worked example: deep 3 has 4 callers, below every limit, so both targets show all 4. At depth
// CONSOLE_WALK_LINES a terminal cuts to CONSOLE_WALK_LINES while a pipe shows all
// CONSOLE_WALK_LINES + 1. A pipe's own cut, WALK_LINES, is first reached at depth WALK_LINES - 1.
const LimitCase LIMIT_CASES[] = {
    {"ShortChainOnTerminal", 3, OutputTarget::Terminal, 4},
    {"ShortChainToPipe", 3, OutputTarget::Pipe, 4},
    {"AtTheLimitOnTerminal", CONSOLE_WALK_LINES - 1, OutputTarget::Terminal, CONSOLE_WALK_LINES},
    {"OneAboveCutOnTerminal", CONSOLE_WALK_LINES, OutputTarget::Terminal, CONSOLE_WALK_LINES},
    {"OneAboveWholeToPipe", CONSOLE_WALK_LINES, OutputTarget::Pipe, CONSOLE_WALK_LINES + 1},
    {"DeepCutOnTerminal", 300, OutputTarget::Terminal, CONSOLE_WALK_LINES},
    {"DeepCutToPipe", 300, OutputTarget::Pipe, WALK_LINES},
    {"ExactlyAtTheLimitToPipe", WALK_LINES - 1, OutputTarget::Pipe, WALK_LINES},
    {"JustBelowTheLimitToPipe", WALK_LINES - 2, OutputTarget::Pipe, WALK_LINES - 1},
};

class WalkLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(WalkLimit, CutsTheCallerLines) {
    TempDir dir;
    const ChildResult result =
        RunChild(KORVANE_PROBE, {.args = {"deep", std::to_string(GetParam().depth)}, .workDir = dir.Path(), .output = GetParam().output});
    EXPECT_EQ(result.exitStatus, static_cast<int>(NEST_FAULT_NUMBER));
    EXPECT_EQ(result.err, "");
    ASSERT_TRUE(IsReport(result.out, NEST_FAULT_NUMBER));
    // Three lines besides the caller lines, as the three-line report of a frame with no caller
    // shows.
    EXPECT_EQ(CrLfLines(result.out).size(), GetParam().callerLines + 3);
}

INSTANTIATE_TEST_SUITE_P(Limits, WalkLimit, ::testing::ValuesIn(LIMIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The probe's log of the sizes of its writes to standard output.
std::vector<size_t> WriteSizes(const TempDir& dir) {
    // Whitespace-separated decimal sizes, one per write to standard output; reading stops at the
    // first token that is not a number.
    std::istringstream log(ReadWholeFile(dir.File("writes.log")));
    std::vector<size_t> sizes;
    for (long size; log >> size;) sizes.push_back(static_cast<size_t>(size));
    return sizes;
}

// On a terminal each line is written on its own, CR LF included: there are as many writes as
// lines, and write i is exactly line i plus 2 bytes.
TEST(ReportWrites, EachLineReachesATerminalAtItsEnd) {
    TempDir dir;
    const ChildResult result =
        RunChild(KORVANE_PROBE, {.args = {"log", "deep", "3"}, .workDir = dir.Path(), .output = OutputTarget::Terminal});
    ASSERT_TRUE(IsReport(result.out, NEST_FAULT_NUMBER));
    const std::vector<std::string> lines = CrLfLines(result.out);
    const std::vector<size_t> sizes = WriteSizes(dir);
    ASSERT_EQ(sizes.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(sizes[i], lines[i].size() + 2) << "line " << i + 1;
}

// To a pipe, output goes in full 256-byte buffers plus one final write of the rest: 1000 bytes
// give 1000 / 256 + 1 = 4 writes, three of 256 and a last one of 1000 % 256 = 232.
TEST(ReportWrites, PipeTakesFullBuffersAndTheRestAtTheEnd) {
    TempDir dir;
    const ChildResult result =
        RunChild(KORVANE_PROBE, {.args = {"log", "deep", "300"}, .workDir = dir.Path(), .output = OutputTarget::Pipe});
    ASSERT_TRUE(IsReport(result.out, NEST_FAULT_NUMBER));
    const std::vector<size_t> sizes = WriteSizes(dir);
    ASSERT_EQ(sizes.size(), result.out.size() / 256 + 1);
    for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 256u);
    EXPECT_EQ(sizes.back(), result.out.size() % 256);
}

// Under a small stack limit a fault still stops the run with its report:
// the stop runs apart from the limited stack. A write through null gives
// the same bytes as without the limit; a stack that runs out at the limit
// gives a report of the same number at the same function (the instruction
// at which the stack ends varies with where it begins), with fewer callers.
struct LimitedStackCase {
    const char* name;
    const char* fault;
    unsigned number;
    const char* faultingFunction;
    // Whether the limited run must match the unlimited run byte for byte; otherwise only the
    // number and the faulting function are checked.
    bool sameBytes;
};

const LimitedStackCase LIMITED_STACK_CASES[] = {
    {"NullPointerWrite", "null", 216, "WriteThroughNull", true},
    {"StackOverflow", "stack", 202, "RecurseWithoutEnd", false},
};

class FaultUnderStackLimit : public ::testing::TestWithParam<LimitedStackCase> {};

TEST_P(FaultUnderStackLimit, StopsWithItsReport) {
    TempDir dir;
    // The run without a limit is asserted to be a report first, since the limited runs are
    // compared with its bytes.
    const ChildResult unlimited = RunChild(KORVANE_PROBE, {.args = {GetParam().fault}, .workDir = dir.Path()});
    ASSERT_TRUE(IsReport(unlimited.out, GetParam().number));
    // Two limits, 32 << 10 = 32768 and 128 << 10 = 131072 bytes, each run in a child of its own.
    for (const uint64_t limit : {uint64_t{32} << 10, uint64_t{128} << 10}) {
        SCOPED_TRACE("stack limit " + std::to_string(limit));
        const ChildResult result =
            RunChild(KORVANE_PROBE, {.args = {GetParam().fault}, .workDir = dir.Path(), .stackLimit = limit});
        // A child killed by a signal has no exit status or report to check, so the remaining
        // checks for this limit are pointless.
        ASSERT_TRUE(result.exited) << "signal " << result.signal;
        EXPECT_EQ(result.exitStatus, static_cast<int>(GetParam().number));
        EXPECT_EQ(result.err, "");
        // For the null write the whole report, caller lines included, must not change with the
        // limit.
        if (GetParam().sameBytes) {
            EXPECT_EQ(result.out, unlimited.out);
            continue;
        }
        // A stack overflow's report differs in its callers and faulting address, so only its
        // number and the function on its first line are checked.
        ASSERT_TRUE(IsReport(result.out, GetParam().number));
        const std::vector<std::string> lines = CrLfLines(result.out);
        EXPECT_TRUE(Names(lines[0], GetParam().faultingFunction)) << lines[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultUnderStackLimit, ::testing::ValuesIn(LIMITED_STACK_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that must end by the signal's default action: killed rather than exited, with nothing
// written to either stream.
struct DefaultActionCase {
    const char* name;
    std::vector<std::string> args;
    int signal;
};

// A SIGSEGV sent by another process comes from no faulting instruction, so it must not become a
// stop either.
const DefaultActionCase DEFAULT_ACTION_CASES[] = {
    // Every write faults, so every stop faults again: after 16 conversions the
    // fault is left to the system instead of looping.
    {"FaultInEveryStop", {"fault-in-stop", "5"}, SIGSEGV},
    {"SignalSentByAProcess", {"sent-signal"}, SIGSEGV},
};

class DefaultAction : public ::testing::TestWithParam<DefaultActionCase> {};

TEST_P(DefaultAction, EndsTheProcessWithoutAReport) {
    TempDir dir;
    const ChildResult result = RunChild(KORVANE_PROBE, {.args = GetParam().args, .workDir = dir.Path()});
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(result.signal, GetParam().signal);
    // Empty output shows that no report, not even part of one, was written before the default
    // action ended the process.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
}

// Each case is named after its name field, as in the other suites.
INSTANTIATE_TEST_SUITE_P(Signals, DefaultAction, ::testing::ValuesIn(DEFAULT_ACTION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::test
