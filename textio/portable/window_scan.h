// A window of 64 bytes classified eight bytes a step in a 64-bit word, for
// processors without a vector way here, and long tokens' digits converted
// eight at a time. Included by token_run.cpp alone.
#pragma once

#include "long_decimal.h"
#include "textio/window_classes.h"

namespace korvane {

inline constexpr uint64_t HIGH_BITS = EVERY_LANE * 0x80;
inline constexpr uint64_t LOW_BITS = EVERY_LANE * 0x7F;

// The high bit of each lane that holds zero, exactly: no carry crosses lanes.
inline uint64_t ZeroLanes(uint64_t lanes) { return ~(((lanes & LOW_BITS) + LOW_BITS) | lanes | LOW_BITS); }

// The lanes' high bits gathered into eight bits, the first lane lowest.
inline uint64_t GatherHighBits(uint64_t marks) { return ((marks >> 7) * 0x0102040810204080) >> 56; }

inline WindowClasses ClassifyWindow(const uint8_t* text) {
    WindowClasses classes = {0, 0, 0, 0};
    for (int step = 0; step < 8; ++step) {
        const uint64_t lanes = LoadLanes(text + 8 * step);
        // A lane of 0x80 or more, or whose low seven bits reach 33, is no blank;
        // setting the high bit first keeps each subtraction in its lane.
        const uint64_t tokenLanes = (lanes | ((lanes | HIGH_BITS) - EVERY_LANE * 33)) & HIGH_BITS;
        // A digit's value is 0 to 9: below 0x80, and adding 0x76 leaves it below 0x80.
        const uint64_t values = DigitValues(lanes);
        const uint64_t otherLanes = (values | ((values & LOW_BITS) + EVERY_LANE * 0x76)) & HIGH_BITS;
        const int shift = 8 * step;
        classes.blank |= GatherHighBits(~tokenLanes & HIGH_BITS) << shift;
        classes.digit |= GatherHighBits(~otherLanes & HIGH_BITS) << shift;
        const uint64_t minus = ZeroLanes(lanes ^ (EVERY_LANE * '-'));
        const uint64_t ctrlZ = ZeroLanes(lanes ^ (EVERY_LANE * 26));
        if ((minus | ctrlZ) != 0) {
            classes.minus |= GatherHighBits(minus) << shift;
            classes.ctrlZ |= GatherHighBits(ctrlZ) << shift;
        }
    }
    return classes;
}

// The number that the count (9 to 16) digits ending at end spell: the
// leading count - 8 digits, then the last eight.
inline uint64_t DigitsValueBefore(const uint8_t* end, int32_t count) {
    const uint8_t* digits = end - count;
    return LanesValue(DigitValues(LoadLanes(digits)), count - 8) * 100000000 +
           LanesValue(DigitValues(LoadLanes(end - 8)), 8);
}

}  // namespace korvane
