// The x86 instructions kept from programs, for both kinds of x86: each
// processor folder's IsPrivilegedInstruction (host/processor.h) names its
// kind of code.
#pragma once

#include <cstdint>

#include "host/x86/instruction_prefixes.h"

namespace korvane {

bool IsPrivilegedX86Instruction(const uint8_t* instruction, X86Code code);

}  // namespace korvane
