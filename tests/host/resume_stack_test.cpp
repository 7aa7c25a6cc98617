// Where taken faults resume: the slices of the resume stack from the top
// down, one per fault, and the faults past the last slice on the lowest;
// through the arithmetic alone, and through this host's own handler, with
// the resume routine checking where its frame lies. Built into the host
// tests of every system, each with its own handler.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/host.h"
#include "host/resume_stack.h"

namespace korvane {
namespace {

constexpr uintptr_t SLICE_SIZE = 4096;
constexpr uint32_t SLICE_COUNT = 3;
constexpr int FAULTS = 5;

// The top of the slice that the k-th resumed fault (from 0) must run below.
uintptr_t ExpectedTop(const uint8_t* base, int k) {
    const uint32_t slice = static_cast<uint32_t>(k) < SLICE_COUNT ? static_cast<uint32_t>(k) : SLICE_COUNT - 1;
    return reinterpret_cast<uintptr_t>(base) + (SLICE_COUNT - slice) * SLICE_SIZE;
}

alignas(16) uint8_t resumeArea[SLICE_SIZE * SLICE_COUNT];

TEST(ResumeSlices, TakenFromTheTopDownThenTheLowestShared) {
    const ResumeStack stack = {resumeArea, SLICE_SIZE, SLICE_COUNT};
    uint32_t resumed = 0;
    for (int k = 0; k < FAULTS; ++k) {
        SCOPED_TRACE("fault " + std::to_string(k));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(NextResumeSliceTop(stack, resumed)), ExpectedTop(resumeArea, k));
        EXPECT_EQ(resumed, static_cast<uint32_t>(k + 1));
    }
}

// Through the handler: each fault resumes in RecordWhereItRuns, which notes
// where its frame lies and jumps back to the loop that faults again.
void* jumpBack[5];
uintptr_t framesSeen[FAULTS];
int resumes = 0;
int* volatile nowhere = nullptr;

bool TakeEvery(FaultKind, const void*) { return true; }

// A real fault, not one the sanitizers report first.
__attribute__((noipa, no_sanitize("address", "undefined"))) void WriteThroughNull(int value) { *nowhere = value; }

void RecordWhereItRuns() {
    volatile uint8_t here = 0;
    framesSeen[resumes++] = reinterpret_cast<uintptr_t>(&here);
    __builtin_longjmp(jumpBack, 1);
}

TEST(ResumeSlices, EachTakenFaultRunsInItsSlice) {
    resumes = 0;
    HostCatchFaults(TakeEvery, RecordWhereItRuns, {resumeArea, SLICE_SIZE, SLICE_COUNT});
    for (int k = 0; k < FAULTS; ++k) {
        if (__builtin_setjmp(jumpBack) == 0) WriteThroughNull(k);
    }
    HostReleaseFaults();
    ASSERT_EQ(resumes, FAULTS);
    for (int k = 0; k < FAULTS; ++k) {
        SCOPED_TRACE("fault " + std::to_string(k));
        const uintptr_t top = ExpectedTop(resumeArea, k);
        EXPECT_LT(framesSeen[k], top);
        EXPECT_GE(framesSeen[k], top - SLICE_SIZE);
    }
}

}  // namespace
}  // namespace korvane
