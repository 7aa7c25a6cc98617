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
// RunSolver and its frame record is RunSolver's. Each check is marked "stop
// place: NAME"; tests/runtime/stop_places_test.cpp wants a stop to resolve to
// the first code line after its marked check, so a line put between a check
// and the line after moves a stop and fails that test.
void RunSolver() {
    SolverStore& store = solverStore;
    // The count is read outside the store, so that the store's memory is
    // first touched after the large-page advice has been given or not.
    int32_t count = 0;

    BindChannel(fileChannel, INPUT_NAME);
    OpenForReading(fileChannel);
    CheckIo();  // stop place: open
    ReadInt32Token(fileChannel, count);
    CheckIo();  // stop place: count
    SkipRestOfLine(fileChannel);
    CheckIo();  // stop place: rest of line
    // A larger count would run past the store: stop before any value is read.
    if (count > HEAP_CAPACITY) StopRunAtCaller(RANGE_CHECK_ERROR);  // stop place: capacity
    if (count >= LARGE_PAGE_COUNT) HostPreferLargePages(&solverMemory, LARGE_PAGE_SIZE);
    store.valueCount = count;
    // Values go straight into their slots from the back. No heap is built
    // while reading: the merge sorts them, which gives the same total. The
    // values that can neither fail nor need a fill are read a run at a time
    // first, leaving at least one for the read with its checks.
    for (store.slotIndex = store.valueCount; store.slotIndex >= 1; --store.slotIndex) {
        store.slotIndex -= ReadInt64Run(fileChannel, &store.slots[store.slotIndex], store.slotIndex - 1);
        ReadInt64Token(fileChannel, store.slots[store.slotIndex]);
        CheckIo();  // stop place: value
        FinishRead(fileChannel);
        CheckIo();  // stop place: fill
    }
    CloseChannel(fileChannel);
    CheckIo();  // stop place: input close

    // The merge phase chooses its path from the values (merge_phase.cpp).
    MergePhase(store, sortScratch);

    BindChannel(fileChannel, OUTPUT_NAME);
    OpenForWriting(fileChannel);
    CheckIo();  // stop place: output open
    WriteInt64(0, fileChannel, store.totalCost);
    CheckIo();  // stop place: total
    WriteLineEnd(fileChannel);
    CheckIo();  // stop place: line end
    CloseChannel(fileChannel);
    CheckIo();  // stop place: output close
}

}  // namespace korvane
