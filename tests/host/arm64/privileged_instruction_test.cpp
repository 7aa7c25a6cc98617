// Linux reports a system instruction run by a program as an undefined one:
// only the instruction's word tells the privileged ones apart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/processor.h"

namespace korvane::test {
namespace {

struct InstructionCase {
    const char* name;
    uint32_t word;
    bool privileged;
};

const InstructionCase INSTRUCTION_CASES[] = {
    {"MrsTtbr0", 0xD5382000, true},
    {"MsrSctlr", 0xD5181000, true},
    {"MrsCurrentEl", 0xD5384240, true},
    {"MsrSpselImmediate", 0xD50041BF, true},
    {"IcIallu", 0xD508751F, true},
    {"TlbiVmalle1", 0xD508871F, true},
    {"DcIvac", 0xD5087620, true},
    {"Eret", 0xD69F03E0, true},
    {"Hvc", 0xD4000002, true},
    {"SmcWithImmediate", 0xD4000063, true},
    // Open to every program, or answered by Linux, or undefined everywhere.
    {"MrsTpidrEl0", 0xD53BD040, false},
    {"MrsNzcv", 0xD53B4200, false},
    {"MsrFpcr", 0xD51B4400, false},
    {"MrsCntvct", 0xD53BE040, false},
    {"MrsMidrAnsweredByLinux", 0xD5380000, false},
    {"DcZva", 0xD50B7420, false},
    {"Nop", 0xD503201F, false},
    {"DmbIsh", 0xD5033BBF, false},
    {"Svc", 0xD4000001, false},
    {"Brk", 0xD4200000, false},
    {"Udf", 0x00000000, false},
};

class PrivilegedInstruction : public ::testing::TestWithParam<InstructionCase> {};

TEST_P(PrivilegedInstruction, IsToldByTheInstructionWord) {
    alignas(4) uint8_t code[4];
    std::memcpy(code, &GetParam().word, sizeof code);
    EXPECT_EQ(IsPrivilegedInstruction(code), GetParam().privileged);
}

INSTANTIATE_TEST_SUITE_P(Arm64, PrivilegedInstruction, ::testing::ValuesIn(INSTRUCTION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::test
