// Inputs and outputs that share something with each other or with the
// process, end to end: one device as both files, korvane.out a link to
// korvane.in, standard input closed at start (so the files take descriptor
// 0), and a pipe or terminal whose writer keeps its end open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/hardening/hardening_support.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace korvane::test {
namespace {

// Long enough for any machine; a run that waits for the writer to close
// never ends without it.
constexpr int RUN_TIMEOUT_SECONDS = 20;

ChildResult RunIn(const TempDir& dir, bool closeInput) {
    return RunChild(KORVANE_PROGRAM, {.args = {},
                                      .workDir = dir.Path(),
                                      .closeInput = closeInput,
                                      .timeoutSeconds = RUN_TIMEOUT_SECONDS});
}

void ExpectRun(const ChildResult& result, const std::optional<std::string>& output,
               const RunExpectation& expectation) {
    EXPECT_FALSE(result.timedOut) << "the run waited for more input";
    EXPECT_TRUE(Matches(result, output, expectation))
        << "got " << DescribeRun(result, output) << ", expected " << Describe(expectation);
}

// ---------------------------------------------------------------------------
// Shared files, with standard input open and closed at start.

struct SharedCase {
    const char* name;
    void (*prepare)(const TempDir& dir);
    RunExpectation expectation;
    const char* outputPath;  // where the result lands, in the directory
};

void PrintTo(const SharedCase& value, std::ostream* out) { *out << value.name; }

void Input(const TempDir& dir, const std::string& bytes) { WriteWholeFile(dir.File("korvane.in"), bytes); }

void Link(const char* target, const TempDir& dir, const char* name) {
    ASSERT_EQ(symlink(target, dir.File(name).c_str()), 0);
}

const SharedCase SHARED_CASES[] = {
    {"BothFilesTheNullDevice",
     [](const TempDir& dir) {
         Link("/dev/null", dir, "korvane.in");
         Link("/dev/null", dir, "korvane.out");
     },
     {0, ""},
     "korvane.out"},
    // Read whole and closed before the same file is opened and cut for the result.
    {"OutputALinkToTheInput",
     [](const TempDir& dir) {
         Input(dir, "4\n1 2 3 4\n");
         Link("korvane.in", dir, "korvane.out");
     },
     {0, "19\r\n"},
     "korvane.in"},
    {"OutputAHardLinkToTheInput",
     [](const TempDir& dir) {
         Input(dir, "4\n1 2 3 4\n");
         ASSERT_EQ(link(dir.File("korvane.in").c_str(), dir.File("korvane.out").c_str()), 0);
     },
     {0, "19\r\n"},
     "korvane.in"},
    {"PlainFiles", [](const TempDir& dir) { Input(dir, "4\n1 2 3 4\n"); }, {0, "19\r\n"}, "korvane.out"},
    {"MissingInput", [](const TempDir&) {}, {2, std::nullopt}, "korvane.out"},
    {"InvalidValue", [](const TempDir& dir) { Input(dir, "2\n1 x\n"); }, {106, std::nullopt}, "korvane.out"},
};

class SharedFiles : public ::testing::TestWithParam<SharedCase> {};

TEST_P(SharedFiles, GiveTheSameWithStandardInputOpenOrClosed) {
    for (const bool closeInput : {false, true}) {
        SCOPED_TRACE(closeInput ? "standard input closed" : "standard input open");
        TempDir dir;
        GetParam().prepare(dir);
        const ChildResult result = RunIn(dir, closeInput);
        ExpectRun(result, FileContent(dir.File(GetParam().outputPath)), GetParam().expectation);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SharedFiles, ::testing::ValuesIn(SHARED_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A writer that keeps its end open: korvane must finish once the values it
// needs have arrived, each ended by a blank or a line end.

struct OpenWriterCase {
    const char* name;
    std::vector<std::string> pieces;  // written one by one, a pause between
    std::string output;
};

void PrintTo(const OpenWriterCase& value, std::ostream* out) { *out << value.name; }

const OpenWriterCase OPEN_WRITER_CASES[] = {
    {"AllAtOnceLf", {"3\n1 2 3\n"}, "9\r\n"},
    {"AllAtOnceCrLf", {"3\r\n1 2 3\r\n"}, "9\r\n"},
    {"OneLineEach", {"3\n", "1\n", "2\n", "3\n"}, "9\r\n"},
    {"CountLineWithMore", {"2 junk\r\n", "5 7\n"}, "12\r\n"},
    {"MoreThanNeeded", {"2\n4 5 6 7\n"}, "9\r\n"},
    {"CountZero", {"0\n"}, "0\r\n"},
};

void WritePieces(int fd, const std::vector<std::string>& pieces) {
    for (const std::string& piece : pieces) {
        if (write(fd, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) return;
        usleep(20000);
    }
}

class OpenWriter : public ::testing::TestWithParam<OpenWriterCase> {};

TEST_P(OpenWriter, PipeFinishesWithoutTheWriterClosing) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("korvane.in").c_str(), 0644), 0);
    // Opened for both, the FIFO has a writer from the start, and keeps it.
    const int fifo = open(dir.File("korvane.in").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    std::thread writer(WritePieces, fifo, GetParam().pieces);
    const ChildResult result = RunIn(dir, false);
    writer.join();
    ExpectRun(result, FileContent(dir.File("korvane.out")), {0, GetParam().output});
    close(fifo);
}

// A terminal in its usual line mode gives one line per read.
TEST_P(OpenWriter, TerminalFinishesWithoutTheWriterClosing) {
    int master = -1;
    int slave = -1;
    char slaveName[256] = {};
    ASSERT_EQ(openpty(&master, &slave, slaveName, nullptr, nullptr), 0);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    TempDir dir;
    ASSERT_EQ(symlink(slaveName, dir.File("korvane.in").c_str()), 0);
    std::thread writer(WritePieces, master, GetParam().pieces);
    const ChildResult result = RunIn(dir, false);
    writer.join();
    ExpectRun(result, FileContent(dir.File("korvane.out")), {0, GetParam().output});
    close(slave);
    close(master);
}

INSTANTIATE_TEST_SUITE_P(Inputs, OpenWriter, ::testing::ValuesIn(OPEN_WRITER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::test
