// The walk of callers over frame records laid out by hand: where it ends,
// how many lines it writes, and that a record it cannot read ends it.
#include <gtest/gtest.h>

#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "tests/runtime/file_channel.h"

namespace korvane::test {
namespace {

// Link values beyond the record indices.
constexpr int NULL_LINK = -1;
constexpr int MISALIGNED_LINK = -2;  // halfway into the next record
constexpr int OUTSIDE_LINK = -3;     // past the top of the stack
constexpr int STRADDLING_LINK = -4;  // a record that begins below the top and reaches past it

struct RecordPlan {
    int link;
    uintptr_t returnAddress;
};

struct alignas(16) FrameSlot {
    uintptr_t link;
    uintptr_t returnAddress;
};

struct WalkCase {
    const char* name;
    std::vector<RecordPlan> records;  // slot i lies above slot i - 1
    int start;                         // a slot, or NULL_LINK / OUTSIDE_LINK
    bool onConsole;
    int lines;
};

// Slots 0 .. count-1, each linking to the next, the last with a null link.
std::vector<RecordPlan> Upwards(int count) {
    std::vector<RecordPlan> records;
    for (int i = 0; i < count; ++i) records.push_back({i + 1 < count ? i + 1 : NULL_LINK, 0x1000u + i});
    return records;
}

const WalkCase WALK_CASES[] = {
    {"NullFrameWritesNothing", Upwards(3), NULL_LINK, false, 0},
    {"StartOutsideTheStackWritesNothing", Upwards(3), OUTSIDE_LINK, false, 0},
    {"NullReturnAddressEndsWithoutItsLine", {{1, 0}, {NULL_LINK, 0x2000}}, 0, false, 0},
    {"NullLinkEndsAfterItsLine", {{NULL_LINK, 0x2000}}, 0, false, 1},
    {"ChainUpwardsToItsEnd", {{2, 0x2000}, {NULL_LINK, 0x9999}, {4, 0x2002}, {NULL_LINK, 0x9999}, {NULL_LINK, 0x2004}},
     0, false, 3},
    {"LinkDownwardsEnds", {{NULL_LINK, 0x9999}, {NULL_LINK, 0x9999}, {0, 0x2002}}, 2, false, 1},
    {"LinkToItselfEnds", {{0, 0x2000}}, 0, false, 1},
    {"MisalignedLinkEnds", {{MISALIGNED_LINK, 0x2000}, {NULL_LINK, 0x9999}}, 0, false, 1},
    {"LinkOutsideTheStackEnds", {{OUTSIDE_LINK, 0x2000}}, 0, false, 1},
    {"LinkToARecordReachingPastTheTopEnds", {{1, 0x2000}, {STRADDLING_LINK, 0x2001}}, 0, false, 2},
    {"StartAtARecordReachingPastTheTopWritesNothing", Upwards(2), STRADDLING_LINK, false, 0},
    // The limits count the records after the first line: one line more.
    {"ConsoleCutsALongChain", Upwards(300), 0, true, CONSOLE_WALK_LINES},
    {"ConsoleTakesAChainAtTheLimitWhole", Upwards(CONSOLE_WALK_LINES - 1), 0, true, CONSOLE_WALK_LINES - 1},
    {"ConsoleChainOneAboveTheLimit", Upwards(CONSOLE_WALK_LINES), 0, true, CONSOLE_WALK_LINES},
    {"FileCutsALongChain", Upwards(300), 0, false, WALK_LINES},
    {"FileChainOneAboveTheLimit", Upwards(WALK_LINES), 0, false, WALK_LINES},
    {"FileChainAtTheLimit", Upwards(WALK_LINES - 1), 0, false, WALK_LINES - 1},
};

class CallerWalk : public FileChannelTest, public ::testing::WithParamInterface<WalkCase> {
protected:
    // Lays the records out in slots and points the stack bounds at them.
    const void* LayOut(const WalkCase& walkCase) {
        slots_.assign(walkCase.records.size() + 1, FrameSlot{});
        const auto base = reinterpret_cast<uintptr_t>(slots_.data());
        const uintptr_t top = base + walkCase.records.size() * sizeof(FrameSlot);
        auto addressOf = [&](int link) -> uintptr_t {
            switch (link) {
                case NULL_LINK: return 0;
                case MISALIGNED_LINK: return base + sizeof(FrameSlot) + 4;
                case OUTSIDE_LINK: return top + 64;
                case STRADDLING_LINK: return top - sizeof(uintptr_t);
                default: return base + static_cast<uintptr_t>(link) * sizeof(FrameSlot);
            }
        };
        for (size_t i = 0; i < walkCase.records.size(); ++i) {
            slots_[i] = {addressOf(walkCase.records[i].link), walkCase.records[i].returnAddress};
        }
        // The slot past the top holds what a record reaching past it would
        // read as its return address: not null, so only the bounds stop it.
        slots_.back() = {0x7777, 0};
        processLayout.stackLow = base;
        processLayout.stackHigh = top;
        return reinterpret_cast<const void*>(addressOf(walkCase.start));
    }

private:
    std::vector<FrameSlot> slots_;
};

// The lines the walk should write: the return addresses along the chain.
std::string ExpectedLines(const WalkCase& walkCase) {
    std::string text;
    int slot = walkCase.start;
    for (int line = 0; line < walkCase.lines; ++line) {
        text += FormatCodeAddress(reinterpret_cast<const void*>(walkCase.records[slot].returnAddress)).View();
        text += "\r\n";
        slot = walkCase.records[slot].link;
    }
    return text;
}

TEST_P(CallerWalk, WritesOneLinePerRecordWithinItsLimits) {
    BindOutput(GetParam().onConsole);
    WalkCallers(channel, nullptr, LayOut(GetParam()));
    EXPECT_EQ(Written(), ExpectedLines(GetParam()));
    EXPECT_EQ(PendingIoCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Chains, CallerWalk, ::testing::ValuesIn(WALK_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

bool DeclineEveryFault(FaultKind, const void*) { return false; }

// A record inside the stack bounds that cannot be read: the fault ends the
// walk, and the channel goes on working after it.
TEST_F(FileChannelTest, UnreadableRecordEndsTheWalk) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    void* mapping = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    const auto base = reinterpret_cast<uintptr_t>(mapping);
    *reinterpret_cast<FrameSlot*>(base) = {base + page, 0x2000};
    ASSERT_EQ(mprotect(reinterpret_cast<void*>(base + page), page, PROT_NONE), 0);
    processLayout.stackLow = base;
    processLayout.stackHigh = base + 2 * page;

    HostCatchFaults(DeclineEveryFault, nullptr, {nullptr, 0, 0});
    WalkCallers(channel, nullptr, reinterpret_cast<const void*>(base + page));
    WalkCallers(channel, nullptr, reinterpret_cast<const void*>(base));
    HostReleaseFaults();
    WriteLineEnd(channel);
    munmap(mapping, 2 * page);

    EXPECT_EQ(Written(), "  $00002000\r\n\r\n");
    EXPECT_EQ(PendingIoCode, 0);
}

}  // namespace
}  // namespace korvane::test
