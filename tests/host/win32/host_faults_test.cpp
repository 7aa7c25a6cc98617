// The Windows host's fault handling: exception codes sorted by meaning, the
// prefetch test, and the guard that ends a body at its first fault.
#include <gtest/gtest.h>

#include "host/host.h"
#include "host/processor.h"
#include "host/win32/exception_kinds.h"
#include "host/win32/fault_record.h"

#include <windows.h>

namespace korvane {
namespace {

TEST(ExceptionKinds, EveryCodeOfTheTableAndTheRest) {
    const struct {
        uint32_t code;
        FaultKind kind;
    } cases[] = {
        {0xC0000094, FaultKind::IntegerDivideByZero}, {0xC000008E, FaultKind::FloatDivideByZero},
        {0xC000008C, FaultKind::FloatSubscript},      {0xC00000FD, FaultKind::StackOverflow},
        {0xC0000091, FaultKind::FloatOverflow},       {0xC000008D, FaultKind::FloatUnderflow},
        {0xC0000093, FaultKind::FloatUnderflow},      {0xC000008F, FaultKind::FloatInexact},
        {0xC0000090, FaultKind::FloatInvalid},        {0xC0000092, FaultKind::FloatInvalid},
        {0xC0000095, FaultKind::IntegerOverflow},     {0xC000001D, FaultKind::IllegalInstruction},
        {0xC0000005, FaultKind::AccessViolation},     {0xC0000096, FaultKind::PrivilegedInstruction},
        {0xC000013A, FaultKind::Other},               {0xC00002B5, FaultKind::Other},
        {0xE06D7363, FaultKind::Other},               {0x80000003, FaultKind::Trap},
        {0x80000004, FaultKind::Trap},                {0x40010006, FaultKind::Trap},
        {0x00000000, FaultKind::Trap},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(KindOfException(testCase.code), testCase.kind) << std::hex << testCase.code;
    }
}

TEST(Prefetch, OpcodeAfterAtMostFourteenPrefixes) {
    const struct {
        uint8_t bytes[16];
        bool prefetch;
    } cases[] = {
        {{0x0F, 0x18, 0x08}, true},
        {{0x0F, 0x0D, 0x08}, true},
        {{0x3E, 0x64, 0x67, 0xF3, 0x0F, 0x18, 0x00}, true},
        {{0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x0F, 0x18}, true},
        {{0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x26, 0x0F}, false},
        {{0x0F, 0x0B}, false},
        {{0x48, 0x0F, 0x18}, false},  // a REX prefix is no prefix of the list
        {{0x8B, 0x00}, false},
    };
    for (const auto& testCase : cases) EXPECT_EQ(IsPrefetch(testCase.bytes), testCase.prefetch);
}

int* volatile nowhere = nullptr;
volatile int reached = 0;

void FaultHalfway(void*) {
    reached = 1;
    *nowhere = 1;
    reached = 2;
}

void RunThrough(void*) { reached = 3; }

TEST(Guard, AFaultEndsTheBodyAndTheGuardTakesTheNext) {
    EXPECT_FALSE(HostRunGuarded(FaultHalfway, nullptr));
    EXPECT_EQ(reached, 1);
    EXPECT_TRUE(HostRunGuarded(RunThrough, nullptr));
    EXPECT_EQ(reached, 3);
    EXPECT_FALSE(HostRunGuarded(FaultHalfway, nullptr));
}

// Exceptions that a program raises by its own call or sends as notices,
// continued by a handler that runs after the host's.
constexpr DWORD OWN_CODE = 0xE0C0FFEE;
constexpr DWORD PASSED_ON[] = {OWN_CODE, 0xE06D7363, 0x40010006, 0xC000013A};
volatile LONG passedOnSeen = 0;

LONG WINAPI ContinuePassedOn(EXCEPTION_POINTERS* information) {
    for (const DWORD code : PASSED_ON) {
        if (information->ExceptionRecord->ExceptionCode == code) {
            InterlockedIncrement(&passedOnSeen);
            return EXCEPTION_CONTINUE_EXECUTION;
        }
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

void Raise(void* code) {
    reached = 1;
    RaiseException(*static_cast<const DWORD*>(code), 0, 0, nullptr);
    reached = 2;
}

DWORD WINAPI RaiseOwnCodeInThread(void*) {
    RaiseException(OWN_CODE, 0, 0, nullptr);
    return 7;
}

// The body goes on past another thread's exception.
void RaiseInAnotherThread(void*) {
    reached = 1;
    const HANDLE thread = CreateThread(nullptr, 0, RaiseOwnCodeInThread, nullptr, 0, nullptr);
    if (thread == nullptr) return;
    WaitForSingleObject(thread, INFINITE);
    DWORD status = 0;
    GetExitCodeThread(thread, &status);
    CloseHandle(thread);
    if (status == 7) reached = 3;
}

class GuardWithHandlerAfter : public ::testing::Test {
protected:
    void SetUp() override {
        after_ = AddVectoredExceptionHandler(0, ContinuePassedOn);
        ASSERT_NE(after_, nullptr);
        passedOnSeen = 0;
    }
    void TearDown() override { RemoveVectoredExceptionHandler(after_); }
    PVOID after_ = nullptr;
};

TEST_F(GuardWithHandlerAfter, OwnCodesAndNoticesPassOnUnchanged) {
    for (const DWORD code : PASSED_ON) {
        SCOPED_TRACE(code);
        DWORD raised = code;
        const LONG seen = passedOnSeen;
        EXPECT_TRUE(HostRunGuarded(Raise, &raised));
        EXPECT_EQ(reached, 2);
        EXPECT_EQ(passedOnSeen, seen + 1);
    }
}

TEST_F(GuardWithHandlerAfter, FaultsOfProcessorAndMemoryEndTheBody) {
    for (const DWORD code : {0xC0000005ul, 0xC0000006ul, 0x80000001ul, 0x80000002ul, 0xC0000094ul, 0xC00000FDul}) {
        SCOPED_TRACE(code);
        DWORD raised = code;
        EXPECT_FALSE(HostRunGuarded(Raise, &raised));
        EXPECT_EQ(reached, 1);
    }
    EXPECT_EQ(passedOnSeen, 0);
}

TEST_F(GuardWithHandlerAfter, AnotherThreadsExceptionPassesOn) {
    EXPECT_TRUE(HostRunGuarded(RaiseInAnotherThread, nullptr));
    EXPECT_EQ(reached, 3);
    EXPECT_EQ(passedOnSeen, 1);
    // The guard still ends the body at a fault afterwards.
    EXPECT_FALSE(HostRunGuarded(FaultHalfway, nullptr));
    EXPECT_EQ(reached, 1);
}

// Another thread's faults while a body runs guarded and faults are caught:
// neither is the guard's nor the filter's, whose saved registers and resume
// stack belong to the body's thread. They go on to the handlers after the
// host's: here one that ends the faulting thread, on a stack of its own,
// noting the fault it saw.
constexpr DWORD ACCESS_VIOLATION = 0xC0000005;
constexpr DWORD STACK_OVERFLOW = 0xC00000FD;
constexpr DWORD ENDED_BY_HANDLER = 41;

alignas(16) uint8_t endingStack[16 * 1024];
volatile DWORD otherThread = 0;
volatile DWORD otherThreadFault = 0;
volatile LONG filterCalls = 0;
volatile int endlessDepth = -1;

[[noreturn]] void EndThisThread() { ExitThread(ENDED_BY_HANDLER); }

LONG WINAPI EndOtherThreadAtItsFault(EXCEPTION_POINTERS* information) {
    const DWORD code = information->ExceptionRecord->ExceptionCode;
    if (GetCurrentThreadId() != otherThread || (code != ACCESS_VIOLATION && code != STACK_OVERFLOW)) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    otherThreadFault = code;
    FaultRecord record = {*information->ContextRecord};
    ResumeAsCall(record, EndThisThread, endingStack + sizeof endingStack);
    return EXCEPTION_CONTINUE_EXECUTION;
}

bool CountAndDecline(FaultKind, const void*) {
    InterlockedIncrement(&filterCalls);
    return false;
}

void NoResume() {}

DWORD WINAPI WriteThroughNullInThread(void*) {
    *nowhere = 1;
    return 0;
}

int RecurseWithoutEnd(int depth) {
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth == endlessDepth) return pad[0];
    int result = RecurseWithoutEnd(depth + 1);
    asm volatile("" : "+r"(result));  // no tail call: every level keeps its frame
    return result + pad[0];
}

DWORD WINAPI OverflowInThread(void*) { return static_cast<DWORD>(RecurseWithoutEnd(0)); }

struct OtherThreadCase {
    const char* name;
    LPTHREAD_START_ROUTINE routine;
    DWORD fault;
};

// The body: runs the other thread to its end and keeps its exit status.
DWORD otherThreadStatus = 0;
LPTHREAD_START_ROUTINE otherThreadRoutine = nullptr;

void RunOtherThread(void*) {
    reached = 1;
    DWORD id = 0;
    const HANDLE thread = CreateThread(nullptr, 256 * 1024, otherThreadRoutine, nullptr,
                                       CREATE_SUSPENDED | STACK_SIZE_PARAM_IS_A_RESERVATION, &id);
    if (thread == nullptr) return;
    otherThread = id;
    ResumeThread(thread);
    WaitForSingleObject(thread, INFINITE);
    GetExitCodeThread(thread, &otherThreadStatus);
    CloseHandle(thread);
    reached = 3;
}

TEST(OtherThreadsFaults, PassTheGuardAndTheFilterBy) {
    const OtherThreadCase cases[] = {
        {"write through null", WriteThroughNullInThread, ACCESS_VIOLATION},
        {"stack overflow", OverflowInThread, STACK_OVERFLOW},
    };
    alignas(16) static uint8_t resumeArea[4096];
    const PVOID after = AddVectoredExceptionHandler(0, EndOtherThreadAtItsFault);
    ASSERT_NE(after, nullptr);
    for (const OtherThreadCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        otherThreadRoutine = testCase.routine;
        otherThreadFault = 0;
        otherThreadStatus = 0;
        filterCalls = 0;
        HostCatchFaults(CountAndDecline, NoResume, {resumeArea, sizeof resumeArea, 1});
        const bool ranThrough = HostRunGuarded(RunOtherThread, nullptr);
        HostReleaseFaults();
        EXPECT_TRUE(ranThrough);
        EXPECT_EQ(reached, 3);
        EXPECT_EQ(otherThreadFault, testCase.fault);
        EXPECT_EQ(otherThreadStatus, ENDED_BY_HANDLER);
        EXPECT_EQ(filterCalls, 0);
    }
    RemoveVectoredExceptionHandler(after);
    // The guard still ends the body at its own fault afterwards.
    EXPECT_FALSE(HostRunGuarded(FaultHalfway, nullptr));
    EXPECT_EQ(reached, 1);
}

}  // namespace
}  // namespace korvane
