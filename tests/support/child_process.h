// Runs a built program as a child in a chosen directory and collects its exit
// status, standard output and standard error.
#pragma once

#include <string>
#include <vector>

namespace korvane::test {

// Where the child's standard output goes.
enum class OutputTarget {
    Pipe,      // collected into ChildResult::out
    Terminal,  // a pseudo-terminal; what it shows is collected into out
    Closed,    // descriptor 1 closed
    DevFull,   // /dev/full: every write fails
    Broken,    // a pipe whose reader is gone
};

struct ChildOptions {
    std::vector<std::string> args;
    std::string workDir = ".";
    OutputTarget output = OutputTarget::Pipe;
};

struct ChildResult {
    bool exited = false;   // ended through exit; otherwise by a signal
    int exitStatus = -1;   // when exited
    int signal = 0;        // when not exited
    std::string out;
    std::string err;
};

ChildResult RunChild(const std::string& program, const ChildOptions& options);

}  // namespace korvane::test
