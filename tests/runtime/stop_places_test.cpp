// Every stop of the solver names its own place: the report's location is the
// return address of its own check in RunSolver, so addr2line resolves it to
// the first line of code after that check. Each check in
// solver/run_solver.cpp ends with its mark, "// stop place: NAME"; a dropped
// or moved check, or a check that reports someone else's address, shows as
// another line.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/report_reading.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace korvane::test {
namespace {

std::vector<std::string> SourceLines() {
    std::ifstream in(RUN_SOLVER_SOURCE);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool IsCode(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line.compare(first, 2, "//") != 0;
}

// The 1-based number of the first code line after the one check marked
// "stop place: name"; -1 when not exactly one line holds that mark.
int LineAfterMark(const std::vector<std::string>& lines, const std::string& name) {
    const std::string mark = "// stop place: " + name;
    int after = -1;
    int marked = 0;
    for (size_t at = 0; at < lines.size(); ++at) {
        if (lines[at].size() < mark.size() || lines[at].compare(lines[at].size() - mark.size(), mark.size(), mark) != 0) {
            continue;
        }
        ++marked;
        size_t next = at + 1;
        while (next < lines.size() && !IsCode(lines[next])) ++next;
        after = next < lines.size() ? static_cast<int>(next) + 1 : -1;
    }
    return marked == 1 ? after : -1;
}

// "file:line" or "file:line (discriminator n)" as addr2line gives it.
int LineOf(const std::string& location) {
    const size_t colon = location.rfind(':', location.find(' '));
    return colon == std::string::npos ? -1 : std::atoi(location.c_str() + colon + 1);
}

std::string LocationAt(const std::string& digits) {
    const ChildResult result = RunChild(ADDR2LINE, {.args = {"-e", KORVANE_PROGRAM, "0x" + digits}, .buildTool = true});
    return result.out.substr(0, result.out.find('\n'));
}

struct StopCase {
    const char* name;
    std::function<void(const TempDir&)> prepare;
    std::optional<uint64_t> fileSizeLimit;
    unsigned number;
    const char* place;  // the mark of the check that stops the run
};

void Input(const TempDir& dir, const std::string& bytes) { WriteWholeFile(dir.File("korvane.in"), bytes); }

const StopCase STOP_CASES[] = {
    {"MissingInput", [](const TempDir&) {}, std::nullopt, 2, "open"},
    {"InvalidCount", [](const TempDir& dir) { Input(dir, "x\n1 2\n"); }, std::nullopt, 106, "count"},
    {"InvalidValue", [](const TempDir& dir) { Input(dir, "2\n1 x\n"); }, std::nullopt, 106, "value"},
    {"CountAboveCapacity", [](const TempDir& dir) { Input(dir, "100001\n1 2\n"); }, std::nullopt, 201,
     "capacity"},
    // A device takes each line as it ends: the write fails at the line end.
    {"FailedWriteToADevice",
     [](const TempDir& dir) {
         Input(dir, "2\n1 2\n");
         ASSERT_EQ(symlink("/dev/full", dir.File("korvane.out").c_str()), 0);
     },
     std::nullopt, 101, "line end"},
    // A file takes the result at the close.
    {"FailedWriteToAFile", [](const TempDir& dir) { Input(dir, "2\n1 2\n"); }, 0, 101, "output close"},
};


TEST(StopPlaces, EachStopResolvesToTheLineAfterItsOwnCheck) {
    const std::vector<std::string> lines = SourceLines();
    ASSERT_FALSE(lines.empty()) << RUN_SOLVER_SOURCE;
    std::set<std::string> places;
    for (const StopCase& stopCase : STOP_CASES) {
        SCOPED_TRACE(stopCase.name);
        TempDir dir;
        stopCase.prepare(dir);
        const ChildResult result =
            RunChild(KORVANE_PROGRAM, {.args = {}, .workDir = dir.Path(), .fileSizeLimit = stopCase.fileSizeLimit});
        ASSERT_EQ(result.exitStatus, static_cast<int>(stopCase.number & 0xFF));
        ASSERT_TRUE(IsReport(result.out, stopCase.number));
        const std::string digits = AddressDigits(CrLfLines(result.out)[0]);
        places.insert(digits);

        const std::string location = LocationAt(digits);
        EXPECT_NE(location.find("run_solver.cpp"), std::string::npos) << location;
        const int expected = LineAfterMark(lines, stopCase.place);
        ASSERT_GT(expected, 0) << "not one check marked \"stop place: " << stopCase.place << "\" with code after it";
        EXPECT_EQ(LineOf(location), expected) << location << "; the check's line is\n"
                                              << lines[static_cast<size_t>(expected) - 1];
        EXPECT_NE(FunctionAt(ADDR2LINE, KORVANE_PROGRAM, digits).find("RunSolver"), std::string::npos);
    }
    EXPECT_EQ(places.size(), std::size(STOP_CASES)) << "two stops share a place";
}

}  // namespace
}  // namespace korvane::test
