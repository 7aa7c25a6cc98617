// The merge-cost solver: reads korvane.in, combines the two smallest values
// until one is left, and writes the total cost to korvane.out.
#pragma once

#include <cstdint>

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

extern SolverStore solverStore;

// Moves slot k's value down along the smaller children until no child within
// slots 1..last is smaller; equal children give the left one, and a child
// equal to the moving value stays where it is.
void PushDown(int64_t* slots, int32_t k, int32_t last);

// The merge phase: combines the heap in slots 1..valueCount down to one
// value and leaves the total cost in totalCost.
void MergeValues(SolverStore& store);

// The whole run: input, merge and output, each I/O step checked.
void RunSolver();

// Returns only when no result code is pending; otherwise stops the run at the
// caller's place in RunSolver.
void CheckIo();

// Stops the run with number at the caller's place in RunSolver.
void StopRunAtCaller(uint16_t number);

inline constexpr uint16_t RANGE_CHECK_ERROR = 201;

}  // namespace korvane
