// The summary by status: how many of each, and the first few directories of
// each status other than 0.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace korvane::batch {

class Tally {
public:
    // Takes names and reasons already escaped for a line of their own.
    void Add(const std::string& status, const std::string& shownDirectory, const std::string& shownReason);
    // "STATUS COUNT" lines, numbers first in their order with what each
    // means after two blanks, then our words; under each status but 0 its
    // first directories, indented.
    void Print(FILE* to) const;
    bool AllZero() const { return allZero; }

private:
    struct Entry {
        size_t count = 0;
        std::vector<std::string> first;
    };
    struct StatusOrder {
        bool operator()(const std::string& left, const std::string& right) const;
    };
    std::map<std::string, Entry, StatusOrder> entries;
    bool allZero = true;
};

}  // namespace korvane::batch
