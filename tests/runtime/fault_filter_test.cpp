// Faults become pending stops with the number of their kind, and no more
// than MAX_PENDING_FAULTS of them in one process.
#include <gtest/gtest.h>

#include <string>

#include "runtime/frame_internal.h"

namespace korvane::test {
namespace {

// A nonzero address, so the stored entry's address can be told apart from the null address passed
// in NewestEntryGoesLast.
const void* const FAULT_ADDRESS = reinterpret_cast<const void*>(0x5000);

// One row per fault kind: name becomes the test's suffix and number is the stop number the filter
// must record for kind.
struct KindCase {
    const char* name;
    FaultKind kind;
    uint8_t number;
};

// Some kinds share a number (both division-by-zero kinds give 200, AccessViolation and
// IllegalInstruction give 216), and FaultKind::Other covers every kind not listed.
const KindCase KIND_CASES[] = {
    {"IntegerDivideByZero", FaultKind::IntegerDivideByZero, 200},
    {"FloatDivideByZero", FaultKind::FloatDivideByZero, 200},
    {"FloatSubscript", FaultKind::FloatSubscript, 201},
    {"StackOverflow", FaultKind::StackOverflow, 202},
    {"FloatOverflow", FaultKind::FloatOverflow, 205},
    {"FloatUnderflow", FaultKind::FloatUnderflow, 206},
    {"FloatInexact", FaultKind::FloatInexact, 207},
    {"FloatInvalid", FaultKind::FloatInvalid, 207},
    {"IntegerOverflow", FaultKind::IntegerOverflow, 215},
    {"AccessViolation", FaultKind::AccessViolation, 216},
    {"IllegalInstruction", FaultKind::IllegalInstruction, 216},
    {"PrivilegedInstruction", FaultKind::PrivilegedInstruction, 218},
    {"CpuTimeLimit", FaultKind::CpuTimeLimit, 219},
    {"Trap", FaultKind::Trap, 255},
    {"AnyOtherFault", FaultKind::Other, 217},
};

class FaultFilterTest : public ::testing::Test {
protected:
    // The pending list and the conversion count are process globals, so they are reset before and
    // after each test to keep one test's faults out of the next.
    void SetUp() override {
        PendingFaults = {};
        faultConversions = 0;
    }
    void TearDown() override { SetUp(); }
};

class FaultNumbers : public FaultFilterTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(FaultNumbers, PendingEntryHasTheKindsNumber) {
    // An accepted fault is appended as the only entry, at index 0, with the given address and the
    // kind's number.
    ASSERT_TRUE(FaultFilter(GetParam().kind, FAULT_ADDRESS));
    ASSERT_EQ(PendingFaults.count, 1);
    EXPECT_EQ(PendingFaults.entries[0].address, FAULT_ADDRESS);
    EXPECT_EQ(PendingFaults.entries[0].number, GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FaultNumbers, ::testing::ValuesIn(KIND_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Each stop empties the list again; the count of conversions still ends a
// chain of stops that fault.
TEST_F(FaultFilterTest, TakesSixteenFaultsPerProcessThenNoMore) {
    // Lowering count empties the list after each fault, so the list never fills and the loop
    // reaches MAX_PENDING_FAULTS accepted faults.
    for (int i = 0; i < MAX_PENDING_FAULTS; ++i) {
        ASSERT_TRUE(FaultFilter(FaultKind::AccessViolation, FAULT_ADDRESS)) << "fault " << i;
        --PendingFaults.count;
    }
    // The list is empty here, so this refusal comes from the per-process limit and not from a full
    // list; count stays 0.
    EXPECT_FALSE(FaultFilter(FaultKind::AccessViolation, FAULT_ADDRESS));
    EXPECT_EQ(PendingFaults.count, 0);
}

TEST_F(FaultFilterTest, FullPendingListDeclines) {
    // Filling the list by hand, with no conversions yet, tests the length limit on its own; a
    // decline changes neither count nor faultConversions.
    PendingFaults.count = MAX_PENDING_FAULTS;
    EXPECT_FALSE(FaultFilter(FaultKind::AccessViolation, FAULT_ADDRESS));
    EXPECT_EQ(PendingFaults.count, MAX_PENDING_FAULTS);
    EXPECT_EQ(faultConversions, 0);
}

TEST_F(FaultFilterTest, NewestEntryGoesLast) {
    ASSERT_TRUE(FaultFilter(FaultKind::AccessViolation, FAULT_ADDRESS));
    // Each accepted fault goes in at index count, so the second lands at entries[1]; 200 is
    // IntegerDivideByZero's number.
    ASSERT_TRUE(FaultFilter(FaultKind::IntegerDivideByZero, nullptr));
    ASSERT_EQ(PendingFaults.count, 2);
    EXPECT_EQ(PendingFaults.entries[1].number, 200);
}

}  // namespace
}  // namespace korvane::test
