// Which parts of the store and of the sort's room a merge step owns. The
// store and the room are one static record, so a write past the values
// lands in memory that is valid to the sanitizers and is rewritten before
// it is read: nothing would show it. The sanitizer build poisons what a
// step does not own (owned_memory_poison.cpp), so that such a write stops
// the run; every other build makes these marks do nothing
// (owned_memory_none.cpp). CMake chooses the file.
#pragma once

#include <cstddef>

#include "solver/solver.h"

namespace korvane {

// Poisons, or unpoisons, bytes [begin, begin + size).
void MarkUnowned(const void* begin, size_t size);
void MarkOwned(const void* begin, size_t size);

// The hold of one merge path, from its entry to its return: slots
// 1..valueCount are the path's; slot 0, the slots past the count and the
// whole room are not, until a step lends itself a part of the room with
// MarkOwned. On return everything is owned again, as the caller had it.
class MergeRoom {
public:
    MergeRoom(SolverStore& store, SortScratch& scratch) : store_(store), scratch_(scratch) {
        const size_t count = store.valueCount > 0 ? static_cast<size_t>(store.valueCount) : 0;
        MarkUnowned(store.slots, sizeof(int64_t));
        MarkUnowned(store.slots + 1 + count, sizeof(int64_t) * (HEAP_CAPACITY - count));
        MarkUnowned(&scratch, sizeof scratch);
    }
    ~MergeRoom() {
        MarkOwned(store_.slots, sizeof store_.slots);
        MarkOwned(&scratch_, sizeof scratch_);
    }
    MergeRoom(const MergeRoom&) = delete;
    MergeRoom& operator=(const MergeRoom&) = delete;

private:
    SolverStore& store_;
    SortScratch& scratch_;
};

}  // namespace korvane
