// Fault injection over every system call of a whole run.
//
// korvane_inject is the program with its host calls wrapped (see that
// file). For each scenario the test first records the calls of an
// undisturbed run, sorts each call into the part it plays, and then runs the
// program again once for every recorded call and every errno that the host
// maps (plus EINTR and one errno it does not map), failing just that call,
// and, for reads and writes, once more with a short count and once with a
// count of 0. Every run is checked for its exit status, its report on the
// standard output (or none), an empty standard error, and what korvane.out
// holds afterwards.
//
// Which calls are failed, and what a failure there must give:
// - All calls the run makes are failed, the run-time frame's own included:
//   the fstat probes of the standard handles (one that says the descriptor
//   is closed, EBADF, leaves that handle out: a lost report if it is the
//   standard output, else nothing; any other failure means "open, not a
//   device": nothing changes), the fstat tests for a character device (a
//   failed test means "not a device": nothing changes), and, in runs that
//   stop, the write of the report to the standard output (the report is
//   lost, never the status).
// - Opening and examining korvane.in (open, fstat) stops with the mapped
//   code; the lock stops only when it is refused (EWOULDBLOCK, code 5), any
//   other lock failure means no locks and changes nothing. korvane.out is
//   then as before the run: absent, or its earlier content.
// - A read of korvane.in is the host's read-ahead asking for the bytes from
//   offset R on (R: what the earlier reads brought). The read-ahead hands
//   out the bytes it holds first; what the failed read said then comes at
//   the next fill, once, as a direct read would have met it at R. So a
//   failed read stops with the mapped code exactly when the run reads past
//   R (the model of the input cut at R says whether it does), and otherwise
//   gives what that cut input gives. A broken pipe (EPIPE) or a count of 0
//   is an end of the input at R for one fill: the run gives what the model
//   gives with an empty fill put in at R. A short count of any size (half,
//   1 byte, 1000 bytes, one less than asked) changes nothing.
// - Opening korvane.out: the mapped code, the file as before. Examining,
//   locking (refused) or cutting it: the mapped code (ftruncate maps as a
//   write, EIO to 160), the earlier content kept, or, when there was none,
//   the empty file the open created. A failed write of the result: 101, and
//   korvane.out is empty (it was cut, and nothing reached it); a short write
//   is completed by the host and changes nothing.
// - Closing either file changes nothing. The host asks once what each
//   descriptor is and remembers it: a second fstat of the same file plays
//   no known part and fails the test.
// - EINTR is retried where the host retries (open, read, write, flock,
//   ftruncate) and changes nothing there; an fstat that reports it gives the
//   code of an unmapped error (162).
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/model/token_model.h"
#include "tests/hardening/hardening_support.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace korvane::test {
namespace {

struct TracedCall {
    long index;
    std::string kind;
    int fd;
    long result;
    std::string path;
};

enum class Role {
    StandardProbe,
    InputOpen,
    InputStat,
    InputLock,
    InputRead,
    InputClose,
    OutputOpen,
    OutputStat,
    OutputLock,
    OutputTruncate,
    OutputWrite,
    OutputClose,
    ReportWrite,
    Unknown,
};

const char* RoleName(Role role) {
    static constexpr const char* NAMES[] = {
        "StandardProbe", "InputOpen",      "InputStat",   "InputLock",   "InputRead",   "InputClose",
        "OutputOpen",    "OutputStat",     "OutputLock",  "OutputTruncate", "OutputWrite", "OutputClose",
        "ReportWrite",   "Unknown",
    };
    return NAMES[static_cast<int>(role)];
}

// The errnos the host maps, the codes they become (as an open, read or
// fstat error, and as a write or ftruncate error), EINTR, and EXDEV, which
// the host does not map.
struct ErrnoCase {
    int error;
    const char* name;
    uint16_t code;
    uint16_t writeCode;
};

const ErrnoCase ERRNO_CASES[] = {
    {ENOENT, "ENOENT", 2, 2},
    {ENOTDIR, "ENOTDIR", 3, 3},
    {EACCES, "EACCES", 5, 5},
    {EPERM, "EPERM", 5, 5},
    {EISDIR, "EISDIR", 5, 5},
    {EMFILE, "EMFILE", 4, 4},
    {ENFILE, "ENFILE", 4, 4},
    {EBADF, "EBADF", 6, 6},
    {ENOMEM, "ENOMEM", 8, 8},
    {EROFS, "EROFS", 150, 150},
    {EIO, "EIO", 161, 160},
    {ENOSPC, "ENOSPC", 112, 112},
    {EDQUOT, "EDQUOT", 112, 112},
    {ENAMETOOLONG, "ENAMETOOLONG", 206, 206},
    {EEXIST, "EEXIST", 5, 5},
    {ENOTEMPTY, "ENOTEMPTY", 5, 5},
    {ETXTBSY, "ETXTBSY", 5, 5},
    {EWOULDBLOCK, "EWOULDBLOCK", 5, 5},
    {EINVAL, "EINVAL", 87, 87},
    {ENXIO, "ENXIO", 152, 152},
    {ENODEV, "ENODEV", 152, 152},
    {EFBIG, "EFBIG", 223, 223},
    {ELOOP, "ELOOP", 1921, 1921},
    {EPIPE, "EPIPE", 109, 109},
    {EXDEV, "EXDEV", 162, 162},
    {EINTR, "EINTR", 162, 162},
};

enum class FaultMode { Errno, Short, Zero };

struct Fault {
    FaultMode mode;
    const ErrnoCase* errnoCase = nullptr;
    const char* shortSize = nullptr;  // for Short: as korvane_inject takes it

