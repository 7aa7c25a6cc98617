// Runs korvane in each directory, up to a number at once, each in a private
// working directory of its own, with a time limit; places the results.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "options.h"
#include "outcome.h"
#include "progress.h"

namespace korvane::batch {

class Launcher {
public:
    Launcher(const Options& options, std::string program, const std::vector<std::string>& directories,
             std::vector<Outcome>& outcomes);
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // Makes the private working directories; false with a message if not.
    bool Prepare(std::string& message);
    // Runs every directory. Returns the signal that interrupted it, or 0.
    int RunAll(Progress& progress);
    // Why the batch stopped starting runs on its own account (its working
    // directory failed), or empty.
    const std::string& OwnFailure() const { return ownFailure; }

private:
    // A working directory only this process writes in: korvane.in there is a
    // link to the run's descriptor 3, the input opened and checked here, so
    // korvane reads the very file that was checked; korvane.out is written
    // there and copied into place.
    struct Slot {
        std::string path;
        int directoryFd = -1;
        int reportFd = -1;  // korvane's standard output, kept in memory
        pid_t pid = 0;
        size_t index = 0;
        int targetFd = -1;
        long startMs = 0;
        long endMs = 0;
        bool ended = false;  // the run ended; its results wait to be placed
        int waitStatus = 0;
        long deadlineMs = 0;
        bool timedOut = false;
        std::vector<std::string> aside;  // earlier results, renamed, to remove
    };

    // Opens and checks one directory and starts its run in slot, or
    // records why it did not run. True when a run started.
    bool Start(size_t index, Slot& slot);
    void Finish(Slot& slot, int waitStatus);
    void Record(size_t index, Outcome outcome);
    void StopAll(Slot* slots);

    const Options& options;
    std::string program;
    const std::vector<std::string>& directories;
    std::vector<Outcome>& outcomes;
    std::string root;
    std::vector<Slot> slots;
    int nullFd = -1;
    posix_spawnattr_t attributes;
    size_t doneCount = 0;
    std::string ownFailure;
    Progress* progress = nullptr;
};

}  // namespace korvane::batch
