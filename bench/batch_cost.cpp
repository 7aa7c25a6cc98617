// What korvane-batch costs per input against the least a caller can pay: a
// bare loop that forks, changes into each directory and executes korvane,
// with the same number at once. Both run over the same 5,000 directories of
// 20 values, in interleaved rounds; the medians and their ratio are printed.
//
//   batch_cost KORVANE KORVANE_BATCH [DIRECTORIES [ROUNDS]]
#include <fcntl.h>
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

namespace {

double Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Forks and executes the program in each directory, jobs at once.
void BareLoop(const char* program, const std::vector<std::string>& directories, int jobs) {
    int running = 0;
    for (const std::string& directory : directories) {
        if (running == jobs) {
            wait(nullptr);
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
    while (running-- > 0) wait(nullptr);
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
    const char* program = argv[1];
    const char* batch = argv[2];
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
    std::printf("jobs  bare loop  korvane-batch  ratio  |  bare cpu  batch cpu  ratio\n");
    std::fflush(stdout);
    for (const int jobs : {1, 2}) {
        std::vector<double> bare, batched, bareCpu, batchedCpu;
        for (int round = 0; round < rounds; ++round) {
            double cpu = ChildrenCpu();
            const double start = Now();
            BareLoop(program, directories, jobs);
            bare.push_back(Now() - start);
            bareCpu.push_back(ChildrenCpu() - cpu);
            cpu = ChildrenCpu();
            batched.push_back(RunBatch(batch, listFile, jobs));
            batchedCpu.push_back(ChildrenCpu() - cpu);
        }
        const double scale = 1000.0 / count;
        const double barePerInput = Median(bare) * scale;
        const double batchPerInput = Median(batched) * scale;
        const double bareCpuPerInput = Median(bareCpu) * scale;
        const double batchCpuPerInput = Median(batchedCpu) * scale;
        std::printf("%4d  %9.3f  %13.3f  %5.2f  |  %8.3f  %9.3f  %5.2f\n", jobs, barePerInput, batchPerInput,
                    batchPerInput / barePerInput, bareCpuPerInput, batchCpuPerInput, batchCpuPerInput / bareCpuPerInput);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(root);
    return 0;
}