    std::vector<std::string> Args(const TracedCall& call) const {
        std::vector<std::string> args = {"fail", std::to_string(call.index), call.kind};
        switch (mode) {
            case FaultMode::Errno:
                args.push_back("errno");
                args.push_back(std::to_string(errnoCase->error));
                break;
            case FaultMode::Short:
                args.push_back("short");
                args.push_back(shortSize);
                break;
            case FaultMode::Zero: args.push_back("zero"); break;
        }
        return args;
    }

    std::string Name() const {
        if (mode == FaultMode::Errno) return errnoCase->name;
        return mode == FaultMode::Short ? std::string("short count (") + shortSize + ")" : "zero count";
    }

    bool Is(int error) const { return mode == FaultMode::Errno && errnoCase->error == error; }
};

struct Scenario {
    const char* name;
    std::optional<std::string> input;           // korvane.in, or none
    std::optional<std::string> previousOutput;  // korvane.out before the run, or none
};

// Test names, not bytes, in failure messages.
void PrintTo(const Scenario& value, std::ostream* out) { *out << value.name; }

std::vector<TracedCall> ReadTrace(const std::string& path) {
    std::vector<TracedCall> calls;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        TracedCall call;
        fields >> call.index >> call.kind >> call.fd >> call.result >> call.path;
        calls.push_back(call);
    }
    return calls;
}

// Sorts each call by the file it concerns and its place among that file's calls.
std::vector<Role> AssignRoles(const std::vector<TracedCall>& calls) {
    std::vector<Role> roles;
    int inputFd = -1;
    int outputFd = -1;
    int inputStats = 0;
    int outputStats = 0;
    for (const TracedCall& call : calls) {
        Role role = Role::Unknown;
        if (call.kind == "open" && call.path == "korvane.in") {
            role = Role::InputOpen;
            inputFd = static_cast<int>(call.result);
            inputStats = 0;
        } else if (call.kind == "open" && call.path == "korvane.out") {
            role = Role::OutputOpen;
            outputFd = static_cast<int>(call.result);
            outputStats = 0;
        } else if (call.fd >= 0 && call.fd == inputFd) {
            // The host remembers what it found: a second look plays no known part.
            if (call.kind == "fstat" && inputStats++ == 0) role = Role::InputStat;
            if (call.kind == "flock") role = Role::InputLock;
            if (call.kind == "read") role = Role::InputRead;
            if (call.kind == "close") {
                role = Role::InputClose;
                inputFd = -1;
            }
        } else if (call.fd >= 0 && call.fd == outputFd) {
            if (call.kind == "fstat") {
                if (outputStats++ == 0) role = Role::OutputStat;
            }
            if (call.kind == "flock") role = Role::OutputLock;
            if (call.kind == "ftruncate") role = Role::OutputTruncate;
            if (call.kind == "write") role = Role::OutputWrite;
            if (call.kind == "close") {
                role = Role::OutputClose;
                outputFd = -1;
            }
        } else if (call.fd >= 0 && call.fd <= 2 && call.kind == "fstat") {
            role = Role::StandardProbe;
        } else if (call.fd == 1 && call.kind == "write") {
            role = Role::ReportWrite;
        }
        roles.push_back(role);
    }
    return roles;
}

RunExpectation FromModel(const model::RunOutcome& outcome, const Scenario& scenario) {
    if (outcome.stopNumber != 0) return {outcome.stopNumber, scenario.previousOutput};
    return {0, outcome.output};
}

RunExpectation Undisturbed(const Scenario& scenario) {
    if (!scenario.input.has_value()) return {2, scenario.previousOutput};
    return FromModel(model::ModelRun(model::WholeFills(*scenario.input)), scenario);
}

