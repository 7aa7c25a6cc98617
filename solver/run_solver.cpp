#include "solver/run_solver.h"

#include "runtime/runtime.h"
#include "solver/solver.h"

namespace korvane {
namespace {

constexpr ShortText INPUT_NAME = MakeShortText("korvane.in");
constexpr ShortText OUTPUT_NAME = MakeShortText("korvane.out");

}  // namespace

TextChannel fileChannel;

// Every check sits in this one body, so that a stop names a place in
// RunSolver and its frame record is RunSolver's. The stop-places test
// (tests/runtime/stop_places_test.cpp) reads this body's layout: a stop must
// resolve to the first code line after its own check, so a line put between
// a step, its check and the line after moves a stop and fails that test.
void RunSolver() {
    SolverStore& store = solverStore;
    // The count is read outside the store, so that the store's memory is
    // first touched after the large-page advice has been given or not.
    int32_t count = 0;

    BindChannel(fileChannel, INPUT_NAME);
    OpenForReading(fileChannel);
    CheckIo();
    ReadInt32Token(fileChannel, count);
    CheckIo();
    SkipRestOfLine(fileChannel);
    CheckIo();
    // A larger count would run past the store: stop before any value is read.
    if (count > HEAP_CAPACITY) StopRunAtCaller(RANGE_CHECK_ERROR);
    if (count >= LARGE_PAGE_COUNT) HostPreferLargePages(&solverMemory, LARGE_PAGE_SIZE);
    store.valueCount = count;
    // Values go straight into their slots from the back. No heap is built
    // while reading: the merge sorts them, which gives the same total. The
    // values that can neither fail nor need a fill are read a run at a time
    // first, leaving at least one for the read with its checks.
    for (store.slotIndex = store.valueCount; store.slotIndex >= 1; --store.slotIndex) {
        store.slotIndex -= ReadInt64Run(fileChannel, &store.slots[store.slotIndex], store.slotIndex - 1);
        ReadInt64Token(fileChannel, store.slots[store.slotIndex]);
        CheckIo();
        FinishRead(fileChannel);
        CheckIo();
    }
    CloseChannel(fileChannel);
    CheckIo();

    // The merge phase chooses its path from the values (merge_phase.cpp).
    MergePhase(store, sortScratch);

    BindChannel(fileChannel, OUTPUT_NAME);
    OpenForWriting(fileChannel);
    CheckIo();
    WriteInt64(0, fileChannel, store.totalCost);
    CheckIo();
    WriteLineEnd(fileChannel);
    CheckIo();
    CloseChannel(fileChannel);
    CheckIo();
}

}  // namespace korvane
