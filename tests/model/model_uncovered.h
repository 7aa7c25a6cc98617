// The model as the fuzz targets call it: built in a library of its own,
// without coverage instrumentation. The fuzzer needs feedback from the code
// under test only, and the model's comparisons would otherwise cost most of
// each execution (a run of 100000 values makes millions of them). The
// targets reach the model through these functions alone, so that no
// instrumented copy of it is made in a target.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/model/token_model.h"

namespace korvane::fuzz {

model::TokenOutcome UncoveredParse(std::string_view token, int bitWidth);

model::ModelInput UncoveredReadInput(const std::vector<std::string>& fills);

int64_t UncoveredTotal(const std::vector<int64_t>& values);

// A model::ModelReader.
class UncoveredReader {
public:
    explicit UncoveredReader(const std::vector<std::string>& fills);
    ~UncoveredReader();
    UncoveredReader(const UncoveredReader&) = delete;
    UncoveredReader& operator=(const UncoveredReader&) = delete;

    model::TokenOutcome ReadToken(int bitWidth);
    void SkipRestOfLine();
    bool Exhausted() const;

private:
    std::unique_ptr<model::ModelReader> reader_;
};

}  // namespace korvane::fuzz
