/*
 * Turns korvane-batch's argument vector into Options. One pass sorts each argument into an operand
 * or an option, and an option's value may be attached or may come in the next argument. After the
 * pass, cross-checks decide which mix of operands and --from is allowed. When --slurm-array is the
 * first argument, the whole command line goes to a separate parser for the array form. Every
 * number goes through ParseNumber, which checks the range digit by digit and so never overflows.
 * Each message is set just before a UsageError is returned.
 */
#include "options.h"

#include <cstdio>
#include <cstring>

namespace korvane::batch {

namespace {

// The job count must be from 1 to 100000, so narrowing it to unsigned cannot lose digits; value
// stays as it was on failure.
bool ParseCount(const char* text, unsigned& value) {
    unsigned long long number = 0;
    if (!ParseNumber(text, 1, 100'000, number)) return false;
    value = static_cast<unsigned>(number);
    return true;
}

// korvane-slurm-array's command line, after --slurm-array: [--summary] LIST [CHUNK].
ParseResult ParseArrayOptions(int argc, char** argv, Options& options, std::string& message) {
    // argv[1] is --slurm-array itself, so the array command line starts at 2; the mode is Task
    // unless --summary follows.
    int index = 2;
    options.array = ArrayMode::Task;
    // Help counts only directly after --slurm-array, before --summary.
    if (index < argc && (std::strcmp(argv[index], "-h") == 0 || std::strcmp(argv[index], "--help") == 0)) {
        return ParseResult::Help;
    }
    if (index < argc && std::strcmp(argv[index], "--summary") == 0) {
        options.array = ArrayMode::Summary;
        ++index;
    }
    // One operand (LIST) or two (LIST CHUNK) must remain; without CHUNK, options.chunk keeps its
    // default.
    if (argc - index < 1 || argc - index > 2) {
        message = "takes a list and, if not 50, the directories per task";
        return ParseResult::UsageError;
    }
    if (argv[index][0] == '\0') {
        message = "the list needs a non-empty name";
        return ParseResult::UsageError;
    }
    options.operands.emplace_back(argv[index]);
    // The chunk may be anything from 1 to the largest unsigned long long.
    if (index + 1 < argc && !ParseNumber(argv[index + 1], 1, ~0ULL, options.chunk)) {
        message = std::string("the chunk must be a whole number from 1 to 18446744073709551615, not [") +
                  argv[index + 1] + "]";
        return ParseResult::UsageError;
    }
    return ParseResult::Run;
}

// Seconds with up to three decimals, above 0 and at most a day.
bool ParseSeconds(const char* text, long& milliseconds) {
    // Accepts digits, an optional point and at most three more digits, with no sign, space or
    // exponent. Failing as soon as whole passes 86400 keeps the sum from overflowing on a long run
    // of digits.
    long whole = 0;
    long fraction = 0;
    int fractionDigits = 0;
    bool anyDigit = false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        whole = whole * 10 + (*text - '0');
        anyDigit = true;
        if (whole > 86'400) return false;
    }
    if (*text == '.') {
        for (++text; *text >= '0' && *text <= '9'; ++text) {
            if (++fractionDigits > 3) return false;
            fraction = fraction * 10 + (*text - '0');
            anyDigit = true;
        }
    }
    // All text must be used and there must be at least one digit somewhere, so "" and "." fail
    // while ".5" and "5." pass.
    if (*text != '\0' || !anyDigit) return false;
    // The fraction is scaled to thousandths. "1.5" gives whole 1 and fraction 5 with one digit,
    // padded to 500, so 1500 ms; "86400.001" gives 86400001 and fails the upper bound.
    for (; fractionDigits < 3; ++fractionDigits) fraction *= 10;
    milliseconds = whole * 1000 + fraction;
    return milliseconds > 0 && milliseconds <= 86'400'000;
}

// The value of an option given as "--name=value", "--name value" or "-j value".
const char* OptionValue(int argc, char** argv, int& index, const char* name, std::string& message) {
    const char* argument = argv[index];
    const size_t nameLength = std::strlen(name);
    // Only the "=value" form is matched here. Otherwise the next argument is the value, even one
    // starting with '-', and index moves past it so the caller's loop skips it.
    if (std::strncmp(argument, name, nameLength) == 0 && argument[nameLength] == '=') {
        return argument + nameLength + 1;
    }
    if (index + 1 >= argc) {
        message = std::string(name) + " needs a value";
        return nullptr;
    }
    return argv[++index];
}

// True on an exact match, or for a long option (second character '-') followed by '='. So
// "--jobs=4" matches "--jobs", "--jobsx" does not, and a short option never takes '='.
bool Is(const char* argument, const char* name) {
    const size_t nameLength = std::strlen(name);
    return std::strncmp(argument, name, nameLength) == 0 &&
           (argument[nameLength] == '\0' || (argument[1] == '-' && argument[nameLength] == '='));
}

}  // namespace

bool ParseNumber(const char* text, unsigned long long min, unsigned long long max, unsigned long long& value) {
    // The first character must be a digit, and a leading zero is allowed only in "0" itself; an
    // empty string fails here too.
    if (*text < '0' || *text > '9' || (text[0] == '0' && text[1] != '\0')) return false;
    unsigned long long number = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return false;
        const unsigned digit = static_cast<unsigned>(*text - '0');
        // Checks, before multiplying, that number*10+digit stays within max; the digit > max test
        // keeps max - digit from wrapping. With max 100000, number 10000 can take digit 0 (limit
        // 10000) but not 1 (limit 9999).
        if (digit > max || number > (max - digit) / 10) return false;
        number = number * 10 + digit;
    }
    // min is checked only at the end, and value is written only on success.
    if (number < min) return false;
    value = number;
    return true;
}

ParseResult ParseOptions(int argc, char** argv, Options& options, std::string& message) {
    // --slurm-array counts only as the very first argument; anywhere else it is an unknown option.
    if (argc > 1 && std::strcmp(argv[1], "--slurm-array") == 0) return ParseArrayOptions(argc, argv, options, message);
    bool optionsEnd = false;
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        // After "--", any argument not starting with '-', and "-" alone, is an operand.
        if (optionsEnd || argument[0] != '-' || argument[1] == '\0') {
            options.operands.emplace_back(argument);
            continue;
        }
        if (std::strcmp(argument, "--") == 0) {
            optionsEnd = true;
        } else if (Is(argument, "-h") || Is(argument, "--help")) {
            return ParseResult::Help;
        } else if (Is(argument, "--version")) {
            return ParseResult::Version;
        } else if (Is(argument, "--follow-links")) {
            options.followLinks = true;
        } else if (Is(argument, "--summarize")) {
            options.summarize = true;
        } else if (Is(argument, "-j") || Is(argument, "--jobs") ||
                   (std::strncmp(argument, "-j", 2) == 0 && argument[2] != '\0')) {
            // "-j4" takes the attached value. "-j 4", "--jobs 4" and "--jobs=4" go through
            // OptionValue with the name actually typed, so its '=' test and its message fit.
            const char* value = argument[1] == 'j' && argument[2] != '\0'
                                    ? argument + 2
                                    : OptionValue(argc, argv, index, argument[1] == 'j' ? "-j" : "--jobs", message);
            if (value == nullptr) return ParseResult::UsageError;
            if (!ParseCount(value, options.jobs)) {
                message = std::string("the number of jobs must be from 1 to 100000, not [") + value + "]";
                return ParseResult::UsageError;
            }
        } else if (Is(argument, "--timeout")) {
            const char* value = OptionValue(argc, argv, index, "--timeout", message);
            if (value == nullptr) return ParseResult::UsageError;
            if (!ParseSeconds(value, options.timeoutMs)) {
                message = std::string("the time limit must be seconds above 0 and at most 86400, not [") + value + "]";
                return ParseResult::UsageError;
            }
        } else if (Is(argument, "--from") || Is(argument, "--results") || Is(argument, "--korvane")) {
            // Is has already matched one of the three names, so a prefix compare picks which one.
            const char* name = std::strncmp(argument, "--from", 6) == 0      ? "--from"
                               : std::strncmp(argument, "--results", 9) == 0 ? "--results"
                                                                              : "--korvane";
            const char* value = OptionValue(argc, argv, index, name, message);
            if (value == nullptr) return ParseResult::UsageError;
            if (*value == '\0') {
                message = std::string(name) + " needs a non-empty value";
                return ParseResult::UsageError;
            }
            // The third character tells the three names apart ('f', 'r', 'k'); a repeated option
            // overwrites the earlier value.
            std::string& field = name[2] == 'f' ? options.from : name[2] == 'r' ? options.results : options.program;
            field = value;
        } else {
            // The message shows that a directory whose name looks like an option can be given with
            // a ./ prefix.
            message = std::string("unknown option [") + argument + "] (a directory named so: ./" + argument + ")";
            return ParseResult::UsageError;
        }
    }
    // The checks run after the loop, so option order does not matter; summarize needs results
    // files as operands and no --from.
    if (options.summarize) {
        if (options.operands.empty() || !options.from.empty()) {
            message = "--summarize takes one or more results files and no --from";
            return ParseResult::UsageError;
        }
    } else if (options.operands.empty() == options.from.empty()) {
        message = options.from.empty() ? "no directories: name them, or give --from FILE (- for standard input)"
                                       : "directories come either as operands or from --from, not both";
        return ParseResult::UsageError;
    }
    return ParseResult::Run;
}

void PrintUsage(FILE* to) {
    std::fputs(
        "usage: korvane-batch [OPTION]... DIRECTORY...\n"
        "       korvane-batch [OPTION]... --from FILE     (NUL-ended directory names; - for standard input)\n"
        "       korvane-batch --summarize RESULTS...     (adds up results files)\n"
        "       korvane-batch --slurm-array [--summary] LIST [CHUNK]   (korvane-slurm-array's work)\n"
        "Runs korvane in each directory and leaves korvane.out, korvane.report and korvane.status there.\n"
        "  -j, --jobs N       runs at once (default: the processors)\n"
        "  --timeout SECONDS  time limit of each run (default 60); the run is killed after it\n"
        "  --results FILE     one tab-separated line per directory: directory, status, result, milliseconds\n"
        "  --follow-links     follow symbolic links and run korvane.in of any kind (a trusted tree)\n"
        "  --korvane PROGRAM  the program to run (default: the korvane beside korvane-batch, else on PATH)\n"
        "Exit status: 0 when every run gave 0; 1 when every directory has its outcome and one is not 0;\n"
        "2 on a usage error (nothing ran); 3 when the results file or this summary could not be written;\n"
        "4 when the batch's own working directory failed and it stopped before every directory ran.\n",
        to);
}

void PrintArrayUsage(FILE* to) {
    std::fputs(
        "usage: sbatch --array=0-M korvane-slurm-array LIST [CHUNK]    (an array task: runs its chunk)\n"
        "       korvane-slurm-array --summary LIST [CHUNK]              (after the job: the statuses of all runs)\n"
        "LIST holds input directories, each name ended by a NUL; CHUNK directories per task, 50 by default.\n"
        "Exit status of a task: 0 when every directory of its chunk has its outcome; of --summary: 0 when\n"
        "every run gave 0, 1 when one did not. 2 on a usage error; 3 when the task's results could not be\n"
        "written; 4 when a task stopped before every directory ran, or a task's results are missing or not\n"
        "its chunk's.\n",
        to);
}

}  // namespace korvane::batch
