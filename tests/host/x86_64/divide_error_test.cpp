// Telling a divide error's zero divisor from an overflowing quotient, by the
// DIV or IDIV instruction's operand: registers of each size, and memory
// operands in each addressing form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/x86/divide_error.h"

namespace korvane::test {
namespace {

constexpr int RAX = 0, RCX = 1, RBX = 3, RSP = 4, R9 = 9;
constexpr int NO_REGISTER = -1;

struct DivideCase {
    const char* name;
    std::vector<uint8_t> code;
    std::vector<std::pair<int, uint64_t>> registers;  // encoding, value
    int64_t operand;         // the divisor in memory, for memory forms
    int operandRegister;     // holds the operand's address less operandOffset
    int64_t operandOffset;
    bool ripRelative;        // the last 4 code bytes reach the operand from the next instruction
    bool nonzero;
};

const DivideCase DIVIDE_CASES[] = {
    {"IdivEcxZero", {0xF7, 0xF9}, {{RCX, 0}}, 0, NO_REGISTER, 0, false, false},
    {"IdivEcxMinusOne", {0xF7, 0xF9}, {{RCX, 0xFFFFFFFF}}, 0, NO_REGISTER, 0, false, true},
    {"IdivEcxSeesLowHalfOnly", {0xF7, 0xF9}, {{RCX, 0x100000000}}, 0, NO_REGISTER, 0, false, false},
    {"IdivCxWithSizePrefix", {0x66, 0xF7, 0xF9}, {{RCX, 0x10000}}, 0, NO_REGISTER, 0, false, false},
    {"DivR9QuadWord", {0x49, 0xF7, 0xF1}, {{R9, 5}}, 0, NO_REGISTER, 0, false, true},
    {"DivR9QuadWordZero", {0x49, 0xF7, 0xF1}, {{R9, 0}, {RCX, 7}}, 0, NO_REGISTER, 0, false, false},
    {"DivAhIsBitsEightToFifteen", {0xF6, 0xF4}, {{RAX, 0x0100}}, 0, NO_REGISTER, 0, false, true},
    {"DivAhZeroWhileAlIsNot", {0xF6, 0xF4}, {{RAX, 0x00FF}}, 0, NO_REGISTER, 0, false, false},
    {"DivSplWithRexPrefix", {0x40, 0xF6, 0xF4}, {{RSP, 0x0100}}, 0, NO_REGISTER, 0, false, false},
    {"IdivThroughBase", {0xF7, 0x3B}, {}, -1, RBX, 0, false, true},
    {"IdivThroughBaseZero", {0xF7, 0x3B}, {}, 0, RBX, 0, false, false},
    {"IdivBaseAndByteDisplacement", {0xF7, 0x7B, 0x08}, {}, -1, RBX, 8, false, true},
    {"IdivBaseAndScaledIndex", {0xF7, 0x3C, 0x8B}, {{RCX, 2}}, -1, RBX, 8, false, true},
    {"IdivStackPointerBase", {0xF7, 0x7C, 0x24, 0x10}, {}, 0, RSP, 0x10, false, false},
    {"IdivQuadRipRelative", {0x48, 0xF7, 0x3D, 0, 0, 0, 0}, {}, INT64_C(1) << 40, NO_REGISTER, 0, true, true},
    {"IdivRipRelativeZero", {0xF7, 0x3D, 0, 0, 0, 0}, {}, INT64_C(1) << 40, NO_REGISTER, 0, true, false},
    {"NegationIsNoDivision", {0xF7, 0xD9}, {{RCX, 1}}, 0, NO_REGISTER, 0, false, false},
    {"SegmentBaseNotFollowed", {0x64, 0xF7, 0x3B}, {}, -1, RBX, 0, false, false},
};

class DivideError : public ::testing::TestWithParam<DivideCase> {};

// The code and its memory operand side by side, within reach of a 32-bit
// displacement.
struct CodeAndOperand {
    uint8_t code[16];
    int64_t operand;
};

TEST_P(DivideError, TellsANonzeroDivisor) {
    const DivideCase& divide = GetParam();
    CodeAndOperand area = {};
    std::memcpy(area.code, divide.code.data(), divide.code.size());
    area.operand = divide.operand;
    DivideRegisters registers = {};
    for (const auto& [encoding, value] : divide.registers) registers.values[encoding] = value;
    const auto operandAddress = reinterpret_cast<uintptr_t>(&area.operand);
    if (divide.operandRegister != NO_REGISTER) {
        registers.values[divide.operandRegister] = operandAddress - static_cast<uint64_t>(divide.operandOffset);
    }
    if (divide.ripRelative) {
        const auto next = reinterpret_cast<uintptr_t>(area.code + divide.code.size());
        const auto displacement = static_cast<int32_t>(operandAddress - next);
        std::memcpy(area.code + divide.code.size() - 4, &displacement, 4);
    }
    EXPECT_EQ(DivisorIsNonzero(area.code, registers, X86Code::Bits64), divide.nonzero);
}

INSTANTIATE_TEST_SUITE_P(Instructions, DivideError, ::testing::ValuesIn(DIVIDE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::test
