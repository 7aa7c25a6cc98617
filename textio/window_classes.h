// What a run of values needs to know of 64 bytes of a fill at once, one bit
// per byte (bit i for the byte at i): the classes of the token rules, found
// by the file the build picks for the processor (x86_64/ or portable/
// window_scan.h).
#pragma once

#include <cstdint>

namespace korvane {

inline constexpr int32_t WINDOW_SIZE = 64;

struct WindowClasses {
    uint64_t blank;  // bytes 0 to 32, the byte 26 among them
    uint64_t digit;  // '0' to '9'
    uint64_t minus;  // '-'
    uint64_t ctrlZ;  // the byte 26
};

}  // namespace korvane
