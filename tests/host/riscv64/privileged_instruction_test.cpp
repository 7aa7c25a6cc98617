// Linux reports an instruction kept for the system as an undefined one on
// 64-bit RISC-V: only the instruction's word tells the privileged ones apart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/processor.h"

namespace korvane::test {
namespace {

struct InstructionCase {
    const char* name;
    uint32_t word;  // a compressed instruction in the low half
    bool privileged;
};

const InstructionCase INSTRUCTION_CASES[] = {
    {"CsrrsSstatus", 0x10002573, true},
    {"CsrrwSatp", 0x18051073, true},
    {"CsrrsMstatus", 0x30002573, true},
    {"Sret", 0x10200073, true},
    {"Mret", 0x30200073, true},
    {"Wfi", 0x10500073, true},
    {"SfenceVma", 0x12000073, true},
    // Open to every program, or undefined everywhere.
    {"CsrrsFcsr", 0x00302573, false},
    {"CsrrsCycle", 0xC0002573, false},
    {"CsrrwiFflags", 0x00105073, false},
    {"Ecall", 0x00000073, false},
    {"Ebreak", 0x00100073, false},
    {"CompressedEbreak", 0x00009002, false},
    {"CompressedUnimp", 0x00000000, false},
    {"SystemFunctionFour", 0x30004073, false},
    {"Addi", 0x00150513, false},
};

class PrivilegedInstruction : public ::testing::TestWithParam<InstructionCase> {};

TEST_P(PrivilegedInstruction, IsToldByTheInstructionWord) {
    alignas(4) uint8_t code[4];
    std::memcpy(code, &GetParam().word, sizeof code);
    EXPECT_EQ(IsPrivilegedInstruction(code), GetParam().privileged);
}

INSTANTIATE_TEST_SUITE_P(Riscv64, PrivilegedInstruction, ::testing::ValuesIn(INSTRUCTION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::test
