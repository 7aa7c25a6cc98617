// Runs a built program as a child in a chosen directory and collects its exit
// status, standard output and standard error.
#pragma once

#include <cstdint>
#include <optional>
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
    File,      // the file at ChildOptions::outputPath, created or emptied
};

struct ChildOptions {
    std::vector<std::string> args;
    std::string workDir = ".";
    OutputTarget output = OutputTarget::Pipe;
    std::string outputPath = {};                 // for OutputTarget::File
    bool closeInput = false;                     // descriptor 0 closed instead of /dev/null
    std::optional<uint64_t> fileSizeLimit = {};  // RLIMIT_FSIZE of the child, in bytes
    std::optional<uint64_t> stackLimit = {};     // RLIMIT_STACK of the child, in bytes
    std::optional<uint64_t> cpuTimeSoftLimit = {};  // soft RLIMIT_CPU of the child, in seconds
    int timeoutSeconds = 0;                      // 0: wait as long as it runs; else kill it then
    bool buildTool = false;                      // a program of the build machine: never under the emulator
};

struct ChildResult {
    bool exited = false;   // ended through exit; otherwise by a signal
    int exitStatus = -1;   // when exited
    int signal = 0;        // when not exited
    bool timedOut = false; // killed after ChildOptions::timeoutSeconds
    std::string out;
    std::string err;
};

ChildResult RunChild(const std::string& program, const ChildOptions& options);

}  // namespace korvane::test
