/*
 * Writes the results file through a temporary beside its name, renamed over that name on Commit,
 * and reads such files back with strict checks. Calls go Open, then Add, then Commit. Open fixes
 * the directory descriptor and the temporary, Add only buffers lines in memory, and Commit writes
 * them all at once. If the object is destroyed without a successful Commit, the destructor unlinks
 * the temporary.
 */
#include "results_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "directory.h"
#include "outcome.h"

namespace korvane::batch {

namespace {

std::string Reason(const std::string& path, int error) { return path + ": " + std::strerror(error); }

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (const char byte : text) {
        if (byte < '0' || byte > '9') return false;
    }
    return true;
}

// The statuses a batch writes: korvane's number, a signal's name, or a word of its own.
bool IsBatchStatus(const std::string& status) {
    // A number has at most three digits, and "SIG" needs at least one upper-case letter, digit,
    // '+' or '-' after it; anything else must be one of the listed words.
    if (AllDigits(status)) return status.size() <= 3;
    if (status.size() > 3 && status.compare(0, 3, "SIG") == 0) {
        for (size_t at = 3; at < status.size(); ++at) {
            const char byte = status[at];
            if (!((byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '+' || byte == '-')) {
                return false;
            }
        }
        return true;
    }
    for (const char* word : {"missing", "refused", "timeout", "unwritten", "error"}) {
        if (status == word) return true;
    }
    return false;
}

}  // namespace

ResultsFile::~ResultsFile() {
    if (fd >= 0) close(fd);
    // temporary is non-empty only while the new file exists and is not yet renamed, so a committed
    // file is never removed.
    if (!temporary.empty()) unlinkat(directoryFd, temporary.c_str(), 0);
    if (directoryFd >= 0) close(directoryFd);
}

bool ResultsFile::Open(const std::string& named, std::string& message) {
    path = named;
    const size_t slash = path.rfind('/');
    // Splits at the last slash: "out.tsv" lies in ".", "/out.tsv" in "/", and "dir/" leaves an
    // empty name, which is refused below.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        message = path + ": names a directory, not a file";
        return false;
    }
    // The directory is opened once and every later step is relative to it, so the temporary and
    // the rename stay in the same directory.
    directoryFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0) {
        message = Reason(path, errno);
        return false;
    }
    struct stat status;
    // Links are not followed, so a symbolic link under the name counts as not a regular file and
    // is refused; a name that does not exist yet is fine.
    if (fstatat(directoryFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(status.st_mode)) {
            message = path + " is " + KindOf(status.st_mode) + ": the results go to a regular file only";
            return false;
        }
    } else if (errno != ENOENT) {
        message = Reason(path, errno);
        return false;
    }
    fd = CreateTemporary(directoryFd, temporary);
    if (fd < 0) {
        // Cleared so the destructor does not unlink a name that was never created.
        temporary.clear();
        message = path + ": cannot make a new file beside it: " + std::strerror(errno);
        return false;
    }
    return true;
}

void ResultsFile::Add(const std::string& directory, const std::string& status, const std::string& result,
                      long milliseconds) {
    text += directory + '\t' + status + '\t' + result + '\t' + std::to_string(milliseconds) + '\n';
}

bool ResultsFile::Commit(std::string& message) {
    int error = WriteAll(fd, text.data(), text.size());
    // A close error counts only when writing succeeded, and EINTR from close is not a failure; the
    // rename happens only when both went well.
    if (close(fd) < 0 && errno != EINTR && error == 0) error = errno;
    fd = -1;
    if (error == 0 && renameat(directoryFd, temporary.c_str(), directoryFd, name.c_str()) < 0) error = errno;
    if (error != 0) {
        message = Reason(path, error) + ": the results are not recorded";
        return false;  // the destructor removes the new file
    }
    temporary.clear();
    return true;
}

bool ReadResults(const std::string& path, bool followLinks, std::vector<ResultsRow>& rows, std::string& message) {
    // Without waiting for a FIFO's writer or taking a terminal.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    struct stat status;
    if (fd < 0 || fstat(fd, &status) < 0) {
        // With O_NOFOLLOW, ELOOP marks a symbolic link.
        message = errno == ELOOP && !followLinks ? path + " is a symbolic link: not read" : Reason(path, errno);
        if (fd >= 0) close(fd);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        close(fd);
        message = path + " is " + KindOf(status.st_mode) + ": not read";
        return false;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            message = Reason(path, errno);
            close(fd);
            return false;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    const size_t headerLength = std::strlen(RESULTS_HEADER);
    if (text.compare(0, headerLength, RESULTS_HEADER) != 0) {
        message = path + ": not a results file of korvane-batch (no header line)";
        return false;
    }
    size_t lineNumber = 1;
    for (size_t start = headerLength; start < text.size(); ++lineNumber) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            message = path + ": line " + std::to_string(lineNumber + 1) + " has no line end (a file cut short)";
            return false;
        }
        std::vector<std::string> fields;
        for (size_t at = start;;) {
            const size_t tab = text.find('\t', at);
            const size_t fieldEnd = tab < end ? tab : end;
            fields.push_back(text.substr(at, fieldEnd - at));
            if (fieldEnd == end) break;
            at = fieldEnd + 1;
        }
        // A row needs exactly four fields, so an unescaped tab in a field breaks it; milliseconds
        // must be non-empty digits but is not kept in the row.
        if (fields.size() != 4 || !IsBatchStatus(fields[1]) || !AllDigits(fields[3])) {
            message = path + ": line " + std::to_string(lineNumber + 1) + " is not a results line of korvane-batch";
            return false;
        }
        rows.push_back({std::move(fields[0]), std::move(fields[1]), std::move(fields[2])});
        start = end + 1;
    }
    return true;
}

}  // namespace korvane::batch
