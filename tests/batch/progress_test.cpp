// The progress line as a terminal receives it: each redraw returns to the
// line's start and covers the whole of the line before it.
#include "batch/progress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace korvane::batch {
namespace {

// A pseudo-terminal: the progress line is drawn on its terminal side, and
// read back from the other.
class Terminal {
public:
    Terminal() {
        controller = posix_openpt(O_RDWR | O_NOCTTY);
        if (controller >= 0 && grantpt(controller) == 0 && unlockpt(controller) == 0) {
            terminal = open(ptsname(controller), O_RDWR | O_NOCTTY);
        }
    }
    ~Terminal() {
        if (terminal >= 0) close(terminal);
        if (controller >= 0) close(controller);
    }
    int Fd() const { return terminal; }
    std::string Received() const {
        std::string bytes;
        char buffer[4096];
        pollfd ready = {controller, POLLIN, 0};
        while (poll(&ready, 1, 100) == 1 && (ready.revents & POLLIN) != 0) {
            const ssize_t got = read(controller, buffer, sizeof buffer);
            if (got <= 0) break;
            bytes.append(buffer, static_cast<size_t>(got));
        }
        return bytes;
    }

private:
    int controller = -1;
    int terminal = -1;
};

// What the line shows after the last return to its start.
std::string LastDrawing(const std::string& bytes) { return bytes.substr(bytes.rfind('\r') + 1); }

struct Redraw {
    size_t done;
    long nowMs;
    std::string shown;  // the line, with the blanks that cover a longer one before it
};

TEST(Progress, EachLineCoversTheOneBefore) {
    const std::vector<Redraw> redraws = {
        {0, 0, "0 of 100000 done"},
        {99'999, 1, "99999 of 100000 done, 99999000 a second, 0:00 left"},
        {100'000, 10'000'000, "100000 of 100000 done, 10 a second, 0:00 left" + std::string(5, ' ')},
        {100'000, 10'000'000, "100000 of 100000 done, 10 a second, 0:00 left"},
    };
    Terminal terminal;
    ASSERT_GE(terminal.Fd(), 0) << "no pseudo-terminal";
    Progress progress(terminal.Fd(), 100'000);
    for (const Redraw& redraw : redraws) {
        progress.Update(redraw.done, redraw.nowMs, true);
        const std::string bytes = terminal.Received();
        ASSERT_EQ(bytes.front(), '\r');
        EXPECT_EQ(LastDrawing(bytes), redraw.shown) << redraw.done << " done at " << redraw.nowMs << " ms";
    }
    progress.Clear();
    EXPECT_EQ(terminal.Received(), "\r" + std::string(redraws.back().shown.size(), ' ') + "\r");
}

TEST(Progress, NothingWhenNotATerminal) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    Progress progress(ends[1], 10);
    progress.Update(5, 1000, true);
    progress.Clear();
    close(ends[1]);
    char byte;
    EXPECT_EQ(read(ends[0], &byte, 1), 0);
    close(ends[0]);
}

}  // namespace
}  // namespace korvane::batch
