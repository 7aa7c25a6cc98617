/*
 * Draws a one-line progress report on a terminal and rewrites it in place after a carriage return;
 * when fd is not a terminal, every call does nothing. Update throttles redraws by NowMs's
 * monotonic clock and remembers the drawn length so Clear can blank it.
 */
#include "progress.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace korvane::batch {

namespace {
constexpr long REDRAW_MS = 200;

void WriteAll(int fd, const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        const ssize_t written = write(fd, text.data() + at, text.size() - at);
        if (written <= 0) return;
        at += static_cast<size_t>(written);
    }
}
}  // namespace

long NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1'000'000;
}

Progress::Progress(int fd, size_t total) : fd(fd), shown(isatty(fd) == 1), total(total) {}

void Progress::Update(size_t done, long nowMs, bool force) {
    if (!shown) return;
    // The rate's clock starts at the first update, not at construction.
    if (startMs < 0) startMs = nowMs;
    if (!force && lastMs >= 0 && nowMs - lastMs < REDRAW_MS) return;
    lastMs = nowMs;
    const double seconds = static_cast<double>(nowMs - startMs) / 1000.0;
    char line[160];
    if (done == 0 || seconds <= 0) {
        std::snprintf(line, sizeof line, "%zu of %zu done", done, total);
    } else {
        const double rate = static_cast<double>(done) / seconds;
        // Time left assumes the rate so far holds: 50 of 200 done in 10 s is 5 a second, so 150/5
        // gives 30 s, shown as 0:30.
        const long left = static_cast<long>(static_cast<double>(total - done) / rate + 0.5);
        std::snprintf(line, sizeof line, "%zu of %zu done, %.0f a second, %ld:%02ld left", done, total, rate,
                      left / 60, left % 60);
    }
    std::string text = "\r";
    text += line;
    const size_t length = text.size() - 1;
    // Spaces cover the rest of a longer previous line, since the carriage return does not erase
    // it.
    if (length < lastLength) text.append(lastLength - length, ' ');
    lastLength = length;
    WriteAll(fd, text);
}

void Progress::Clear() {
    if (!shown || lastLength == 0) return;
    WriteAll(fd, "\r" + std::string(lastLength, ' ') + "\r");
    lastLength = 0;
}

}  // namespace korvane::batch
