/*
 * Gathers what a batch needs before it runs, each function on its own with no shared state.
 * Directory names are read from a descriptor and split at NUL bytes. The korvane program is found
 * as an absolute path: from the given name, beside the running executable, or on PATH. The
 * processors this process may use are counted.
 */
#include "inputs.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace korvane::batch {

// A name can span two 64 KiB reads, because pending carries over; "a\0\0b" gives "a", "" and "b".
bool ReadNameList(int fd, std::vector<std::string>& names) {
    std::string pending;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        for (ssize_t at = 0; at < got; ++at) {
            if (buffer[at] != '\0') {
                pending += buffer[at];
            } else {
                names.push_back(std::move(pending));
                pending.clear();
            }
        }
    }
    // A final NUL leaves pending empty, so "a\0" gives a single name.
    if (!pending.empty()) names.push_back(std::move(pending));
    return true;
}

namespace {

bool Runnable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

std::string Absolute(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

std::string SearchPath(const std::string& name) {
    const char* path = getenv("PATH");
    // The fallback list is used only when PATH is unset, not when it is empty.
    std::string list = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = list.find(':', start);
        std::string folder = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty entry, as in "::" or a leading colon, means the current directory.
        if (folder.empty()) folder = ".";
        const std::string candidate = folder + "/" + name;
        if (Runnable(candidate)) return Absolute(candidate);
        if (end == std::string::npos) return "";
        start = end + 1;
    }
}

}  // namespace

std::string FindProgram(const std::string& named, std::string& message) {
    std::string found;
    if (!named.empty()) {
        // A name with a slash is taken as a path; without one it is searched on PATH.
        found = named.find('/') != std::string::npos ? (Runnable(named) ? Absolute(named) : "") : SearchPath(named);
        if (found.empty()) message = named + ": no such program";
        return found;
    }
    char self[PATH_MAX];
    // readlink does not end the text with a NUL, so only length bytes are used.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string beside(self, static_cast<size_t>(length));
        // Keeps the directory with its slash: "/opt/k/bin/korvane-batch" becomes
        // "/opt/k/bin/korvane".
        beside = beside.substr(0, beside.rfind('/') + 1) + "korvane";
        if (Runnable(beside)) return beside;
    }
    found = SearchPath("korvane");
    if (found.empty()) message = "no korvane beside korvane-batch or on PATH (--korvane names one)";
    return found;
}

unsigned ProcessorCount() {
    cpu_set_t set;
    // The affinity mask can allow fewer processors than are online, so it is asked first; the
    // fallback never returns less than 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

}  // namespace korvane::batch
