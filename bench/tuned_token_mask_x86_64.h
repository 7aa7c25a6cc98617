// The hand-tuned solution's token mask on 64-bit x86: SSE2, which every such
// processor has, compares sixteen bytes a step.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace tuned {

// One bit a byte for the 64 bytes from `at` on: set where the byte is part
// of a token (above ' ').
inline uint64_t TokenBytes(const char* at) {
    const __m128i blank = _mm_set1_epi8(' ');
    uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
        const auto bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(bytes, blank)));
        mask |= uint64_t{bits} << (16 * part);
    }
    return mask;
}

}  // namespace tuned
