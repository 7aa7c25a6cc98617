// The Windows host's fault handling: exception codes sorted by meaning, the
// prefetch test, and the guard that ends a body at its first fault.
#include <gtest/gtest.h>

#include "host/host.h"
#include "host/processor.h"
#include "host/win32/exception_kinds.h"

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

// An exception that a program raises by its own call, with a code of its own,
// continued by a handler that runs after the host's.
constexpr DWORD OWN_CODE = 0xE0C0FFEE;
volatile LONG ownCodeSeen = 0;

LONG WINAPI ContinueOwnCode(EXCEPTION_POINTERS* information) {
    if (information->ExceptionRecord->ExceptionCode != OWN_CODE) return EXCEPTION_CONTINUE_SEARCH;
    InterlockedIncrement(&ownCodeSeen);
    return EXCEPTION_CONTINUE_EXECUTION;
}

void RaiseOwnCode() { RaiseException(OWN_CODE, 0, 0, nullptr); }

DWORD WINAPI RaiseOwnCodeInThread(void*) {
    RaiseOwnCode();
    return 7;
}

// The body goes on past each exception; only a fault of the processor on
// the guarded thread would end it.
void RaiseHereThenInAnotherThread(void*) {
    reached = 1;
    RaiseOwnCode();
    reached = 2;
    const HANDLE thread = CreateThread(nullptr, 0, RaiseOwnCodeInThread, nullptr, 0, nullptr);
    if (thread == nullptr) return;
    WaitForSingleObject(thread, INFINITE);
    DWORD status = 0;
    GetExitCodeThread(thread, &status);
    CloseHandle(thread);
    if (status == 7) reached = 3;
}

TEST(Guard, ExceptionsOtherThanFaultsAndOtherThreadsPassOnUnchanged) {
    const PVOID after = AddVectoredExceptionHandler(0, ContinueOwnCode);
    ASSERT_NE(after, nullptr);
    ownCodeSeen = 0;
    reached = 0;
    EXPECT_TRUE(HostRunGuarded(RaiseHereThenInAnotherThread, nullptr));
    EXPECT_EQ(reached, 3);
    EXPECT_EQ(ownCodeSeen, 2);
    // The guard still ends the body at a fault afterwards.
    EXPECT_FALSE(HostRunGuarded(FaultHalfway, nullptr));
    EXPECT_EQ(reached, 1);
    RemoveVectoredExceptionHandler(after);
}

}  // namespace
}  // namespace korvane
