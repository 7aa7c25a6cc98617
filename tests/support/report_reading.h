// Reading a stop report back from a child's standard output, and naming the
// functions at its addresses with addr2line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane::test {

// The lines of text that ends in CR LF, without their line ends; a stray
// CR or LF, or a last line without its end, fails the test.
std::vector<std::string> CrLfLines(const std::string& text);

// The text is a whole report of a stop with this number: the headline, the
// location again, address lines only, and the empty last line.
::testing::AssertionResult IsReport(const std::string& text, unsigned number);

// The address digits at the end of a report line.
std::string AddressDigits(const std::string& line);

// The function at the address, as the given addr2line names it (demangled).
std::string FunctionAt(const std::string& addr2line, const std::string& program, const std::string& digits);

}  // namespace korvane::test
