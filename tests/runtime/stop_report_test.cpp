// The report's text: address digits relative to the image, the headline, the
// location twice, the callers and the closing empty line.
#include <gtest/gtest.h>

#include <string>

#include "tests/runtime/file_channel.h"
#include "tests/runtime/frame_slots.h"

namespace korvane::test {
namespace {

const void* Address(uintptr_t value) { return reinterpret_cast<const void*>(value); }

// 64-bit values, cut to the pointer's width: a 32-bit build sees their low
// halves, which tell the same.
struct AddressCase {
    const char* name;
    uint64_t bias;
    uint64_t address;
    const char* text;
};

const AddressCase ADDRESS_CASES[] = {
    {"PlainDigits", 0, 0x1234ABCD, "  $1234ABCD"},
    {"LeadingZerosKept", 0, 0x1B1A, "  $00001B1A"},
    {"RelativeToTheImage", 0x555555554000, 0x555555555B1A, "  $00001B1A"},
    {"LowThirtyTwoBitsOnly", 0, 0x7F123456789A, "  $3456789A"},
    {"BelowTheImageWraps", 0x1000, 0x0800, "  $FFFFF800"},
    {"AllDigitsUpperCase", 0, 0xFEDCBA98, "  $FEDCBA98"},
};

class CodeAddressText : public FileChannelTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(CodeAddressText, IsThreeBytesAndEightDigits) {
    processLayout.codeAddressBias = static_cast<uintptr_t>(GetParam().bias);
    EXPECT_EQ(FormatCodeAddress(Address(static_cast<uintptr_t>(GetParam().address))).View(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Addresses, CodeAddressText, ::testing::ValuesIn(ADDRESS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReportCase {
    const char* name;
    uint16_t number;
    uintptr_t location;
    bool withCaller;
    std::string report;
};

const ReportCase REPORT_CASES[] = {
    {"OneCallerFourLines", 2, 0x1B1A, true,
     "Runtime error 2 at $00001B1A\r\n  $00001B1A\r\n  $00001324\r\n\r\n"},
    {"NoCallers", 216, 0x10, false, "Runtime error 216 at $00000010\r\n  $00000010\r\n\r\n"},
    {"NumberAbove255InFull", 267, 0xABCDE, false, "Runtime error 267 at $000ABCDE\r\n  $000ABCDE\r\n\r\n"},
    {"LargestNumber", 65535, 0xFFFFFFFF, false, "Runtime error 65535 at $FFFFFFFF\r\n  $FFFFFFFF\r\n\r\n"},
};

class StopReport : public FileChannelTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(StopReport, IsWrittenByteForByte) {
    // One frame record whose link is null, as RunSolver's is.
    FrameSlot record = {0, 0x1324};
    processLayout.stackLow = reinterpret_cast<uintptr_t>(&record);
    processLayout.stackHigh = processLayout.stackLow + sizeof record;
    StopNumber = GetParam().number;
    StopAddress = Address(GetParam().location);
    StopRecord = GetParam().withCaller ? reinterpret_cast<const void*>(FramePointerOf(processLayout.stackLow)) : nullptr;
    WriteStopReport(channel);
    EXPECT_EQ(Written(), GetParam().report);
    EXPECT_EQ(PendingIoCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Reports, StopReport, ::testing::ValuesIn(REPORT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop before start-up finds its channel never bound: nothing is written.
TEST_F(FileChannelTest, ReportOnAnUnboundChannelWritesNothing) {
    TextChannel unbound{};
    StopNumber = 2;
    StopAddress = Address(0x1B1A);
    WriteStopReport(unbound);
    EXPECT_EQ(PendingIoCode, IO_NOT_OPEN);
}

}  // namespace
}  // namespace korvane::test
