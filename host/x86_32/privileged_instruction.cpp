// The instructions kept from programs, read as 32-bit code.
#include "host/processor.h"
#include "host/x86/privileged_instruction.h"

namespace korvane {

bool IsPrivilegedInstruction(const uint8_t* instruction) { return IsPrivilegedX86Instruction(instruction, X86Code::Bits32); }

}  // namespace korvane
