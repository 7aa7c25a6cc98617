// Where the directories and the program come from.
#pragma once

#include <string>
#include <vector>

namespace korvane::batch {

// Appends the NUL-ended names read from fd (a last name may lack its NUL).
// A doubled NUL is an empty name, kept in its place: it is refused when run,
// and the names after it keep their places. False with errno when the read fails.
bool ReadNameList(int fd, std::vector<std::string>& names);

// The korvane to run, as an absolute path: the one named, else the one
// beside this program, else the first on PATH. Empty, with a message, when
// there is none.
std::string FindProgram(const std::string& named, std::string& message);

// The processors this process may run on.
unsigned ProcessorCount();

}  // namespace korvane::batch
