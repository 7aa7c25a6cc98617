// The progress line on a terminal: done of total, rate, time left.
#pragma once

#include <cstddef>

namespace korvane::batch {

class Progress {
public:
    Progress(int fd, size_t total);
    // Redraws at most a few times a second, and at once when forced.
    void Update(size_t done, long nowMs, bool force = false);
    // Removes the line.
    void Clear();

private:
    int fd;
    bool shown;
    size_t total;
    long startMs = -1;
    long lastMs = -1;
    size_t lastLength = 0;
};

// Milliseconds on a clock that never goes back.
long NowMs();

}  // namespace korvane::batch
