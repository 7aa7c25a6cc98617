// A batch from its options to its exit status, and the sum of results files.
#pragma once

#include <string>
#include <vector>

#include "options.h"
#include "tally.h"

namespace korvane::batch {

// Runs korvane in each directory, writes the results file and prints the
// summary; returns the exit status (see exit_status.h), or ends by the
// signal that stopped it.
int RunBatch(const Options& options, const std::vector<std::string>& directories);

// Adds up results files that earlier batches wrote.
int Summarize(const std::vector<std::string>& files);

// Prints the summary and returns status, or EXIT_UNRECORDED when the
// standard output could not take it.
int PrintSummary(const Tally& tally, int status);

// A message on standard error, after the name the user called us by
// (korvane-batch unless set); returns status.
int Fail(const std::string& message, int status);
void SetProgramName(const char* name);

}  // namespace korvane::batch
