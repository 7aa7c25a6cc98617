// korvane-batch: runs korvane in many input directories, safely over
// directories that others filled, and tells what came of each.
#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "exit_status.h"
#include "inputs.h"
#include "options.h"
#include "run.h"
#include "slurm_array.h"

using namespace korvane::batch;

namespace {

// Descriptors inherited from our caller stay out of the runs, and the three
// standard ones are open, so that no file of ours takes their numbers.
void TidyDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) < 0) open("/dev/null", O_RDWR);
    }
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    for (int fd = 3; fd < 1024; ++fd) {  // kernels before 5.11
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A reader of our output that went away is a failed write, told and
    // counted, never the end of the batch before its results are recorded.
    signal(SIGPIPE, SIG_IGN);
    Options options;
    std::string message;
    const ParseResult parsed = ParseOptions(argc, argv, options, message);
    if (options.array != ArrayMode::None) SetProgramName("korvane-slurm-array");
    switch (parsed) {
        case ParseResult::Help:
            options.array != ArrayMode::None ? PrintArrayUsage(stdout) : PrintUsage(stdout);
            return EXIT_ALL_ZERO;
        case ParseResult::Version: std::puts("korvane-batch " KORVANE_VERSION); return EXIT_ALL_ZERO;
        case ParseResult::UsageError:
            Fail(message, EXIT_USAGE);
            options.array != ArrayMode::None ? PrintArrayUsage(stderr) : PrintUsage(stderr);
            return EXIT_USAGE;
        case ParseResult::Run: break;
    }
    if (options.summarize) return Summarize(options.operands);
    TidyDescriptors();
    // An ignored SIGCHLD, inherited from our caller, would reap the runs
    // before their status is seen.
    signal(SIGCHLD, SIG_DFL);
    if (options.array != ArrayMode::None) return RunArray(options);

    std::vector<std::string> directories = std::move(options.operands);
    if (!options.from.empty()) {
        const bool fromStandardInput = options.from == "-";
        const int fd = fromStandardInput ? STDIN_FILENO : open(options.from.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || !ReadNameList(fd, directories)) {
            return Fail(options.from + ": " + std::strerror(errno), EXIT_USAGE);
        }
        if (!fromStandardInput) close(fd);
    }
    return RunBatch(options, directories);
}
