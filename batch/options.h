// The command line of korvane-batch.
#pragma once

#include <string>
#include <vector>

namespace korvane::batch {

enum class ArrayMode { None, Task, Summary };

struct Options {
    unsigned jobs = 0;                  // 0: one per processor this process may use
    long timeoutMs = 60'000;            // far above any correct input's run
    bool followLinks = false;           // trust the tree: links followed, any korvane.in run
    std::string from;                   // NUL-ended list: a file, or "-" for standard input
    std::string results;                // tab-separated results, one line per input
    std::string program;                // the korvane to run; empty: beside us, else on PATH
    bool summarize = false;             // operands are results files to add up
    std::vector<std::string> operands;  // directories, results files with summarize, the list of an array
    ArrayMode array = ArrayMode::None;  // korvane-slurm-array: the task's chunk of a list, or its summary
    unsigned long long chunk = 50;      // directories per array task
};

enum class ParseResult { Run, Help, Version, UsageError };

// Fills options from argv; on a usage error, message says why.
ParseResult ParseOptions(int argc, char** argv, Options& options, std::string& message);

void PrintUsage(FILE* to);
void PrintArrayUsage(FILE* to);

// A whole number of decimal digits from min to max; false if not, or out of range.
bool ParseNumber(const char* text, unsigned long long min, unsigned long long max, unsigned long long& value);

}  // namespace korvane::batch
