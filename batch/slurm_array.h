// korvane-slurm-array: a Slurm job array over a list of directories, a chunk
// of the list per array task, and the summary of every task's results.
#pragma once

#include "options.h"

namespace korvane::batch {

// The task whose number SLURM_ARRAY_TASK_ID holds runs its chunk with its
// results in LIST.task-T; with ArrayMode::Summary, adds up every task's
// results, each checked against its chunk of the list. Returns the exit status.
int RunArray(const Options& options);

}  // namespace korvane::batch
