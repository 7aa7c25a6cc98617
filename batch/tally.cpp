/*
 * Counts results per status in a map ordered by StatusOrder and keeps at most three shown lines
 * for each status other than 0. Print then writes them out. AllZero stays true until a status
 * other than "0" is added.
 */
#include "tally.h"

#include <cstdlib>

#include "facts/exit_statuses.h"
#include "outcome.h"

namespace korvane::batch {

namespace {
constexpr size_t DIRECTORIES_SHOWN = 3;
}

// Exit-status strings come before all others, and shorter ones first, so "2" sorts before "10".
// Ties fall back to plain string order.
bool Tally::StatusOrder::operator()(const std::string& left, const std::string& right) const {
    const bool leftNumber = IsExitStatus(left);
    const bool rightNumber = IsExitStatus(right);
    if (leftNumber != rightNumber) return leftNumber;
    if (leftNumber && left.size() != right.size()) return left.size() < right.size();
    return left < right;
}

void Tally::Add(const std::string& status, const std::string& shownDirectory, const std::string& shownReason) {
    Entry& entry = entries[status];
    ++entry.count;
    // Status 0 is counted but keeps no directories.
    if (status == "0") return;
    allZero = false;
    if (entry.first.size() < DIRECTORIES_SHOWN) {
        // A reason is appended only for statuses that are not exit statuses.
        entry.first.push_back(IsExitStatus(status) || shownReason.empty() ? shownDirectory
                                                                           : shownDirectory + ": " + shownReason);
    }
}

void Tally::Print(FILE* to) const {
    for (const auto& [status, entry] : entries) {
        // korvane's statuses say what they mean, as its exit-status table does.
        if (IsExitStatus(status)) {
            std::fprintf(to, "%s %zu  %s\n", status.c_str(), entry.count, ExitStatusBrief(std::atoi(status.c_str())));
        } else {
            std::fprintf(to, "%s %zu\n", status.c_str(), entry.count);
        }
        for (const std::string& line : entry.first) {
            std::fprintf(to, "  %s\n", line.c_str());
        }
        // With count 5 and three shown, this prints "and 2 more". It is skipped when none were
        // kept, as for status 0.
        if (entry.count > entry.first.size() && !entry.first.empty()) {
            std::fprintf(to, "  and %zu more\n", entry.count - entry.first.size());
        }
    }
}

}  // namespace korvane::batch
