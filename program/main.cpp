// The korvane program: the run-time frame running the solver.
#include "runtime/runtime.h"
#include "solver/run_solver.h"

int main() { korvane::ProgramEntry(korvane::RunSolver); }
