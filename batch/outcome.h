// What one directory's run came to, as the summary and the results file
// tell it.
#pragma once

#include <string>

namespace korvane::batch {

struct Outcome {
    std::string status;  // korvane's exit status, or missing, refused, timeout, SIG..., unwritten, error
    std::string result;  // the total, the report's first line, or the reason of a status of our own
    long milliseconds = 0;
    bool done = false;
};

// A status of korvane's own: a number. Ours are words.
inline bool IsExitStatus(const std::string& status) {
    return !status.empty() && status[0] >= '0' && status[0] <= '9';
}

// Text for a tab-separated field or a line of its own: backslash, tab, line
// feed and carriage return escaped as \\ \t \n \r; every other byte as it is.
std::string EscapeField(const std::string& text);

// Escaped text as a terminal shows it: every other control byte (below 32,
// and 127) as \xHH, so that none of them moves the cursor or erases a line.
std::string EscapeControls(const std::string& escaped);

}  // namespace korvane::batch
