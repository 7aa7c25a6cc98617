// The merge core: the values in the store's slots combined two smallest
// first until one is left, and the total cost of the combinations. No I/O:
// the program's run (run_solver.h) reads the values in and writes the total
// out.
#pragma once

#include <cstdint>

namespace korvane {

inline constexpr int32_t HEAP_CAPACITY = 100000;

// The solver's static store, zero at process start. Slots are numbered from
// 1; the array's element 0 is never used.
// The small fields lie in front of the slots, on the store's first page,
// which a short run then touches alone.
struct SolverStore {
    int32_t valueCount;
    int32_t slotIndex;
    int32_t secondSlot;
    int64_t totalCost;
    int64_t mergedValue;
    alignas(64) int64_t slots[HEAP_CAPACITY + 1];  // the four grandchildren of a slot share a line
};

extern SolverStore& solverStore;

inline constexpr int SORT_RADIX_BITS = 14;
inline constexpr int SORT_MAX_PASSES = (64 + SORT_RADIX_BITS - 1) / SORT_RADIX_BITS;
// The bucket pass's finest split: at most 2^16 buckets, in the counters.
inline constexpr int SORT_BUCKET_BITS = 16;

// Room the sort works in beside the slots: one fixed static record.
struct SortScratch {
    int64_t values[HEAP_CAPACITY + 1];  // the bucket pass keeps a floor in front
    uint32_t counts[SORT_MAX_PASSES][1 << SORT_RADIX_BITS];
};

extern SortScratch& sortScratch;

// The store and the sort's room in one record, placed on a large-page
// boundary (solver_arena.cpp).
struct SolverMemory {
    SolverStore store;
    SortScratch scratch;
};

extern SolverMemory& solverMemory;

// From this count on the store is backed by one large page: below it, the
// small pages a run touches cost less than clearing a whole large page.
inline constexpr int32_t LARGE_PAGE_COUNT = 16384;

// Sums wrap modulo 2^64 without a test, so they are formed as unsigned.
inline int64_t WrappingAdd(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// The merge phase: the values in slots 1..valueCount, in any order, are
// combined two smallest first until one is left, and the cost goes to
// totalCost (replacing what it held). Its contract, which every path below
// meets and MergePhase relies on:
// - the total depends only on the multiset of values, not on their order;
// - every path leaves in totalCost exactly what the heap loop leaves for
//   the same values, each sum and the total wrapping modulo 2^64.
// The two smallest values are the same whichever slots hold them, so each
// path forms the heap loop's sums, only in its own way of finding them.
// A path that refuses the values (returns false) changes nothing the
// caller sees: neither totalCost nor the slots.
//
// Which path runs, and what each one takes, is listed in MergePhase
// (merge_phase.cpp).
void MergePhase(SolverStore& store, SortScratch& scratch);

// The heap loop (heap_loop.cpp): builds a heap in slots 1..valueCount and
// combines slot 1 with the smaller of slots 2 and 3 until one value is
// left. Takes any values. The room is not used.
void MergeByHeapLoop(SolverStore& store, SortScratch& scratch);

// The heap loop's passes on a heap already in slots 1..heapSize, adding
// their costs to totalCost: how the heap loop ends, and how the sorted
// merge ends after handing its values over.
void ContinueHeapLoop(SolverStore& store, int32_t heapSize);

// Moves slot k's value down along the smaller children until no child within
// slots 1..last is smaller; equal children give the left one, and a child
// equal to the moving value stays where it is.
void PushDown(int64_t* slots, int32_t k, int32_t last);

// Makes slots 1..heapSize a heap, each parent pushed down from the last.
void BuildHeap(int64_t* slots, int32_t heapSize);

// The merge over value runs (value_runs_merge.cpp): takes two values or
// more that are non-negative, below 2^46 and within one window of 2^14
// values around the first (always when they are less than 2^13 apart;
// never when 2^14 or more), counts them per value and combines equal
// values in bulk. False for any other values.
bool MergeByValueRuns(SolverStore& store, SortScratch& scratch);

// The sorted two-queue merge (sorted_queues_merge.cpp): takes two values or
// more of any kind; sorts them, then merges them with a queue of the sums.
// A sum that wraps below sums still queued hands the rest over to the heap
// loop. handedOver is the number of combinations made when the heap took
// over (the one whose sum it took included), or 0. False for fewer than
// two values.
bool MergeBySortedQueues(SolverStore& store, SortScratch& scratch, int32_t& handedOver);

// Sorts values[0..count) ascending as signed values. The sorted values lie
// either where they were or in scratch.values (from element 0 or 1); the
// result says where.
int64_t* SortValues(int64_t* values, int32_t count, SortScratch& scratch);

}  // namespace korvane
