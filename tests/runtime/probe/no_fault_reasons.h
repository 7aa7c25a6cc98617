// The processors on which some of the probe's actions raise no fault: each
// processor's probe_cases.h lists those actions with the reason, and looks an
// action up here.
#pragma once

#include <cstddef>
#include <cstring>

namespace korvane::test {

struct NoFaultReason {
    const char* action;
    const char* why;
};

// The reason the table gives for action, or null where the action faults.
template <size_t N>
const char* FindNoFaultReason(const NoFaultReason (&reasons)[N], const char* action) {
    for (const NoFaultReason& reason : reasons) {
        if (std::strcmp(reason.action, action) == 0) return reason.why;
    }
    return nullptr;
}

}  // namespace korvane::test
