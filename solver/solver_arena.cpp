// The store and the sort's room are touched together, slot after slot: one
// record on a large-page boundary, alone in its large page, lets a host with
// large pages back both with one page instead of some four hundred small
// ones, each a fault and a cleared page. The boundary is found inside a
// static arena twice that size, wherever the image is loaded; the arena's
// pages outside the record are never touched.
#include "host/host.h"
#include "solver/solver.h"

namespace korvane {

static_assert(sizeof(SolverMemory) <= LARGE_PAGE_SIZE);

alignas(4096) unsigned char solverArena[2 * LARGE_PAGE_SIZE];

SolverMemory& solverMemory = *reinterpret_cast<SolverMemory*>(
    (reinterpret_cast<uintptr_t>(solverArena) + LARGE_PAGE_SIZE - 1) & ~(LARGE_PAGE_SIZE - 1));
SolverStore& solverStore = solverMemory.store;
SortScratch& sortScratch = solverMemory.scratch;

}  // namespace korvane
