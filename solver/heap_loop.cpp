// The heap loop: the merge phase's first form, and the measure of every
// other path (solver.h). Also where the sorted merge ends when moving sums
// back costs too much.
#include <cstddef>
#include <cstdint>

#include "solver/owned_memory.h"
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

void BuildHeap(int64_t* slots, int32_t heapSize) {
    for (int32_t k = heapSize / 2; k >= 1; --k) PushDown(slots, k, heapSize);
}

// Each pass combines slot 1 with the smaller of slots 2 and 3 (slot 3 on a
// tie): the heap's last value fills the hole and moves down, then the sum
// takes slot 1 and moves down. No value is taken out of the heap twice.
void ContinueHeapLoop(SolverStore& store, int32_t heapSize) {
    int64_t* slots = store.slots;
    for (store.slotIndex = heapSize; store.slotIndex >= 3; --store.slotIndex) {
        store.secondSlot = slots[2] < slots[3] ? 2 : 3;
        store.mergedValue = WrappingAdd(slots[store.secondSlot], slots[1]);
        store.totalCost = WrappingAdd(store.totalCost, store.mergedValue);
        slots[store.secondSlot] = slots[store.slotIndex];
        PushDown(slots, store.secondSlot, store.slotIndex - 1);
        slots[1] = store.mergedValue;
        PushDown(slots, 1, store.slotIndex - 1);
    }
    // The last combination. A single value is never combined: it costs 0.
    if (heapSize >= 2) store.totalCost = WrappingAdd(WrappingAdd(slots[1], store.totalCost), slots[2]);
}

void MergeByHeapLoop(SolverStore& store, SortScratch& scratch) {
    const MergeRoom room(store, scratch);
    store.totalCost = 0;
    BuildHeap(store.slots, store.valueCount);
    ContinueHeapLoop(store, store.valueCount);
}

}  // namespace korvane
