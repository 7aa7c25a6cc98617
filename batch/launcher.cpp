#include "launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "directory.h"

extern char** environ;

namespace korvane::batch {

namespace {

constexpr int INPUT_FD = 3;
// The signals whose disposition a run starts with as the system sets it,
// whatever ours are or what our parent left ignored.
constexpr int DEFAULT_SIGNALS[] = {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGXFSZ, SIGXCPU, SIGCHLD, SIGALRM};
// Signals that end the batch: the runs are stopped and the summary printed first.
constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// korvane writes nothing but korvane.out, in the private working directory,
// and its report, to memory: a run that stops on a failed write (101, or the
// system's disk full, write-protected or write fault) failed in the batch's
// own directory, whatever its input.
constexpr const char* WRITE_FAILURES[] = {"101", "112", "150", "160"};

bool IsWriteFailure(const std::string& status) {
    for (const char* code : WRITE_FAILURES) {
        if (status == code) return true;
    }
    return false;
}

// What a directory's file system lacks, as far as it tells.
std::string Lack(int directory) {
    struct statvfs system;
    if (fstatvfs(directory, &system) != 0) return "";
    if (system.f_flag & ST_RDONLY) return ": the file system is read-only";
    if (system.f_bavail == 0) return ": no space left";
    if (system.f_favail == 0) return ": no file entries left";
    return "";
}

std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The bytes of fd from offset 0; empty when it cannot be read.
std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[4096];
    for (off_t offset = 0;;) {
        const ssize_t got = pread(fd, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
        offset += got;
    }
    return bytes;
}

std::string SignalName(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    return abbreviation != nullptr ? std::string("SIG") + abbreviation : "SIG" + std::to_string(signal);
}

std::string Seconds(long milliseconds) {
    std::string text = std::to_string(milliseconds / 1000);
    if (milliseconds % 1000 != 0) {
        char fraction[8];
        snprintf(fraction, sizeof fraction, ".%03ld", milliseconds % 1000);
        std::string digits = fraction;
        while (digits.back() == '0') digits.pop_back();
        text += digits;
    }
    return text + " s";
}

// Moves the korvane.out a run left in its working directory into place: a
// rename on the same file system, else a copy. Removing the file instead
// would wait for the write-back its file system may have started when
// korvane closed it.
int MoveTotal(int from, int to, const std::string& total) {
    if (renameat(from, "korvane.out", to, "korvane.out") == 0) return 0;
    const int error = errno == EXDEV ? PlaceFile(to, "korvane.out", total.data(), total.size()) : errno;
    unlinkat(from, "korvane.out", 0);
    return error;
}

}  // namespace

Launcher::Launcher(const Options& options, std::string program, const std::vector<std::string>& directories,
                   std::vector<Outcome>& outcomes)
    : options(options), program(std::move(program)), directories(directories), outcomes(outcomes) {
    posix_spawnattr_init(&attributes);
}

Launcher::~Launcher() {
    for (Slot& slot : slots) {
        if (slot.directoryFd >= 0) {
            unlinkat(slot.directoryFd, "korvane.in", 0);
            unlinkat(slot.directoryFd, "korvane.out", 0);
            close(slot.directoryFd);
            rmdir(slot.path.c_str());
        }
        if (slot.reportFd >= 0) close(slot.reportFd);
    }
    if (!root.empty()) rmdir(root.c_str());
    if (nullFd >= 0) close(nullFd);
    posix_spawnattr_destroy(&attributes);
}

bool Launcher::Prepare(std::string& message) {
    // korvane.in in a working directory reaches the checked input through
    // this process's table of descriptors.
    if (access("/proc/self/fd", X_OK) != 0) {
        message = "/proc/self/fd is missing: korvane-batch needs /proc mounted";
        return false;
    }
    nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nullFd < 0) {
        message = std::string("/dev/null: ") + strerror(errno);
        return false;
    }
    const char* temporary = getenv("TMPDIR");
    std::string pattern = (temporary != nullptr && *temporary != '\0' ? temporary : "/tmp");
    pattern += "/korvane-batch.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        message = pattern.substr(0, pattern.size() - 21) + ": cannot make a working directory: " + strerror(errno);
        return false;
    }
    root = pattern;

    // Two working directories a job: one runs while the other's results are placed.
    const size_t wanted = 2 * static_cast<size_t>(options.jobs);
    const size_t count = wanted < directories.size() ? wanted : directories.size();
    slots.resize(count);
    for (size_t number = 0; number < count; ++number) {
        Slot& slot = slots[number];
        slot.path = root + "/" + std::to_string(number);
        if (mkdir(slot.path.c_str(), 0700) < 0 ||
            (slot.directoryFd = open(slot.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) < 0 ||
            symlinkat("/proc/self/fd/3", slot.directoryFd, "korvane.in") < 0 ||
            (slot.reportFd = memfd_create("korvane.report", MFD_CLOEXEC)) < 0) {
            message = slot.path + ": " + strerror(errno);
            return false;
        }
    }

    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    for (const int signal : DEFAULT_SIGNALS) sigaddset(&signals, signal);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    return true;
}

