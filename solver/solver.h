// The merge-cost solver: reads korvane.in, combines the two smallest values
// until one is left, and writes the total cost to korvane.out.
#pragma once

#include <cstdint>

#include "runtime/runtime.h"
#include "textio/textio.h"

namespace korvane {

inline constexpr int32_t HEAP_CAPACITY = 100000;

// The solver's static store, zero at process start. Slots are numbered from
// 1; the array's element 0 is never used.
struct SolverStore {
    TextChannel fileChannel;
    int32_t valueCount;
    alignas(64) int64_t slots[HEAP_CAPACITY + 1];  // the four grandchildren of a slot share a line
    int32_t slotIndex;
    int32_t secondSlot;
    int64_t totalCost;
    int64_t mergedValue;
};

extern SolverStore& solverStore;

inline constexpr int SORT_RADIX_BITS = 14;
inline constexpr int SORT_MAX_PASSES = (64 + SORT_RADIX_BITS - 1) / SORT_RADIX_BITS;

// Room the sort works in beside the slots: one fixed static record.
struct SortScratch {
    int64_t values[HEAP_CAPACITY];
    uint32_t counts[SORT_MAX_PASSES][1 << SORT_RADIX_BITS];
};

extern SortScratch& sortScratch;

// Sums wrap modulo 2^64 without a test, so they are formed as unsigned.
inline int64_t WrappingAdd(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// Moves slot k's value down along the smaller children until no child within
// slots 1..last is smaller; equal children give the left one, and a child
// equal to the moving value stays where it is.
void PushDown(int64_t* slots, int32_t k, int32_t last);

// The merge phase: combines the heap in slots 1..valueCount down to one
// value and leaves the total cost in totalCost.
void MergeValues(SolverStore& store);

// The same merge passes on a heap in slots 1..heapSize, adding their costs
// to totalCost.
void FinishMergeOnHeap(SolverStore& store, int32_t heapSize);

// Sorts values[0..count) ascending as signed values. The sorted values lie
// either where they were or in scratch.values; the result says where.
int64_t* SortValues(int64_t* values, int32_t count, SortScratch& scratch);

// The merge phase for values in slots 1..valueCount in any order: leaves in
// totalCost exactly what MergeValues leaves for the same values as a heap.
// Sums that come out below the one before are moved back in their queue
// until moveBudget slots have been moved; then the heap finishes the run.
// Gives the number of combinations made before the heap took over, or 0.
int32_t MergeBySorting(SolverStore& store, SortScratch& scratch, int64_t moveBudget);

// The merge phase for valueCount >= 2 values in slots 1..valueCount when
// they are non-negative, small and close together; leaves in totalCost what
// MergeValues leaves. False, and nothing changed, for any other values.
bool MergeRunsOfValues(SolverStore& store, SortScratch& scratch);

// The whole run: input, merge and output, each I/O step checked.
void RunSolver();

}  // namespace korvane
