// The results file: one tab-separated line per directory after a header.
// It is written to a new file beside its name and renamed over it at the
// end, so that no link, FIFO or device planted under the name is written
// through and an earlier file stays whole until the new one replaces it.
#pragma once

#include <string>
#include <vector>

namespace korvane::batch {

inline constexpr const char* RESULTS_HEADER = "directory\tstatus\tresult\tmilliseconds\n";

class ResultsFile {
public:
    ResultsFile() = default;
    ~ResultsFile();
    ResultsFile(const ResultsFile&) = delete;
    ResultsFile& operator=(const ResultsFile&) = delete;

    // Makes the new file beside path, before anything runs; false with a
    // message when it cannot, or when path is there and is not a regular
    // file (which is then left alone).
    bool Open(const std::string& path, std::string& message);
    // A line of fields already escaped.
    void Add(const std::string& directory, const std::string& status, const std::string& result, long milliseconds);
    // Writes the lines and renames the file into place; false with a
    // message, and no file left, when a step fails.
    bool Commit(std::string& message);

private:
    std::string path;
    std::string name;
    std::string temporary;
    std::string text = RESULTS_HEADER;
    int directoryFd = -1;
    int fd = -1;
};

// One line of a results file, its fields as written there (escaped).
struct ResultsRow {
    std::string directory;
    std::string status;
    std::string result;
};

// Reads a results file that a batch wrote: a regular file (a link, FIFO or
// device is not read), its header, then rows of four fields each ended by a
// line end, a status the batch gives and milliseconds as a number. False
// with a message at the first thing that is not so.
bool ReadResults(const std::string& path, bool followLinks, std::vector<ResultsRow>& rows, std::string& message);

}  // namespace korvane::batch
