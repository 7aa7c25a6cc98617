#include "run.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "exit_status.h"
#include "inputs.h"
#include "launcher.h"
#include "outcome.h"
#include "progress.h"
#include "results_file.h"

namespace korvane::batch {

namespace {

// A job holds up to six descriptors at once (its two working directories and
// their reports, and the input directories whose results wait to be placed);
// the batch itself a dozen. No more jobs than the limit on open files leaves
// room for, so that every directory runs however low the limit is.
constexpr unsigned long DESCRIPTORS_PER_JOB = 6;
constexpr unsigned long DESCRIPTORS_OF_OUR_OWN = 12;

const char* programName = "korvane-batch";

unsigned JobsWithinDescriptorLimit(unsigned jobs) {
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return jobs;
    const unsigned long room = limit.rlim_cur > DESCRIPTORS_OF_OUR_OWN + DESCRIPTORS_PER_JOB
                                   ? (limit.rlim_cur - DESCRIPTORS_OF_OUR_OWN) / DESCRIPTORS_PER_JOB
                                   : 1;
    return room < jobs ? static_cast<unsigned>(room) : jobs;
}

}  // namespace

void SetProgramName(const char* name) { programName = name; }

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "%s: %s\n", programName, message.c_str());
    return status;
}

int PrintSummary(const Tally& tally, int status) {
    tally.Print(stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        Fail(std::string("standard output: ") + std::strerror(error) + ": the summary is not shown", status);
        return status > EXIT_UNRECORDED ? status : EXIT_UNRECORDED;
    }
    return status;
}

int RunBatch(const Options& options, const std::vector<std::string>& directories) {
    std::string message;
    const std::string program = FindProgram(options.program, message);
    if (program.empty()) return Fail(message, EXIT_USAGE);
    // Made before anything runs, so that a results file that cannot be
    // written stops the batch at once, and an earlier one stays until the end.
    ResultsFile results;
    const bool recording = !options.results.empty();
    if (recording && !results.Open(options.results, message)) return Fail(message, EXIT_USAGE);

    Options runOptions = options;
    if (runOptions.jobs == 0) runOptions.jobs = ProcessorCount();
    runOptions.jobs = JobsWithinDescriptorLimit(runOptions.jobs);
    std::vector<Outcome> outcomes(directories.size());
    int stopSignal = 0;
    std::string ownFailure;
    {
        Launcher launcher(runOptions, program, directories, outcomes);
        if (!launcher.Prepare(message)) return Fail(message, EXIT_STOPPED);
        Progress progress(STDERR_FILENO, directories.size());
        stopSignal = launcher.RunAll(progress);
        progress.Clear();
        ownFailure = launcher.OwnFailure();
    }

    // The results file first: a summary that cannot be shown loses nothing else.
    Tally tally;
    size_t without = 0;
    for (size_t index = 0; index < directories.size(); ++index) {
        const Outcome& outcome = outcomes[index];
        if (!outcome.done) {
            ++without;
            continue;
        }
        const std::string fieldDirectory = EscapeField(directories[index]);
        const std::string fieldResult = EscapeField(outcome.result);
        tally.Add(outcome.status, EscapeControls(fieldDirectory), EscapeControls(fieldResult));
        if (recording) results.Add(fieldDirectory, outcome.status, fieldResult, outcome.milliseconds);
    }
    int status = tally.AllZero() ? EXIT_ALL_ZERO : EXIT_SOME_NOT_ZERO;
    if (recording && !results.Commit(message)) status = Fail(message, EXIT_UNRECORDED);
    status = PrintSummary(tally, status);
    if (!ownFailure.empty()) {
        status = Fail(EscapeControls(ownFailure) + "; stopped with " + std::to_string(without) + " of " +
                          std::to_string(directories.size()) + " directories not run",
                      EXIT_STOPPED);
    }
    if (stopSignal != 0) {
        // Ends as the signal would have ended it, now that the runs are stopped.
        signal(stopSignal, SIG_DFL);
        raise(stopSignal);
    }
    return status;
}

int Summarize(const std::vector<std::string>& files) {
    Tally tally;
    std::string message;
    for (const std::string& file : files) {
        std::vector<ResultsRow> rows;
        if (!ReadResults(file, true, rows, message)) return Fail(EscapeControls(message), EXIT_USAGE);
        for (const ResultsRow& row : rows) {
            tally.Add(row.status, EscapeControls(row.directory), EscapeControls(row.result));
        }
    }
    return PrintSummary(tally, tally.AllZero() ? EXIT_ALL_ZERO : EXIT_SOME_NOT_ZERO);
}

}  // namespace korvane::batch
