// What korvane-batch costs per input against the least a caller can pay: a
// bare loop that forks, changes into each directory and executes korvane,
// with the same number at once; and, as a second yardstick, the same loop
// started with posix_spawn, as the batch starts its runs. All run over the
// same 5,000 directories of 20 values, in interleaved rounds; the medians
// and their ratios are printed. Every run of every loop must end with 0, so
// that a loop that failed to start korvane cannot pass for a fast one.
//
//   batch_cost KORVANE KORVANE_BATCH [DIRECTORIES [ROUNDS]]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

double Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Ends the benchmark unless a loop's run of korvane ended with 0.
void CheckRun(const char* loop, int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    std::fprintf(stderr, "batch_cost: a run of the %s ended with status %d\n", loop, status);
    std::exit(1);
}

void WaitOne(const char* loop) {
    int status = 0;
    wait(&status);
    CheckRun(loop, status);
}

// Forks and executes the program in each directory, jobs at once.
void BareLoop(const char* program, const std::vector<std::string>& directories, int jobs) {
    int running = 0;
    for (const std::string& directory : directories) {
        if (running == jobs) {
            WaitOne("bare loop");
            --running;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            const int devNull = open("/dev/null", O_RDONLY);
            dup2(devNull, 0);
            if (chdir(directory.c_str()) != 0) _exit(127);
            const int report = open("korvane.report", O_WRONLY | O_CREAT | O_TRUNC, 0666);
            dup2(report, 1);
            execl(program, "korvane", static_cast<char*>(nullptr));
            _exit(127);
        }
        ++running;
    }
    while (running-- > 0) WaitOne("bare loop");
}

// The same with posix_spawn, which copies no page tables.
void SpawnLoop(const char* program, const std::vector<std::string>& directories, int jobs) {
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int running = 0;
    for (const std::string& directory : directories) {
        if (running == jobs) {
            WaitOne("spawn loop");
            --running;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, devNull, 0);
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, "korvane.report", O_WRONLY | O_CREAT | O_TRUNC, 0666);
        char name[] = "korvane";
        char* arguments[] = {name, nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, program, &actions, nullptr, arguments, environ) != 0) {
            std::fprintf(stderr, "batch_cost: %s cannot be started\n", program);
            std::exit(1);
        }
        posix_spawn_file_actions_destroy(&actions);
        ++running;
    }
    while (running-- > 0) WaitOne("spawn loop");
    close(devNull);
}

double RunBatch(const char* batch, const std::string& list, int jobs) {
    const std::string jobsText = std::to_string(jobs);
    const double start = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        execl(batch, "korvane-batch", "-j", jobsText.c_str(), "--from", list.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "batch_cost: korvane-batch ended with %d\n", status);
        std::exit(1);
    }
    return Now() - start;
}

// Processor time so far of this process (the bare loop's forks and waits)
// and of the children reaped, user and system, in seconds.
double ChildrenCpu() {
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage;
        getrusage(who, &usage);
        total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }
    return total;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: batch_cost KORVANE KORVANE_BATCH [DIRECTORIES [ROUNDS]]\n");
        return 2;
    }
    // Absolute: the loops change directory before they execute korvane.
    const std::string programPath = std::filesystem::absolute(argv[1]).string();
    const std::string batchPath = std::filesystem::absolute(argv[2]).string();
    const char* program = programPath.c_str();
    const char* batch = batchPath.c_str();
    const int count = argc > 3 ? std::atoi(argv[3]) : 5000;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;

    char pattern[] = "/tmp/batch_cost.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::filesystem::path root = pattern;
    std::vector<std::string> directories;
    std::string list;
    for (int index = 0; index < count; ++index) {
        const std::filesystem::path directory = root / "inputs" / ("run " + std::to_string(index));
        std::filesystem::create_directories(directory);
        std::ofstream input(directory / "korvane.in");
        input << 20 << "\n";
        for (int value = 0; value < 20; ++value) input << (index * 7919 + value * 104729) % 100003 << ' ';
        input << "\n";
        directories.push_back(directory.string());
        list += directory.string();
        list.push_back('\0');
    }
    const std::string listFile = (root / "dirs").string();
    std::ofstream(listFile, std::ios::binary) << list;

    std::printf("%d directories of 20 values, %d rounds, medians in ms per input (wall; processor time of all processes)\n",
                count, rounds);
    std::printf("jobs  bare loop  spawn loop  korvane-batch  batch/bare  batch/spawn  |  bare cpu  spawn cpu  batch cpu  batch/bare\n");
    std::fflush(stdout);
    for (const int jobs : {1, 2}) {
        std::vector<double> bare, spawned, batched, bareCpu, spawnedCpu, batchedCpu;
        for (int round = 0; round < rounds; ++round) {
            double cpu = ChildrenCpu();
            double start = Now();
            BareLoop(program, directories, jobs);
            bare.push_back(Now() - start);
            bareCpu.push_back(ChildrenCpu() - cpu);
            cpu = ChildrenCpu();
            start = Now();
            SpawnLoop(program, directories, jobs);
            spawned.push_back(Now() - start);
            spawnedCpu.push_back(ChildrenCpu() - cpu);
            cpu = ChildrenCpu();
            batched.push_back(RunBatch(batch, listFile, jobs));
            batchedCpu.push_back(ChildrenCpu() - cpu);
        }
        const double scale = 1000.0 / count;
        const double barePerInput = Median(bare) * scale;
        const double spawnPerInput = Median(spawned) * scale;
        const double batchPerInput = Median(batched) * scale;
        const double bareCpuPerInput = Median(bareCpu) * scale;
        const double spawnCpuPerInput = Median(spawnedCpu) * scale;
        const double batchCpuPerInput = Median(batchedCpu) * scale;
        std::printf("%4d  %9.3f  %10.3f  %13.3f  %10.2f  %11.2f  |  %8.3f  %9.3f  %9.3f  %10.2f\n", jobs, barePerInput,
                    spawnPerInput, batchPerInput, batchPerInput / barePerInput, batchPerInput / spawnPerInput,
                    bareCpuPerInput, spawnCpuPerInput, batchCpuPerInput, batchCpuPerInput / bareCpuPerInput);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(root);
    return 0;
}
