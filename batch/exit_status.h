// The exit statuses of korvane-batch, in rising order of what is lost:
// a larger one wins when several hold.
#pragma once

namespace korvane::batch {

inline constexpr int EXIT_ALL_ZERO = 0;       // every directory ran and gave 0
inline constexpr int EXIT_SOME_NOT_ZERO = 1;  // every directory has its outcome; some not 0
inline constexpr int EXIT_USAGE = 2;          // nothing ran: the command line, the list, no korvane, no results file
inline constexpr int EXIT_UNRECORDED = 3;     // the outcomes are in the directories, but the results file or
                                              // the summary could not be written
inline constexpr int EXIT_STOPPED = 4;        // the batch stopped on its own account before every directory
                                              // had its outcome (its working directory failed), or a
                                              // summary lacks some directories' outcomes

}  // namespace korvane::batch
