// The merge-cost solver's run: reads korvane.in, combines the two smallest
// values until one is left (the merge core, solver.h), and writes the total
// cost to korvane.out. The program hands RunSolver to ProgramEntry.
#pragma once

#include "textio/textio.h"

namespace korvane {

// The one channel of the run: bound to korvane.in for reading, then to
// korvane.out for writing.
extern TextChannel fileChannel;

// The whole run: input, merge and output, each I/O step checked.
void RunSolver();

}  // namespace korvane
