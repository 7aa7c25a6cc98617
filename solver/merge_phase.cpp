// The merge phase's one dispatcher: each path with what it takes, tried in
// this order. All of them meet the contract in solver.h, so the choice is
// a matter of speed alone.
#include "solver/solver.h"

namespace korvane {

void MergePhase(SolverStore& store, SortScratch& scratch) {
    // Fewer than three values: at most one combination, no order to find.
    // The heap loop takes any values.
    if (store.valueCount < 3) {
        MergeByHeapLoop(store, scratch);
        return;
    }
    // Non-negative values below 2^46 within a window of 2^14 values: no
    // sort, the values are counted and merged as runs of equal values.
    if (MergeByValueRuns(store, scratch)) return;
    // Any other values: sorted once, then merged with a queue of sums; the
    // heap loop finishes the run from a sum that wraps below queued ones.
    int32_t handedOver = 0;
    MergeBySortedQueues(store, scratch, handedOver);
}

}  // namespace korvane
