// How the hand-tuned solution lays out an anonymous mapping: huge pages for
// large requests (see tuned_system.h), plain pages below.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tuned {

constexpr size_t HUGE_PAGE = size_t{2} << 20;
constexpr size_t HUGE_FROM = size_t{32} << 10;  // below this, a few plain page faults cost less than zeroing a huge page

struct MappingPlan {
    size_t reserved;  // bytes to map
    size_t used;      // bytes from the aligned start on
    bool huge;
};

inline MappingPlan PlanMapping(size_t bytes) {
    if (bytes < HUGE_FROM) return {bytes == 0 ? 1 : bytes, bytes, false};
    const size_t used = (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    return {used + HUGE_PAGE, used, true};
}

inline void* AlignedStart(void* memory, const MappingPlan& plan) {
    if (!plan.huge) return memory;
    return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(memory) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1));
}

}  // namespace tuned