void Launcher::Record(size_t index, Outcome outcome) {
    outcome.done = true;
    outcomes[index] = std::move(outcome);
    ++doneCount;
    progress->Update(doneCount, NowMs());
}

bool Launcher::Start(size_t index, Slot& slot) {
    Outcome outcome;
    const int target = OpenDirectory(directories[index], options.followLinks, outcome);
    if (target < 0) {
        Record(index, std::move(outcome));
        return false;
    }
    if (!ClearResults(target, outcome, slot.aside)) {
        DiscardAside(target, slot.aside);
        close(target);
        Record(index, std::move(outcome));
        return false;
    }
    int input = OpenInput(target, options.followLinks, outcome);
    if (input == -2) {
        // Refused: the reason stands where the report would, so that the
        // directory itself tells why it holds no result.
        const std::string report = "korvane-batch: " + outcome.result + "\n";
        const std::string status = outcome.status + "\n";
        if (PlaceFile(target, "korvane.report", report.data(), report.size()) != 0 ||
            PlaceFile(target, "korvane.status", status.data(), status.size()) != 0) {
            outcome.result += " (and its status could not be written there)";
        }
        DiscardAside(target, slot.aside);
        close(target);
        Record(index, std::move(outcome));
        return false;
    }
    if (input == INPUT_FD) {  // a dup2 onto itself would keep close-on-exec
        const int moved = fcntl(input, F_DUPFD_CLOEXEC, INPUT_FD + 1);
        close(input);
        input = moved;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addfchdir_np(&actions, slot.directoryFd);
    posix_spawn_file_actions_adddup2(&actions, nullFd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, slot.reportFd, STDOUT_FILENO);
    if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, INPUT_FD);
    char name[] = "korvane";
    char* arguments[] = {name, nullptr};
    const long startMs = NowMs();
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (input >= 0) close(input);
    DiscardAside(target, slot.aside);  // while the run goes on
    if (error != 0) {
        close(target);
        outcome.status = "error";
        outcome.result = program + ": cannot be started: " + strerror(error);
        Record(index, std::move(outcome));
        return false;
    }
    slot.pid = pid;
    slot.index = index;
    slot.targetFd = target;
    slot.startMs = startMs;
    slot.deadlineMs = startMs + options.timeoutMs;
    slot.timedOut = false;
    return true;
}

