// Shared pieces of the hardening tests: what a run left behind, the stop
// report's shape, and inputs made to measure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace korvane::test {

// The report of a stop from the solver's I/O check: the headline with the
// number and the place, the place again, the one caller line, and the empty
// line, each ending in CR LF.
::testing::AssertionResult IsCheckStopReport(const std::string& text, unsigned number);

// The content of a file, or nothing when there is no file at the path.
std::optional<std::string> FileContent(const std::string& path);

// What a run of the program should leave: the stop number (0 for none), the
// content of korvane.out (nothing: no such file), and whether the report was
// lost because the standard output could not take it.
struct RunExpectation {
    uint16_t stopNumber = 0;
    std::optional<std::string> output;
    bool reportLost = false;
};

std::string Describe(const RunExpectation& expectation);

// Whether the child's result and the korvane.out it left match the expectation.
bool Matches(const ChildResult& result, const std::optional<std::string>& output, const RunExpectation& expectation);

std::string DescribeRun(const ChildResult& result, const std::optional<std::string>& output);

// A korvane.in with count values of varied forms (decimal, signed,
// hexadecimal, octal, binary), laid out in lines of a few values with the
// given line end; deterministic for a seed.
std::string MixedInput(int count, uint64_t seed, const std::string& lineEnd);

// The expected korvane.out of a clean run on the input, from the model.
std::string ModelOutputOf(const std::string& input);

}  // namespace korvane::test
