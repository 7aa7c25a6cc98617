#include "solver/solver.h"

namespace korvane {
namespace {

constexpr ShortText INPUT_NAME = MakeShortText("korvane.in");
constexpr ShortText OUTPUT_NAME = MakeShortText("korvane.out");

// Each pass combines slot 1 with the smaller of slots 2 and 3 (slot 3 on a
// tie): the heap's last value fills the hole and moves down, then the sum
// takes slot 1 and moves down. No value is taken out of the heap twice.
}  // namespace

void FinishMergeOnHeap(SolverStore& store, int32_t heapSize) {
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

void MergeValues(SolverStore& store) {
    store.totalCost = 0;
    FinishMergeOnHeap(store, store.valueCount);
}

// The store and the sort's room are touched together, slot after slot: one
// record on a large-page boundary, alone in its large page, lets a host with
// large pages back both with one page instead of some four hundred small
// ones, each a fault and a cleared page. The boundary is found inside a
// static arena twice that size, wherever the image is loaded; the arena's
// pages outside the record are never touched.

struct SolverMemory {
    SolverStore store;
    SortScratch scratch;
};
static_assert(sizeof(SolverMemory) <= LARGE_PAGE_SIZE);

alignas(4096) unsigned char solverArena[2 * LARGE_PAGE_SIZE];

SolverMemory& solverMemory = *reinterpret_cast<SolverMemory*>(
    (reinterpret_cast<uintptr_t>(solverArena) + LARGE_PAGE_SIZE - 1) & ~(LARGE_PAGE_SIZE - 1));
SolverStore& solverStore = solverMemory.store;
SortScratch& sortScratch = solverMemory.scratch;

// Every check sits in this one body, so that a stop names a place in
// RunSolver and its frame record is RunSolver's.
void RunSolver() {
    SolverStore& store = solverStore;
    HostPreferLargePages(&solverMemory, LARGE_PAGE_SIZE);

    BindChannel(store.fileChannel, INPUT_NAME);
    OpenForReading(store.fileChannel);
    CheckIo();
    ReadInt32Token(store.fileChannel, store.valueCount);
    CheckIo();
    SkipRestOfLine(store.fileChannel);
    CheckIo();
    // A larger count would run past the store: stop before any value is read.
    if (store.valueCount > HEAP_CAPACITY) StopRunAtCaller(RANGE_CHECK_ERROR);
    // Values go straight into their slots from the back. No heap is built
    // while reading: the merge sorts them, which gives the same total.
    for (store.slotIndex = store.valueCount; store.slotIndex >= 1; --store.slotIndex) {
        ReadInt64Token(store.fileChannel, store.slots[store.slotIndex]);
        CheckIo();
        FinishRead(store.fileChannel);
        CheckIo();
    }
    CloseChannel(store.fileChannel);
    CheckIo();

    // Moving sums back costs at most what the merge itself does.
    MergeBySorting(store, sortScratch, store.valueCount);

    BindChannel(store.fileChannel, OUTPUT_NAME);
    OpenForWriting(store.fileChannel);
    CheckIo();
    WriteInt64(0, store.fileChannel, store.totalCost);
    CheckIo();
    WriteLineEnd(store.fileChannel);
    CheckIo();
    CloseChannel(store.fileChannel);
    CheckIo();
}

}  // namespace korvane
