// Micro benchmarks of the merge: the heap loop's passes on a prepared heap
// (ContinueHeapLoop: two push-downs per pass), the program's merge phase on
// the values as read (MergePhase: here the value runs for kind 0, a sort and
// a queue of sums for kind 1), and a single push-down from the root. All run
// on the solver's own static store.
//
//   build/bench/bench/micro_push_down [--benchmark_filter=...]
//
// Arguments: N, then the value kind (0: 0..999, many ties; 1: 0..10^12).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "solver/solver.h"

namespace {

constexpr int64_t TEN_POW_12 = 1000000000000LL;

uint64_t NextRandom(uint64_t& state) {
    state += 0x9e3779b97f4a7c15ULL;
    uint64_t mixed = state;
    mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9ULL;
    mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebULL;
    return mixed ^ (mixed >> 31);
}

// The values in the order the input phase stores them: element 0 goes to
// slot N, the last element to slot 1.
std::vector<int64_t> MakeValues(int32_t count, int64_t kind) {
    uint64_t state = 0x5eed0000ULL + static_cast<uint64_t>(count) * 7 + static_cast<uint64_t>(kind);
    const uint64_t bound = kind == 0 ? 1000 : static_cast<uint64_t>(TEN_POW_12) + 1;
    std::vector<int64_t> values(static_cast<size_t>(count));
    for (auto& value : values) value = static_cast<int64_t>(NextRandom(state) % bound);
    return values;
}

// A heap of the values, as the heap loop starts from.
void PrepareHeap(int64_t* slots, const std::vector<int64_t>& values) {
    const int32_t count = static_cast<int32_t>(values.size());
    std::copy(values.begin(), values.end(), slots + 1);
    korvane::BuildHeap(slots, count);
}

// The heap loop's passes alone; the prepared heap is copied in untimed.
void BenchHeapLoop(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    std::vector<int64_t> prepared(static_cast<size_t>(count) + 1);
    PrepareHeap(prepared.data(), MakeValues(count, state.range(1)));
    korvane::SolverStore& store = korvane::solverStore;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(store.slots, prepared.data(), prepared.size() * sizeof(int64_t));
        store.valueCount = count;
        store.totalCost = 0;
        state.ResumeTiming();
        korvane::ContinueHeapLoop(store, count);
        benchmark::DoNotOptimize(store.totalCost);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The program's merge phase: the values as the input phase stores them
// (from the back, no heap) are copied in untimed, then merged.
void BenchMergePhase(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    const std::vector<int64_t> values = MakeValues(count, state.range(1));
    korvane::SolverStore& store = korvane::solverStore;
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t slotIndex = count; slotIndex >= 1; --slotIndex) {
            store.slots[slotIndex] = values[static_cast<size_t>(count - slotIndex)];
        }
        store.valueCount = count;
        state.ResumeTiming();
        korvane::MergePhase(store, korvane::sortScratch);
        benchmark::DoNotOptimize(store.totalCost);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// One push-down from the root of a full heap, in the steady state of a
// priority queue: the smallest value grows by a random step (within the
// kind's range) and moves down, so it lands at a random depth; the heap
// stays a heap throughout.
void BenchPushDownFromRoot(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    int64_t* slots = korvane::solverStore.slots;
    PrepareHeap(slots, MakeValues(count, state.range(1)));
    const uint64_t bound = state.range(1) == 0 ? 1000 : static_cast<uint64_t>(TEN_POW_12) + 1;
    uint64_t randomState = 42;
    for (auto _ : state) {
        slots[1] += static_cast<int64_t>(NextRandom(randomState) % bound) + 1;
        korvane::PushDown(slots, 1, count);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void HeapArguments(benchmark::internal::Benchmark* benchmark) {
    for (int64_t count : {10000, 100000}) {
        for (int64_t kind : {0, 1}) benchmark->Args({count, kind});
    }
}

}  // namespace

BENCHMARK(BenchHeapLoop)->Apply(HeapArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchMergePhase)->Apply(HeapArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BenchPushDownFromRoot)->Apply(HeapArguments)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
