// This host raises a memory fault, not an instruction fault, when a program
// runs an instruction reserved to the system (HLT, CLI, IN, a control
// register move, ...). Only the instruction's bytes tell that fault from a
// refused memory access.
#pragma once

#include <cstdint>

namespace korvane {

// Whether the instruction at instruction is one that only the system may
// run. Its bytes are readable: the processor has just fetched them.
bool IsPrivilegedInstruction(const uint8_t* instruction);

}  // namespace korvane
