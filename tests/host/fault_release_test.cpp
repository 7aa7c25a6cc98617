// After the faults are released the handler stays installed but takes
// nothing: a fault, or a signal sent to the process, meets the action that
// was there before, as though it had been put back at the release; and the
// faults can be caught again.
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include "host/host.h"

namespace korvane {
namespace {

alignas(16) uint8_t resumeArea[4 * 4096];
const ResumeStack RESUME_STACK = {resumeArea, 4096, 4};
int* volatile nowhere = nullptr;
void* jumpBack[5];
int resumes = 0;

bool TakeEvery(FaultKind, const void*) { return true; }

void JumpBack() {
    ++resumes;
    __builtin_longjmp(jumpBack, 1);
}

// A real fault, not one the sanitizers report first.
__attribute__((noipa, no_sanitize("address", "undefined"))) void WriteThroughNull() { *nowhere = 1; }

TEST(FaultRelease, AFaultAfterTheReleaseMeetsTheEarlierAction) {
    EXPECT_EXIT(
        {
            signal(SIGSEGV, SIG_DFL);
            HostCatchFaults(TakeEvery, JumpBack, RESUME_STACK);
            HostReleaseFaults();
            WriteThroughNull();
            _exit(0);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

TEST(FaultRelease, ASentSignalAfterTheReleaseMeetsTheEarlierAction) {
    // Ignored before the faults were caught: still ignored after the release.
    EXPECT_EXIT(
        {
            signal(SIGXCPU, SIG_IGN);
            HostCatchFaults(TakeEvery, JumpBack, RESUME_STACK);
            HostReleaseFaults();
            raise(SIGXCPU);
            _exit(7);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EXIT(
        {
            signal(SIGTRAP, SIG_DFL);
            HostCatchFaults(TakeEvery, JumpBack, RESUME_STACK);
            HostReleaseFaults();
            raise(SIGTRAP);
            _exit(7);
        },
        ::testing::KilledBySignal(SIGTRAP), "");
}

TEST(FaultRelease, FaultsAreCaughtAgainAfterARelease) {
    resumes = 0;
    for (int round = 0; round < 3; ++round) {
        HostCatchFaults(TakeEvery, JumpBack, RESUME_STACK);
        if (__builtin_setjmp(jumpBack) == 0) WriteThroughNull();
        HostReleaseFaults();
    }
    EXPECT_EQ(resumes, 3);
}

}  // namespace
}  // namespace korvane
