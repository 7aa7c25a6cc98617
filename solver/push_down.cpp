#include "solver/solver.h"

namespace korvane {

// Moves a hole instead of swapping: each level costs one copy upwards, and
// the held value is written once, at the end. Children of slot c are 2c and
// 2c + 1; 2c stays below 2 * HEAP_CAPACITY, far from overflow.
void PushDown(int64_t* slots, int32_t k, int32_t last) {
    const int64_t heldValue = slots[k];
    int32_t holeSlot = k;
    int32_t childSlot = 2 * k;
    if (childSlot < last && slots[childSlot] > slots[childSlot + 1]) ++childSlot;
    while (childSlot <= last && slots[childSlot] < heldValue) {
        slots[holeSlot] = slots[childSlot];
        holeSlot = childSlot;
        childSlot = 2 * childSlot;
        if (childSlot < last && slots[childSlot] > slots[childSlot + 1]) ++childSlot;
    }
    slots[holeSlot] = heldValue;
}

}  // namespace korvane
