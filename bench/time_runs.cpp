// Times programs against each other with interleaved runs.
//
//   time_runs ROUNDS WARMUP DIR PROGRAM...
//
// Runs every PROGRAM (an absolute path, no arguments) once per round in DIR,
// with standard input, output and error on /dev/null. Round r starts with
// program r mod P and goes on in order, so no program always runs first or
// after the same neighbour. WARMUP untimed rounds come first.
//
// Timed runs are started with posix_spawn, the cheapest start there is, and
// print "time ROUND INDEX NANOSECONDS STATUS FAULTS": wall time from spawn to
// reaped exit, and the page faults the kernel counted for the child (each a
// trap to the kernel, which on a virtual machine costs far more than the
// instructions around it). The child of a posix_spawn shares this process's
// memory until its exec, so it takes none of our faults, but its peak
// resident set would be ours; the warm-up runs are started
// with fork instead and print "mem INDEX KIB STATUS", the child's own peak
// resident set.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace {

struct RunResult {
    int64_t wallNanoseconds = 0;
    long maxResidentKib = 0;
    long pageFaults = 0;
    int exitStatus = -1;
};

int64_t NowNanoseconds() {
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void RedirectToNull(int fd, int flags) {
    const int null = open("/dev/null", flags);
    if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
    }
}

// Started with fork, so the child's peak resident set is its own.
bool RunForked(const char* program, RunResult& result) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        RedirectToNull(0, O_RDONLY);
        RedirectToNull(1, O_WRONLY);
        RedirectToNull(2, O_WRONLY);
        char* arguments[] = {const_cast<char*>(program), nullptr};
        execve(program, arguments, environ);
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (wait4(child, &status, 0, &usage) != child) return false;
    result.maxResidentKib = usage.ru_maxrss;
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

bool RunSpawned(const char* program, RunResult& result) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* arguments[] = {const_cast<char*>(program), nullptr};

    const int64_t start = NowNanoseconds();
    pid_t child = 0;
    const int spawnError = posix_spawn(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) return false;
    int status = 0;
    rusage usage {};
    if (wait4(child, &status, 0, &usage) != child) return false;
    result.wallNanoseconds = NowNanoseconds() - start;
    result.pageFaults = usage.ru_minflt + usage.ru_majflt;
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::atoi(argv[2]) < 1) {
        std::fprintf(stderr, "usage: time_runs ROUNDS WARMUP DIR PROGRAM... (WARMUP at least 1)\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const int warmup = std::atoi(argv[2]);
    if (chdir(argv[3]) != 0) {
        std::perror("time_runs: chdir");
        return 1;
    }
    const std::vector<const char*> programs(argv + 4, argv + argc);
    const int programCount = static_cast<int>(programs.size());

    for (int round = -warmup; round < rounds; ++round) {
        for (int step = 0; step < programCount; ++step) {
            const int index = ((round % programCount) + programCount + step) % programCount;
            RunResult result;
            const bool ran = round < 0 ? RunForked(programs[index], result) : RunSpawned(programs[index], result);
            if (!ran) {
                std::fprintf(stderr, "time_runs: cannot run %s\n", programs[index]);
                return 1;
            }
            if (round < 0) {
                std::printf("mem %d %ld %d\n", index, result.maxResidentKib, result.exitStatus);
            } else {
                std::printf("time %d %d %lld %d %ld\n", round, index,
                            static_cast<long long>(result.wallNanoseconds), result.exitStatus, result.pageFaults);
            }
        }
    }
    return 0;
}
