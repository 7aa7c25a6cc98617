// 64-bit Windows: a taken fault enters its resume routine as a call would,
// with the stack 16-byte aligned at the call and the 32 bytes of home space
// above the return address the routine's own; and the walk of callers uses
// the unwinder through its replaceable table.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "host/host.h"
#include "host/x86_64/unwind_calls_win32.h"

namespace korvane {
namespace {

constexpr uintptr_t SLICE_SIZE = 4096;
constexpr size_t ABOVE_TOP = 64;
constexpr uint8_t UNTOUCHED = 0x5A;

// One slice, and bytes above its top that no resume may touch.
alignas(16) uint8_t resumeArea[SLICE_SIZE + ABOVE_TOP];
const void* faultInstruction = nullptr;
void* jumpBack[5];

int* volatile nowhere = nullptr;

}  // namespace

// Where the resume routine found the stack, with its home space filled.
extern "C" uintptr_t observedStack;
uintptr_t observedStack = 0;

extern "C" [[noreturn]] void LeaveResume() { __builtin_longjmp(jumpBack, 1); }

// The resume routine as a compiled routine may use its entry: it keeps its
// register arguments in the home space.
extern "C" void ResumeWritingHomeSpace();
asm(R"(
    .text
    .globl ResumeWritingHomeSpace
ResumeWritingHomeSpace:
    movq %rsp, observedStack(%rip)
    movq %rcx, 8(%rsp)
    movq %rdx, 16(%rsp)
    movq %r8, 24(%rsp)
    movq %r9, 32(%rsp)
    jmp LeaveResume
)");

namespace {

bool TakeEvery(FaultKind, const void* instruction) {
    faultInstruction = instruction;
    return true;
}

__attribute__((noinline)) void Fault() { *nowhere = 1; }

TEST(Resume, EntersTheRoutineAlignedWithItsHomeSpace) {
    std::memset(resumeArea, UNTOUCHED, sizeof resumeArea);
    HostCatchFaults(TakeEvery, ResumeWritingHomeSpace, {resumeArea, SLICE_SIZE, 1});
    if (__builtin_setjmp(jumpBack) == 0) Fault();
    HostReleaseFaults();

    ASSERT_NE(observedStack, 0u);
    const uintptr_t top = reinterpret_cast<uintptr_t>(resumeArea) + SLICE_SIZE;
    EXPECT_EQ(observedStack % 16, 8u);
    EXPECT_LE(observedStack + 8 + 32, top);
    EXPECT_GE(observedStack, reinterpret_cast<uintptr_t>(resumeArea));
    EXPECT_EQ(*reinterpret_cast<const void* const*>(observedStack), faultInstruction);
    for (size_t i = 0; i < ABOVE_TOP; ++i) ASSERT_EQ(resumeArea[SLICE_SIZE + i], UNTOUCHED) << "byte " << i;
}

int lookups = 0;
int unwinds = 0;
int captures = 0;

void WINAPI CountCapture(PCONTEXT context) {
    ++captures;
    REAL_UNWIND_CALLS.captureContext(context);
}

PRUNTIME_FUNCTION WINAPI CountLookup(DWORD64 address, PDWORD64 imageBase, PUNWIND_HISTORY_TABLE history) {
    ++lookups;
    return REAL_UNWIND_CALLS.lookupFunctionEntry(address, imageBase, history);
}

PEXCEPTION_ROUTINE WINAPI CountUnwind(DWORD type, DWORD64 imageBase, DWORD64 address, PRUNTIME_FUNCTION entry,
                                      PCONTEXT context, PVOID* data, PDWORD64 frame,
                                      PKNONVOLATILE_CONTEXT_POINTERS pointers) {
    ++unwinds;
    return REAL_UNWIND_CALLS.virtualUnwind(type, imageBase, address, entry, context, data, frame, pointers);
}

bool CountVisit(const void*, const void*, void* context) {
    ++*static_cast<int*>(context);
    return true;
}

int visited = 0;

__attribute__((noinline)) void WalkFromCaller() {
    HostVisitCallers({__builtin_return_address(0), 0, 0, 0}, CountVisit, &visited);
}

__attribute__((noinline)) void CallWalk() {
    WalkFromCaller();
    asm volatile("");  // keeps the call a call, with a return into this routine
}

TEST(Walk, UsesTheUnwinderThroughItsTable) {
    unwindCalls = {CountCapture, CountLookup, CountUnwind};
    visited = 0;
    CallWalk();
    unwindCalls = REAL_UNWIND_CALLS;
    EXPECT_EQ(captures, 1);
    EXPECT_GT(lookups, 0);
    EXPECT_GT(unwinds, 0);
    // This test's routine and the test framework's below it.
    EXPECT_GT(visited, 1);
}

}  // namespace
}  // namespace korvane
