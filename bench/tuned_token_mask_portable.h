// The hand-tuned solution's token mask on any processor: eight bytes a step
// in a 64-bit word.
#pragma once

#include <cstdint>
#include <cstring>

namespace tuned {

// One bit a byte for the 64 bytes from `at` on: set where the byte is part
// of a token (above ' '). The top bits of eight bytes are gathered into one
// byte of the mask by a multiplication.
inline uint64_t TokenBytes(const char* at) {
    uint64_t mask = 0;
    for (int word = 0; word < 8; ++word) {
        uint64_t bytes;
        std::memcpy(&bytes, at + 8 * word, 8);
        const uint64_t above =
            ((((bytes & 0x7F7F7F7F7F7F7F7F) + 0x5F5F5F5F5F5F5F5F) | bytes) & 0x8080808080808080) >> 7;
        mask |= ((above * 0x0102040810204080) >> 56) << (8 * word);
    }
    return mask;
}

}  // namespace tuned
