// The large-page hint: one huge-page advice, through the system-call table,
// on the whole large pages inside the range, and none where no whole large
// page fits. The solver's record is one large page at a large page's start.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <vector>

#include "host/host.h"
#include "host/unix/syscalls.h"

namespace korvane::test {
namespace {

constexpr uintptr_t LARGE = LARGE_PAGE_SIZE;
constexpr uintptr_t SMALL = 4096;

struct Advice {
    uintptr_t address;
    uintptr_t length;
    int advice;
};

std::vector<Advice> given;

int RecordAdvice(void* address, size_t length, int advice) {
    given.push_back({reinterpret_cast<uintptr_t>(address), length, advice});
    return 0;
}

struct LargePageCase {
    const char* name;
    uintptr_t begin;
    uintptr_t bytes;
    std::vector<Advice> expected;
};

void PrintTo(const LargePageCase& testCase, std::ostream* out) { *out << testCase.name; }

// The addresses are never touched: the table's entry only records them.
const LargePageCase LARGE_PAGE_CASES[] = {
    {"TheRecordsRange", 8 * LARGE, LARGE, {{8 * LARGE, LARGE, MADV_HUGEPAGE}}},
    {"ThreePages", 8 * LARGE, 3 * LARGE, {{8 * LARGE, 3 * LARGE, MADV_HUGEPAGE}}},
    {"StartRoundsUp", 8 * LARGE + SMALL, 2 * LARGE, {{9 * LARGE, LARGE, MADV_HUGEPAGE}}},
    {"EndRoundsDown", 8 * LARGE, LARGE + LARGE / 2, {{8 * LARGE, LARGE, MADV_HUGEPAGE}}},
    {"OneSmallPageShort", 8 * LARGE, LARGE - SMALL, {}},
    {"NoWholePageInside", 8 * LARGE + SMALL, LARGE, {}},
    {"Empty", 8 * LARGE, 0, {}},
};

class LargePages : public ::testing::TestWithParam<LargePageCase> {
protected:
    void SetUp() override {
        given.clear();
        posixCalls.madvise = RecordAdvice;
    }
    void TearDown() override { posixCalls = REAL_POSIX_CALLS; }
};

TEST_P(LargePages, AdvisesTheWholeLargePagesInside) {
    HostPreferLargePages(reinterpret_cast<void*>(GetParam().begin), GetParam().bytes);
    ASSERT_EQ(given.size(), GetParam().expected.size());
    for (size_t i = 0; i < given.size(); ++i) {
        EXPECT_EQ(given[i].address, GetParam().expected[i].address);
        EXPECT_EQ(given[i].length, GetParam().expected[i].length);
        EXPECT_EQ(given[i].advice, GetParam().expected[i].advice);
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, LargePages, ::testing::ValuesIn(LARGE_PAGE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::test