void Launcher::Finish(Slot& slot, int waitStatus) {
    Outcome outcome;
    outcome.milliseconds = slot.endMs - slot.startMs;
    if (WIFEXITED(waitStatus)) {
        outcome.status = std::to_string(WEXITSTATUS(waitStatus));
    } else if (slot.timedOut) {
        outcome.status = "timeout";
        outcome.result = "killed at the time limit of " + Seconds(options.timeoutMs);
    } else {
        outcome.status = SignalName(WTERMSIG(waitStatus));
        outcome.result = "ended by " + outcome.status;
    }

    if (IsWriteFailure(outcome.status)) {
        // No result of the input's: its directory gets none, and no run starts after it.
        unlinkat(slot.directoryFd, "korvane.out", 0);
        if (ftruncate(slot.reportFd, 0) == 0) lseek(slot.reportFd, 0, SEEK_SET);
        close(slot.targetFd);
        slot.targetFd = -1;
        if (ownFailure.empty()) {
            ownFailure = slot.path + ": korvane could not write korvane.out in the batch's working directory" +
                         Lack(slot.directoryFd) + " (it ended with " + outcome.status + ")";
        }
        return;
    }

    const std::string report = ReadAll(slot.reportFd);
    // Emptied for the next run; an in-memory file cannot refuse that.
    if (ftruncate(slot.reportFd, 0) == 0) lseek(slot.reportFd, 0, SEEK_SET);
    std::string total;
    const int out = openat(slot.directoryFd, "korvane.out", O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool wroteTotal = out >= 0;
    if (wroteTotal) {
        total = ReadAll(out);
        close(out);
    }
    if (outcome.status == "0") {
        outcome.result = FirstLine(total);
    } else if (IsExitStatus(outcome.status)) {
        outcome.result = FirstLine(report);
    }

    // The total first and the status last: a status in place means the
    // rest of the run's results are too.
    const std::string status = outcome.status + "\n";
    int error = wroteTotal ? MoveTotal(slot.directoryFd, slot.targetFd, total) : 0;
    const char* failed = "korvane.out";
    if (error == 0) {
        error = PlaceFile(slot.targetFd, "korvane.report", report.data(), report.size());
        failed = "korvane.report";
    }
    if (error == 0) {
        error = PlaceFile(slot.targetFd, "korvane.status", status.data(), status.size());
        failed = "korvane.status";
    }
    if (error != 0) {
        outcome.result = std::string(failed) + ": " + strerror(error) + " (the run ended with " + outcome.status + ")";
        outcome.status = "unwritten";
    }
    close(slot.targetFd);
    slot.targetFd = -1;
    Record(slot.index, std::move(outcome));
}

void Launcher::StopAll(Slot* only) {
    for (Slot& slot : slots) {
        if (slot.pid > 0 && (only == nullptr || only == &slot)) kill(slot.pid, SIGKILL);
    }
}

int Launcher::RunAll(Progress& shownProgress) {
    progress = &shownProgress;
    sigset_t waited;
    sigemptyset(&waited);
    sigaddset(&waited, SIGCHLD);
    for (const int signal : STOP_SIGNALS) sigaddset(&waited, signal);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &waited, &previous);

    int stopSignal = 0;
    size_t next = 0;
    size_t running = 0;
    size_t ended = 0;
    progress->Update(0, NowMs(), true);
    while ((next < directories.size() && stopSignal == 0 && ownFailure.empty()) || running > 0 || ended > 0) {
        // The next runs start before the results of those that ended are
        // placed, so that placing them overlaps with running.
        for (Slot& slot : slots) {
            while (slot.pid == 0 && !slot.ended && running < options.jobs && next < directories.size() &&
                   stopSignal == 0 && ownFailure.empty()) {
                if (Start(next++, slot)) ++running;
            }
        }
        for (Slot& slot : slots) {
            if (!slot.ended) continue;
            slot.ended = false;
            --ended;
            if (stopSignal == 0) {
                Finish(slot, slot.waitStatus);
            } else {  // stopped by us, not by its input: no result
                close(slot.targetFd);
                slot.targetFd = -1;
            }
        }
        if (running == 0) continue;

        bool reaped = false;
        int waitStatus;
        pid_t pid;
        while ((pid = waitpid(-1, &waitStatus, WNOHANG)) > 0) {
            for (Slot& slot : slots) {
                if (slot.pid != pid) continue;
                slot.pid = 0;
                slot.ended = true;
                slot.waitStatus = waitStatus;
                slot.endMs = NowMs();
                --running;
                ++ended;
                reaped = true;
            }
        }
        if (reaped) continue;

        const long now = NowMs();
        long wakeMs = now + 1000;
        for (Slot& slot : slots) {
            if (slot.pid == 0) continue;
            if (!slot.timedOut && slot.deadlineMs <= now) {
                slot.timedOut = true;
                StopAll(&slot);
            }
            if (!slot.timedOut && slot.deadlineMs < wakeMs) wakeMs = slot.deadlineMs;
        }
        const long waitMs = wakeMs > now ? wakeMs - now : 0;
        const timespec limit = {waitMs / 1000, (waitMs % 1000) * 1'000'000};
        const int signal = sigtimedwait(&waited, nullptr, &limit);
        if (signal > 0 && signal != SIGCHLD && stopSignal == 0) {
            stopSignal = signal;
            StopAll(nullptr);
        }
        progress->Update(doneCount, NowMs());
    }
    progress->Update(doneCount, NowMs(), true);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return stopSignal;
}

}  // namespace korvane::batch