// The fills of the input when the read at offset inputOffset ends the input
// for one fill: the bytes before it as whole fills, an empty fill, the rest.
std::vector<std::string> WithEndAt(const std::string& input, size_t inputOffset) {
    std::vector<std::string> fills = model::WholeFills(std::string_view(input).substr(0, inputOffset));
    fills.emplace_back();
    for (std::string& fill : model::WholeFills(std::string_view(input).substr(inputOffset))) fills.push_back(fill);
    return fills;
}

// A read that fails at offset inputOffset: the run stops with code when it
// reads past that offset, and otherwise never learns of the failure.
RunExpectation FailedReadAt(const Scenario& scenario, size_t inputOffset, uint16_t code) {
    const std::vector<std::string> before = model::WholeFills(std::string_view(*scenario.input).substr(0, inputOffset));
    if (model::ModelReadInput(before).readPastTheEnd) return {code, scenario.previousOutput};
    return FromModel(model::ModelRun(before), scenario);
}

// The one right outcome of the run with the call failed; none for a call
// that plays no known part.
std::optional<RunExpectation> Expected(const Scenario& scenario, const RunExpectation& undisturbed, Role role,
                                       const TracedCall& call, size_t inputOffset, const Fault& fault) {
    const bool retried = fault.Is(EINTR);
    const bool completed = fault.mode == FaultMode::Short;
    const uint16_t code = fault.mode == FaultMode::Errno ? fault.errnoCase->code : 0;
    const uint16_t writeCode = fault.mode == FaultMode::Errno ? fault.errnoCase->writeCode : 0;
    const RunExpectation inputStop{code, scenario.previousOutput};
    // The open created korvane.out when there was none: it stays, empty.
    auto outputStopAfterCreate = [&scenario](uint16_t number) {
        return RunExpectation{number, scenario.previousOutput.value_or(std::string())};
    };
    RunExpectation reportLost = undisturbed;
    reportLost.reportLost = undisturbed.stopNumber != 0;

    switch (role) {
        case Role::StandardProbe:
            if (call.fd == 1 && fault.Is(EBADF)) return reportLost;
            return undisturbed;
        case Role::InputOpen:
            return retried ? undisturbed : inputStop;
        case Role::InputStat:
            return inputStop;
        case Role::InputLock:
            return fault.Is(EWOULDBLOCK) ? inputStop : undisturbed;
        case Role::InputRead:
            if (retried || completed) return undisturbed;
            if (fault.mode == FaultMode::Zero || fault.Is(EPIPE)) {
                return FromModel(model::ModelRun(WithEndAt(*scenario.input, inputOffset)), scenario);
            }
            return FailedReadAt(scenario, inputOffset, code);
        case Role::OutputOpen:
            return retried ? undisturbed : RunExpectation{code, scenario.previousOutput};
        case Role::OutputStat:
            return outputStopAfterCreate(code);
        case Role::OutputLock:
            if (fault.Is(EWOULDBLOCK)) return outputStopAfterCreate(5);
            return undisturbed;
        case Role::OutputTruncate:
            if (retried) return undisturbed;
            return outputStopAfterCreate(writeCode);
        case Role::OutputWrite:
            if (retried || completed) return undisturbed;
            return RunExpectation{101, std::string()};
        case Role::ReportWrite:
            if (retried || completed) return undisturbed;
            return reportLost;
        case Role::InputClose:
        case Role::OutputClose:
            return undisturbed;
        case Role::Unknown:
            break;
    }
    return std::nullopt;
}

void PrepareDirectory(const TempDir& dir, const Scenario& scenario) {
    if (scenario.input.has_value()) WriteWholeFile(dir.File("korvane.in"), *scenario.input);
    if (scenario.previousOutput.has_value()) WriteWholeFile(dir.File("korvane.out"), *scenario.previousOutput);
}

std::vector<Fault> FaultsFor(const std::string& kind) {
    std::vector<Fault> faults;
    for (const ErrnoCase& errnoCase : ERRNO_CASES) faults.push_back({FaultMode::Errno, &errnoCase});
    if (kind == "read" || kind == "write") {
        for (const char* size : {"half", "1", "1000", "less"}) faults.push_back({FaultMode::Short, nullptr, size});
        faults.push_back({FaultMode::Zero});
    }
    return faults;
}

std::string InvalidTokenInput() {
    std::string input = MixedInput(90, 7, "\n");
    const size_t middle = input.find(' ', input.size() / 2);
    input.insert(middle + 1, "12x4 ");
    return input;
}

std::string InputEndingInAValue() {
    std::string input = MixedInput(100, 3, "\n");
    while (static_cast<unsigned char>(input.back()) <= ' ') input.pop_back();
    return input;
}

