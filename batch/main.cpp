// korvane-batch: runs korvane in many input directories, safely over
// directories that others filled, and tells what came of each.
#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "inputs.h"
#include "launcher.h"
#include "options.h"
#include "outcome.h"
#include "progress.h"
#include "tally.h"

using namespace korvane::batch;

namespace {

constexpr int EXIT_ALL_ZERO = 0;
constexpr int EXIT_SOME_NOT_ZERO = 1;
constexpr int EXIT_USAGE = 2;
constexpr const char* RESULTS_HEADER = "directory\tstatus\tresult\tmilliseconds\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "korvane-batch: %s\n", message.c_str());
    return EXIT_USAGE;
}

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

// Adds up results files that earlier batches wrote.
int Summarize(const std::vector<std::string>& files) {
    Tally tally;
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) return Fail(file + ": " + std::strerror(errno));
        std::string line;
        while (std::getline(in, line)) {
            if (line + "\n" == RESULTS_HEADER) continue;
            const size_t first = line.find('\t');
            const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
            const size_t third = second == std::string::npos ? second : line.find('\t', second + 1);
            if (third == std::string::npos) return Fail(file + ": not a results file of korvane-batch");
            tally.Add(line.substr(first + 1, second - first - 1), line.substr(0, first),
                      line.substr(second + 1, third - second - 1));
        }
    }
    tally.Print(stdout);
    return tally.AllZero() ? EXIT_ALL_ZERO : EXIT_SOME_NOT_ZERO;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string message;
    switch (ParseOptions(argc, argv, options, message)) {
        case ParseResult::Help: PrintUsage(stdout); return EXIT_ALL_ZERO;
        case ParseResult::Version: std::puts("korvane-batch " KORVANE_VERSION); return EXIT_ALL_ZERO;
        case ParseResult::UsageError:
            Fail(message);
            PrintUsage(stderr);
            return EXIT_USAGE;
        case ParseResult::Run: break;
    }
    if (options.summarize) return Summarize(options.operands);
    TidyDescriptors();
    // An ignored SIGCHLD, inherited from our caller, would reap the runs
    // before their status is seen.
    signal(SIGCHLD, SIG_DFL);

    std::vector<std::string> directories = std::move(options.operands);
    if (!options.from.empty()) {
        const bool fromStandardInput = options.from == "-";
        const int fd = fromStandardInput ? STDIN_FILENO : open(options.from.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || !ReadNameList(fd, directories)) return Fail(options.from + ": " + std::strerror(errno));
        if (!fromStandardInput) close(fd);
    }
    const std::string program = FindProgram(options.program, message);
    if (program.empty()) return Fail(message);
    FILE* results = nullptr;
    if (!options.results.empty()) {
        results = std::fopen(options.results.c_str(), "we");
        if (results == nullptr) return Fail(options.results + ": " + std::strerror(errno));
    }
    if (options.jobs == 0) options.jobs = ProcessorCount();

    std::vector<Outcome> outcomes(directories.size());
    int stopSignal = 0;
    {
        Launcher launcher(options, program, directories, outcomes);
        if (!launcher.Prepare(message)) return Fail(message);
        Progress progress(STDERR_FILENO, directories.size());
        stopSignal = launcher.RunAll(progress);
        progress.Clear();
    }

    Tally tally;
    if (results != nullptr) std::fputs(RESULTS_HEADER, results);
    for (size_t index = 0; index < directories.size(); ++index) {
        const Outcome& outcome = outcomes[index];
        if (!outcome.done) continue;
        const std::string shownDirectory = EscapeField(directories[index]);
        const std::string shownResult = EscapeField(outcome.result);
        tally.Add(outcome.status, shownDirectory, shownResult);
        if (results != nullptr) {
            std::fprintf(results, "%s\t%s\t%s\t%ld\n", shownDirectory.c_str(), outcome.status.c_str(),
                         shownResult.c_str(), outcome.milliseconds);
        }
    }
    tally.Print(stdout);
    std::fflush(stdout);
    if (results != nullptr && (std::fflush(results) != 0 || std::ferror(results) || std::fclose(results) != 0)) {
        std::fprintf(stderr, "korvane-batch: %s: %s\n", options.results.c_str(), std::strerror(errno));
        return EXIT_SOME_NOT_ZERO;
    }
    if (stopSignal != 0) {
        // Ends as the signal would have ended it, now that the runs are stopped.
        signal(stopSignal, SIG_DFL);
        raise(stopSignal);
    }
    return tally.AllZero() ? EXIT_ALL_ZERO : EXIT_SOME_NOT_ZERO;
}
