// The mode of x86 code on Windows is its stack segment: a fault raised on
// another one is not the program's.
#include "host/processor.h"
#include "host/win32/fault_record.h"

namespace korvane {

uintptr_t CurrentCodeMode() {
    uint16_t segment;
    asm volatile("mov %%ss, %0" : "=r"(segment));
    return segment;
}

uintptr_t FaultCodeMode(const FaultRecord& record) { return record.context.SegSs & 0xFFFF; }

}  // namespace korvane