// A count above the capacity, its line running on past the first fill, so
// that the rest of the line is skipped across fills before the capacity
// stop: a read failing there must stop with its own code and report, not
// with the capacity's. Filled up to 256 bytes the file's second read is the
// second fill; 70000 bytes long, the second read (past the read-ahead's
// 64 KiB) falls in the middle of the line.
std::string CountLineOf(size_t length) {
    std::string input = "100001";
    input.resize(length, ' ');
    return length > 256 ? input + "\n1 2\n" : input;
}

const Scenario SCENARIOS[] = {
    // 10000 values, CR LF: the read-ahead needs several reads.
    {"LargeInputOverEarlierOutput", MixedInput(10000, 1, "\r\n"), "earlier result\r\n"},
    {"SmallInputNoEarlierOutput", MixedInput(100, 2, "\n"), std::nullopt},
    // Stops with 106 in the middle of the input: the report is written.
    {"InvalidTokenStops", InvalidTokenInput(), "earlier result\r\n"},
    {"MissingInput", std::nullopt, std::nullopt},
    // The last value runs up to the end of the file: the run must learn
    // that nothing follows it, from the read that the read-ahead made early.
    {"InputEndsInAValue", InputEndingInAValue(), std::nullopt},
    {"CountPastCapacityFillingTheFirstFill", CountLineOf(256), std::nullopt},
    {"CountPastCapacityOnALongLine", CountLineOf(70000), std::nullopt},
};

class FaultInjection : public ::testing::TestWithParam<Scenario> {};

TEST_P(FaultInjection, EveryCallFailedWithEveryErrorStopsCleanlyOrChangesNothing) {
    const Scenario& scenario = GetParam();
    const RunExpectation undisturbed = Undisturbed(scenario);

    TempDir traceDir;
    const std::string tracePath = traceDir.File("trace.txt");
    {
        TempDir dir;
        PrepareDirectory(dir, scenario);
        const ChildResult result = RunChild(KORVANE_INJECT, {.args = {"trace", tracePath}, .workDir = dir.Path()});
        const std::optional<std::string> output = FileContent(dir.File("korvane.out"));
        ASSERT_TRUE(Matches(result, output, undisturbed))
            << "undisturbed run " << DescribeRun(result, output) << ", expected " << Describe(undisturbed);
    }
    const std::vector<TracedCall> calls = ReadTrace(tracePath);
    const std::vector<Role> roles = AssignRoles(calls);
    ASSERT_FALSE(calls.empty());

    // The classification must cover the whole run, and a run that reads and
    // writes must show every step of both files.
    std::vector<bool> seen(static_cast<size_t>(Role::Unknown) + 1, false);
    for (size_t i = 0; i < calls.size(); ++i) {
        ASSERT_NE(roles[i], Role::Unknown) << "call " << calls[i].index << " (" << calls[i].kind << " on fd "
                                           << calls[i].fd << ") plays no known part; decide what its failure must give";
        seen[static_cast<size_t>(roles[i])] = true;
    }
    if (undisturbed.stopNumber == 0) {
        for (const Role role : {Role::InputOpen, Role::InputStat, Role::InputLock, Role::InputRead, Role::InputClose,
                                Role::OutputOpen, Role::OutputStat, Role::OutputLock, Role::OutputTruncate,
                                Role::OutputWrite, Role::OutputClose}) {
            EXPECT_TRUE(seen[static_cast<size_t>(role)]) << RoleName(role) << " missing from the trace";
        }
    } else {
        EXPECT_TRUE(seen[static_cast<size_t>(Role::ReportWrite)]) << "a stop must write its report";
    }

    int runs = 0;
    int mismatches = 0;
    size_t inputOffset = 0;  // what the reads of korvane.in brought before this call
    for (size_t i = 0; i < calls.size() && mismatches < 10; ++i) {
        const TracedCall& call = calls[i];
        for (const Fault& fault : FaultsFor(call.kind)) {
            const std::optional<RunExpectation> expected =
                Expected(scenario, undisturbed, roles[i], call, inputOffset, fault);
            ASSERT_TRUE(expected.has_value());
            TempDir dir;
            PrepareDirectory(dir, scenario);
            const ChildResult result = RunChild(KORVANE_INJECT, {.args = fault.Args(call), .workDir = dir.Path()});
            const std::optional<std::string> output = FileContent(dir.File("korvane.out"));
            ++runs;
            if (!Matches(result, output, *expected)) {
                ++mismatches;
                ADD_FAILURE() << "call " << call.index << " " << call.kind << " (" << RoleName(roles[i]) << ") failed with "
                              << fault.Name() << ": got " << DescribeRun(result, output) << "; expected "
                              << Describe(*expected);
            }
        }
        if (roles[i] == Role::InputRead && call.result > 0) inputOffset += static_cast<size_t>(call.result);
    }
    RecordProperty("injected_runs", runs);
    EXPECT_GT(runs, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FaultInjection, ::testing::ValuesIn(SCENARIOS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::test
