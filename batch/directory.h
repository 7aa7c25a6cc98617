// A directory that others may have filled: reached without following a
// link, its korvane.in checked, and results placed without writing through
// anything found there.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "outcome.h"

namespace korvane::batch {

// What a file of this mode is, for a message: "a FIFO".
const char* KindOf(mode_t mode);

// Opens the directory at path, one name at a time from the current (or
// root) directory, so that a path beyond the system's limit still opens and
// no link on the way is followed unless followLinks. Returns a handle, or -1
// with the status (missing or refused) and reason in outcome; an empty path
// is refused.
int OpenDirectory(const std::string& path, bool followLinks, Outcome& outcome);

// Moves the results of an earlier run aside, under new names that aside
// lists, for DiscardAside to remove while the run goes on (freeing a file
// can cost a file system far more than renaming it). False, with the run
// refused, when one of them cannot be moved (a directory, a directory we
// may not write in).
bool ClearResults(int directory, Outcome& outcome, std::vector<std::string>& aside);
void DiscardAside(int directory, std::vector<std::string>& aside);

// Opens korvane.in for the run: its handle, -1 when there is none (korvane
// then reports the missing file itself), or -2 with the run refused when it
// is not a regular file, unless followLinks, or changed while checked.
int OpenInput(int directory, bool followLinks, Outcome& outcome);

// Creates a new file under a name no earlier batch left, never through a
// link; its handle, or -1 with errno.
int CreateTemporary(int directory, std::string& name);

// Writes all of bytes; 0 or the errno of the write that failed.
int WriteAll(int fd, const char* bytes, size_t size);

// Writes bytes to a new file created in the directory and renames it to
// name. Returns 0 or the errno of the step that failed.
int PlaceFile(int directory, const char* name, const char* bytes, size_t size);

}  // namespace korvane::batch
