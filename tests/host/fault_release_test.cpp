// After the faults are released the handler stays installed but takes
// nothing: a fault, or a signal sent to the process, meets the action that
// was there before, as though it had been put back at the release; and the
// faults can be caught again, then or after such a signal put it back.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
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

// Caught twice: the action kept is still the one from before the first catch,
// never the handler itself (which would meet the fault for ever: the alarm
// ends that).
TEST(FaultRelease, AFaultAfterTwoCatchesMeetsTheActionFromBeforeThem) {
    EXPECT_EXIT(
        {
            alarm(20);
            signal(SIGSEGV, SIG_DFL);
            for (int round = 0; round < 2; ++round) {
                HostCatchFaults(TakeEvery, JumpBack, RESUME_STACK);
                HostReleaseFaults();
            }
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

// A signal that met the earlier action after the release put it back: the
// next catch installs the handler again, and takes a fault.
TEST(FaultRelease, FaultsAreCaughtAgainAfterASignalMetTheEarlierAction) {
    EXPECT_EXIT(
        {
            alarm(20);
            signal(SIGSEGV, SIG_IGN);
            HostCatchFaults(TakeEvery, JumpBack, RESUME_STACK);
            HostReleaseFaults();
            kill(getpid(), SIGSEGV);
            resumes = 0;
            HostCatchFaults(TakeEvery, JumpBack, RESUME_STACK);
            if (__builtin_setjmp(jumpBack) == 0) WriteThroughNull();
            _exit(resumes == 1 ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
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
