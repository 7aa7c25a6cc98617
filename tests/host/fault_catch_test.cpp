// While the faults are caught, what the filter never takes ends the process
// as the signal's default action does: a fault signal sent by a process
// (kill, raise, sigqueue), which is no fault whatever its number; and a
// fault the filter declines, a breakpoint among them, which has run its
// instruction and so never comes again by itself.
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include "host/host.h"

#include "probe_processor.h"

namespace korvane {
namespace {

alignas(16) uint8_t resumeArea[4 * 4096];
const ResumeStack RESUME_STACK = {resumeArea, 4096, 4};
int* volatile nowhere = nullptr;

bool TakeEvery(FaultKind, const void*) { return true; }
bool TakeNone(FaultKind, const void*) { return false; }

// A resume would end the process with this status.
constexpr int RESUMED = 9;
void ExitResumed() { _exit(RESUMED); }

// A real fault, not one the sanitizers report first.
__attribute__((noipa, no_sanitize("address", "undefined"))) void WriteThroughNull() { *nowhere = 1; }

struct SenderCase {
    const char* name;
    void (*send)(int signal);
};

// Each way of sending: the code the receiver sees is 0 (SI_USER) for kill,
// negative for the others.
const SenderCase SENDERS[] = {
    {"Kill", [](int signal) { kill(getpid(), signal); }},
    {"Raise", [](int signal) { raise(signal); }},
    {"Sigqueue", [](int signal) { sigqueue(getpid(), signal, sigval{}); }},
};

TEST(FaultCatch, AFaultSignalSentByAProcessEndsItAsSentSignalsDo) {
    for (const SenderCase& sender : SENDERS) {
        for (const int signal : {SIGSEGV, SIGFPE, SIGILL, SIGBUS}) {
            SCOPED_TRACE(std::string(sender.name) + ", signal " + std::to_string(signal));
            EXPECT_EXIT(
                {
                    HostCatchFaults(TakeEvery, ExitResumed, RESUME_STACK);
                    sender.send(signal);
                    _exit(0);
                },
                ::testing::KilledBySignal(signal), "");
        }
    }
}

// A declined fault meets the default action; a breakpoint too, though its
// trap comes after it has run.
TEST(FaultCatch, ADeclinedFaultEndsTheProcess) {
    EXPECT_EXIT(
        {
            HostCatchFaults(TakeNone, ExitResumed, RESUME_STACK);
            WriteThroughNull();
            _exit(0);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EXIT(
        {
            HostCatchFaults(TakeNone, ExitResumed, RESUME_STACK);
            EXECUTE_BREAKPOINT();
            _exit(0);
        },
        ::testing::KilledBySignal(SIGTRAP), "");
}

// Released, the breakpoint meets the action from before the catch.
TEST(FaultCatch, ABreakpointAfterTheReleaseMeetsTheEarlierAction) {
    EXPECT_EXIT(
        {
            signal(SIGTRAP, SIG_DFL);
            HostCatchFaults(TakeEvery, ExitResumed, RESUME_STACK);
            HostReleaseFaults();
            EXECUTE_BREAKPOINT();
            _exit(0);
        },
        ::testing::KilledBySignal(SIGTRAP), "");
}

// A breakpoint the filter takes resumes, as any fault does.
TEST(FaultCatch, ATakenBreakpointResumes) {
    EXPECT_EXIT(
        {
            HostCatchFaults(TakeEvery, ExitResumed, RESUME_STACK);
            EXECUTE_BREAKPOINT();
            _exit(0);
        },
        ::testing::ExitedWithCode(RESUMED), "");
}

}  // namespace
}  // namespace korvane
