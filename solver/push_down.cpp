#include <cstddef>
#include <cstdint>

#include "solver/solver.h"

namespace korvane {

// Moves a hole instead of swapping: each level costs one copy upwards, and
// the held value is written once, at the end. Children of slot c are 2c and
// 2c + 1; the right child moves up only when strictly smaller than the left,
// and a child equal to the held value stays.
//
// The descent is a chain of dependent loads and compares, compiled for that
// chain: the child is chosen by a select, not a branch (the choice is a coin
// toss to a predictor), and the grandchildren's line is fetched one level
// ahead. Indices are widened once, so no level re-extends them.
void PushDown(int64_t* slots, int32_t k, int32_t last) {
    const int64_t heldValue = slots[k];
    const size_t lastSlot = last > 0 ? static_cast<size_t>(last) : 0;
    size_t holeSlot = static_cast<size_t>(k);
    size_t childSlot = 2 * holeSlot;
    while (childSlot < lastSlot) {  // both children lie within the heap
        // Integer arithmetic: the line may lie past the store, and a prefetch never faults.
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(slots) + 32 * childSlot));
        int64_t childValue = slots[childSlot];
        const int64_t rightValue = slots[childSlot + 1];
        const bool takeRight = childValue > rightValue;
        childSlot += takeRight;
        childValue = takeRight ? rightValue : childValue;
        if (!(childValue < heldValue)) break;
        slots[holeSlot] = childValue;
        holeSlot = childSlot;
        childSlot = 2 * childSlot;
    }
    // A left child that is the heap's last slot has no sibling to compare.
    if (childSlot == lastSlot && slots[childSlot] < heldValue) {
        slots[holeSlot] = slots[childSlot];
        holeSlot = childSlot;
    }
    slots[holeSlot] = heldValue;
}

}  // namespace korvane
