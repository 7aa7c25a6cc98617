// A memory fault raised by the kernel is a privileged instruction only when
// the bytes at the fault say so; a refused memory access stays one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/x86/privileged_instruction.h"

namespace korvane::test {
namespace {

struct InstructionCase {
    const char* name;
    std::vector<uint8_t> code;
    bool privileged;
};

const InstructionCase INSTRUCTION_CASES[] = {
    {"Hlt", {0xF4}, true},
    {"Cli", {0xFA}, true},
    {"Sti", {0xFB}, true},
    {"InFromPortNumber", {0xE4, 0x80}, true},
    {"OutThroughDx", {0xEE}, true},
    {"RepInsb", {0xF3, 0x6C}, true},
    {"HltAfterSegmentAndRexPrefixes", {0x3E, 0x64, 0x48, 0xF4}, true},
    {"Clts", {0x0F, 0x06}, true},
    {"Wbinvd", {0x0F, 0x09}, true},
    {"MovFromCr0", {0x0F, 0x20, 0xC0}, true},
    {"MovToDr7", {0x0F, 0x23, 0xF8}, true},
    {"Wrmsr", {0x0F, 0x30}, true},
    {"Rdmsr", {0x0F, 0x32}, true},
    {"LgdtMemory", {0x0F, 0x01, 0x10}, true},
    {"SidtMemory", {0x0F, 0x01, 0x08}, true},
    {"InvlpgMemory", {0x0F, 0x01, 0x38}, true},
    {"SmswRegister", {0x0F, 0x01, 0xE0}, true},
    {"Swapgs", {0x0F, 0x01, 0xF8}, true},
    {"Ltr", {0x0F, 0x00, 0xD8}, true},
    {"Sldt", {0x0F, 0x00, 0xC0}, true},
    // Open to every program, or a memory access through a bad address.
    {"Verr", {0x0F, 0x00, 0xE0}, false},
    {"Xgetbv", {0x0F, 0x01, 0xD0}, false},
    {"Rdtscp", {0x0F, 0x01, 0xF9}, false},
    {"Rdtsc", {0x0F, 0x31}, false},
    {"Cpuid", {0x0F, 0xA2}, false},
    {"MovLoad", {0x48, 0x8B, 0x00}, false},
    {"MovStore", {0x89, 0x07}, false},
    {"Nop", {0x90}, false},
    {"Ud2", {0x0F, 0x0B}, false},
    {"Syscall", {0x0F, 0x05}, false},
};

class PrivilegedInstruction : public ::testing::TestWithParam<InstructionCase> {};

TEST_P(PrivilegedInstruction, IsToldFromOtherInstructions) {
    const InstructionCase& c = GetParam();
    std::vector<uint8_t> code = c.code;
    code.resize(16, 0x90);  // the instruction stream goes on after it
    EXPECT_EQ(IsPrivilegedX86Instruction(code.data(), X86Code::Bits64), c.privileged);
}

INSTANTIATE_TEST_SUITE_P(Decode, PrivilegedInstruction, ::testing::ValuesIn(INSTRUCTION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// In 32-bit code the bytes 40..4F are INC and DEC: an instruction of their
// own, not a prefix of the next one.
const InstructionCase CODE32_CASES[] = {
    {"Hlt", {0xF4}, true},
    {"InThroughDxAfterSegmentPrefix", {0x3E, 0xEC}, true},
    {"MovToCr3", {0x0F, 0x22, 0xD8}, true},
    {"DecBeforeHlt", {0x48, 0xF4}, false},
    {"IncBeforeCli", {0x40, 0xFA}, false},
    {"Rdtsc", {0x0F, 0x31}, false},
};

class PrivilegedInstruction32 : public ::testing::TestWithParam<InstructionCase> {};

TEST_P(PrivilegedInstruction32, IsToldIn32BitCode) {
    const InstructionCase& c = GetParam();
    std::vector<uint8_t> code = c.code;
    code.resize(16, 0x90);
    EXPECT_EQ(IsPrivilegedX86Instruction(code.data(), X86Code::Bits32), c.privileged);
}

INSTANTIATE_TEST_SUITE_P(Decode, PrivilegedInstruction32, ::testing::ValuesIn(CODE32_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::test
