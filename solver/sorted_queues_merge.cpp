// The sorted two-queue merge. Each pass combines the two smallest values
// left; which slots hold them never matters, so any way of finding them
// gives the heap loop's sums, and its total.
//
// Here the values are sorted once, and the sums go to a queue of their own,
// kept over the slots already taken. While the queue is sorted, the two
// smallest values left are always among the heads of the two sorted runs.
// A new sum is at least the one before unless a negative value or a wrap
// is involved. Below negative values the queue is empty, and the sum goes
// in as it is; a sum that wraps below sums still queued ends the queue's
// order: what is left becomes a heap and the heap loop finishes the run.
// (Moving such sums back to their place in the queue was measured: it
// never moved a sum on inputs without wrapping, and cost more than the heap
// on inputs that wrap early.)
#include <cstring>

#include "solver/owned_memory.h"
#include "solver/solver.h"

namespace korvane {
namespace {

// Stands behind the last queued sum: a head that is never taken over a
// value, equal ones included.
constexpr int64_t QUEUE_END = INT64_MAX;

// Hands the rest of the run over to the heap loop: the queued sums, the
// values not yet taken, and the sum that came out below the one before it.
// The queue is not empty (a sum below an empty queue goes in as it is),
// so the heap holds two values or more.
void HandOverToHeap(SolverStore& store, const int64_t* queue, int32_t queueLength, const int64_t* values,
                    int32_t valueLength, int64_t newSum) {
    int64_t* slots = store.slots;
    // The queue and the values may lie in the slots themselves. The queue
    // ends before the values begin (its end stays on a slot already taken),
    // so the queue's new place, from slot 1 on, ends before the values too:
    // the first move leaves the values whole for the second. memmove allows
    // each move's own overlap.
    std::memmove(slots + 1, queue, sizeof(int64_t) * static_cast<size_t>(queueLength));
    std::memmove(slots + 1 + queueLength, values, sizeof(int64_t) * static_cast<size_t>(valueLength));
    const int32_t heapSize = queueLength + valueLength + 1;
    slots[heapSize] = newSum;
    BuildHeap(slots, heapSize);
    ContinueHeapLoop(store, heapSize);
}

// Takes the smaller head of the queue and the values; a value on a tie.
// Pointers, not indices: each take is a compare and two selects.
inline int64_t TakeSmaller(const int64_t*& head, const int64_t*& next) {
    const int64_t queued = *head;
    const int64_t value = *next;
    const bool fromQueue = queued < value;
    head += fromQueue;
    next += !fromQueue;
    return fromQueue ? queued : value;
}

}  // namespace

bool MergeBySortedQueues(SolverStore& store, SortScratch& scratch, int32_t& handedOver) {
    const int32_t count = store.valueCount;
    handedOver = 0;
    if (count < 2) return false;
    const MergeRoom room(store, scratch);
    int64_t* sorted = SortValues(store.slots + 1, count, scratch);

    // sorted[0..tail) past head holds the queued sums, sorted[next..count)
    // the values not yet taken. After k combinations at least k + 1 values
    // are taken, so the queue's end stays on a slot already taken.
    // lastSum is the last queued sum, the queue's largest.
    int64_t lastSum = WrappingAdd(sorted[0], sorted[1]);
    int64_t total = lastSum;
    sorted[0] = lastSum;
    sorted[1] = QUEUE_END;
    int32_t head = 0;
    int32_t tail = 1;
    int32_t next = 2;

    // The new sum came out below the queued ones: the heap loop finishes
    // the run from here.
    auto handOver = [&](int64_t sum) {
        store.totalCost = total;
        HandOverToHeap(store, sorted + head, tail - head, sorted + next, count - next, sum);
        // Each combination takes two values (next of them from the values,
        // head from the queue) and gives one sum; all sums but this one are
        // queued (tail). After c combinations, next + head = 2c and
        // tail = c - 1.
        handedOver = next + head - tail - 1;
    };

    // Takes the new sum into the queue, where it keeps the queue sorted: at
    // least the last queued sum, or the queue is empty. False: it would not,
    // and the heap loop has finished the run instead.
    auto queueSum = [&](int64_t sum) {
        if (sum >= lastSum || head == tail) [[likely]] {
            sorted[tail++] = sum;
            lastSum = sum;
            return true;
        }
        handOver(sum);
        return false;
    };

    // Two values or more left: neither take runs out of values. The loop
    // keeps its places as pointers and goes back to indices after it.
    {
        const int64_t* headAt = sorted + head;
        const int64_t* nextAt = sorted + next;
        int64_t* tailAt = sorted + tail;
        const int64_t* const lastValue = sorted + count - 1;
        bool below = false;
        int64_t sum = 0;
        while (nextAt < lastValue) {
            const int64_t first = TakeSmaller(headAt, nextAt);
            sum = WrappingAdd(first, TakeSmaller(headAt, nextAt));
            total = WrappingAdd(total, sum);
            below = sum < lastSum && headAt != tailAt;
            if (below) [[unlikely]] break;
            *tailAt++ = sum;
            lastSum = sum;
            *tailAt = QUEUE_END;
        }
        head = static_cast<int32_t>(headAt - sorted);
        tail = static_cast<int32_t>(tailAt - sorted);
        next = static_cast<int32_t>(nextAt - sorted);
        if (below) {
            handOver(sum);
            return true;
        }
    }

    // One value at most left, and the queue.
    for (;;) {
        const int32_t left = tail - head + count - next;
        if (left < 2) break;
        // With a value left: it and the first head are the two smallest
        // unless the second head is below the value.
        int64_t sum;
        if (next < count && (tail - head == 1 || sorted[next] <= sorted[head + 1])) {
            sum = WrappingAdd(sorted[next++], sorted[head++]);
        } else {
            sum = WrappingAdd(sorted[head], sorted[head + 1]);
            head += 2;
        }
        total = WrappingAdd(total, sum);
        if (left == 2) break;  // that was the last combination
        if (!queueSum(sum)) return true;
    }
    store.totalCost = total;
    return true;
}

}  // namespace korvane
