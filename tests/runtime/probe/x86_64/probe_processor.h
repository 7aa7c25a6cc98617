// The probe's instructions that differ by the kind of x86: 64-bit. The build
// picks this folder by the host's processor.
#pragma once

#include <cstdint>

// Sets the trace flag, which makes the instruction after the one that sets
// it trap.
#define SET_TRACE_FLAG() asm volatile("pushfq\n\torq $0x100, (%%rsp)\n\tpopfq\n\tnop" : : : "memory", "cc")

// Double arithmetic runs on SSE, which raises its exceptions at once.
#define RAISE_PENDING_FLOAT()

namespace korvane::probe {

inline void UnmaskX87(uint32_t) {}

}  // namespace korvane::probe
