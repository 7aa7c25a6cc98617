// Running Windows programs under Wine for the end-to-end suite.
#pragma once

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace korvane::test {

// korvane.exe and the Windows probe of the Windows build under test.
const std::string& WindowsProgram();
const std::string& WindowsProbe();

// Empty when the suite can run; otherwise why it cannot (no Wine, no
// Windows build, or Wine failed to start, which WineFailed tells).
const std::string& WineUnavailable();
bool WineFailed();

// Runs a Windows program under Wine, as RunChild runs a Linux one.
ChildResult RunUnderWine(const std::string& program, const ChildOptions& options);

// A Windows program started under Wine and left running; its standard output
// is read line by line. The destructor waits for it.
class WineBackground {
public:
    WineBackground(const std::string& program, const std::vector<std::string>& args, const std::string& workDir);
    ~WineBackground();
    WineBackground(const WineBackground&) = delete;
    WineBackground& operator=(const WineBackground&) = delete;

    // The next line of its output, without the line end; empty at its end.
    std::string ReadLine();

private:
    int pid_ = -1;
    int out_ = -1;
};

}  // namespace korvane::test
