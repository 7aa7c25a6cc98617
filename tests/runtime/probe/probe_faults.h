// What the probe's faulting actions share on every host: how each is kept a
// real call that faults in its own frame, and the operands that make the
// faults happen at run time.
#pragma once

// A real call (noipa); the sanitizers are kept out where they would report
// the fault before the processor raises it.
#define KEEP_FAULT __attribute__((noipa, no_sanitize("address", "undefined")))

// The compiler may leave out the frame record of a routine that needs no
// stack, or build it late and take it down early, around the very instruction
// that faults. A fence at either end holds it in place for the whole body.
#define FRAME_FENCE() asm volatile("" : : "r"(__builtin_frame_address(0)) : "memory")

namespace korvane::probe {

// Volatile, so that 1 / x does not compile to a comparison.
extern volatile int integerSeven;
extern volatile int integerZero;
extern volatile int integerSink;
extern volatile double floatOne;
extern volatile double floatZero;
extern volatile double floatThree;
extern volatile double floatHuge;
extern volatile double floatTiny;
extern volatile double floatSink;

// Sets request from the action named at argv[next] and its number, if it
// takes one; false when the rest of the command line is not one action.
bool ParseAction(int argc, char** argv, int next);

// Before the recursion without end: whatever the host needs for it to end
// in a stack overflow soon.
void PrepareEndlessRecursion();

}  // namespace korvane::probe
