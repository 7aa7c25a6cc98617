#include "slurm_array.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "directory.h"
#include "exit_status.h"
#include "inputs.h"
#include "outcome.h"
#include "results_file.h"
#include "run.h"
#include "tally.h"

namespace korvane::batch {

namespace {

// The list as the user wrote it: a regular file, never waited on.
bool ReadList(const std::string& list, std::vector<std::string>& names, std::string& message) {
    const int fd = open(list.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) < 0) {
        message = list + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        message = list + " is " + KindOf(status.st_mode) + ", not a list";
    } else if (!ReadNameList(fd, names)) {
        message = list + ": " + std::strerror(errno);
    } else if (names.empty()) {
        message = list + " holds no directories";
    }
    close(fd);
    return message.empty();
}

std::string TaskFile(const std::string& list, unsigned long long task) {
    return list + ".task-" + std::to_string(task);
}

int RunTask(const Options& options, const std::vector<std::string>& names) {
    const std::string& list = options.operands[0];
    const char* id = std::getenv("SLURM_ARRAY_TASK_ID");
    if (id == nullptr || *id == '\0') {
        return Fail("no SLURM_ARRAY_TASK_ID: submit it with sbatch --array", EXIT_USAGE);
    }
    unsigned long long task = 0;
    if (!ParseNumber(id, 0, ~0ULL, task)) {
        return Fail("SLURM_ARRAY_TASK_ID is not a task number: [" + EscapeControls(EscapeField(id)) + "]",
                    EXIT_USAGE);
    }
    unsigned long long first = 0;
    if (__builtin_mul_overflow(task, options.chunk, &first) || first >= names.size()) {
        return Fail("task " + std::to_string(task) + ": chunks of " + std::to_string(options.chunk) + " end before it: " +
                        EscapeControls(EscapeField(list)) + " holds " + std::to_string(names.size()) + " directories",
                    EXIT_USAGE);
    }
    const size_t count = names.size() - first < options.chunk ? names.size() - first : options.chunk;
    const std::vector<std::string> chunk(names.begin() + static_cast<long>(first),
                                         names.begin() + static_cast<long>(first + count));
    // An earlier job's results under this task's name are not this run's:
    // removed first, so that a task that ends before it writes its own is
    // missing for the summary, never summed with the old ones. Anything but
    // a regular file there is refused when the results file is made.
    Options batch;
    batch.results = TaskFile(list, task);
    struct stat earlier;
    if (lstat(batch.results.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode) && unlink(batch.results.c_str()) < 0) {
        return Fail(EscapeControls(EscapeField(batch.results)) + ": an earlier job's results cannot be removed: " +
                        std::strerror(errno),
                    EXIT_USAGE);
    }
    std::printf("task %llu\n", task);
    // Runs that stopped are results, for the summary to count: the task
    // itself did its work, and Slurm is told so.
    const int status = RunBatch(batch, chunk);
    return status == EXIT_SOME_NOT_ZERO ? EXIT_ALL_ZERO : status;
}

// Why a task's results are not those of its chunk, or empty when they are.
std::string Mismatch(const std::vector<ResultsRow>& rows, const std::vector<std::string>& names, size_t first,
                     size_t count) {
    if (rows.size() != count) {
        return "holds " + std::to_string(rows.size()) + " directories, its chunk " + std::to_string(count);
    }
    for (size_t row = 0; row < count; ++row) {
        const std::string expected = EscapeField(names[first + row]);
        if (rows[row].directory != expected) {
            return "line " + std::to_string(row + 2) + " is [" + rows[row].directory + "], the chunk's directory [" +
                   expected + "]: results of another list";
        }
    }
    return "";
}

int SummarizeTasks(const Options& options, const std::vector<std::string>& names) {
    const std::string& list = options.operands[0];
    const unsigned long long chunk = options.chunk;
    const unsigned long long tasks = names.size() / chunk + (names.size() % chunk != 0 ? 1 : 0);
    Tally tally;
    bool lost = false;
    for (unsigned long long task = 0; task < tasks; ++task) {
        const std::string file = TaskFile(list, task);
        // The task's first directory: below the list's size, as task < tasks.
        const size_t first = static_cast<size_t>(task * chunk);
        const size_t count = names.size() - first < chunk ? names.size() - first : static_cast<size_t>(chunk);
        std::vector<ResultsRow> rows;
        std::string why;
        struct stat status;
        if (lstat(file.c_str(), &status) < 0 && errno == ENOENT) {
            std::printf("task %llu missing\n", task);
            lost = true;
            continue;
        }
        if (ReadResults(file, false, rows, why)) {
            why = Mismatch(rows, names, first, count);
            if (!why.empty()) why = file + ": " + why;
        }
        if (!why.empty()) {
            std::printf("task %llu: %s\n", task, EscapeControls(why).c_str());
            lost = true;
            continue;
        }
        for (const ResultsRow& row : rows) {
            tally.Add(row.status, EscapeControls(row.directory), EscapeControls(row.result));
        }
    }
    const int status = lost ? EXIT_STOPPED : tally.AllZero() ? EXIT_ALL_ZERO : EXIT_SOME_NOT_ZERO;
    return PrintSummary(tally, status);
}

}  // namespace

int RunArray(const Options& options) {
    std::vector<std::string> names;
    std::string message;
    if (!ReadList(options.operands[0], names, message)) return Fail(EscapeControls(message), EXIT_USAGE);
    return options.array == ArrayMode::Summary ? SummarizeTasks(options, names) : RunTask(options, names);
}

}  // namespace korvane::batch
