// The run-time error numbers of the program's own stops; the faults' numbers
// come from the report's facts, which korvane-symbolize reads too.
//
// A stop from a check carries RANGE_CHECK_ERROR or a result code: textio's
// own (101 to 106) or a system error as MapOsError gives it. Two numbers are
// both: 201 (the range check, and a float subscript fault) and 206 (a file
// name too long, and a float underflow). A stop's location is the place in
// its caller right after the call of the check; a fault's is the faulting
// instruction. The symbolizer tells the two apart by that code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.h"

namespace korvane {

// The count of values is above the store's capacity.
inline constexpr uint16_t RANGE_CHECK_ERROR = 201;

// FAULT_NUMBERS, the number each kind of fault stops with, is one of the
// report's facts (facts/report_facts.txt), as is FaultKind.
static_assert(FAULT_NUMBERS[FAULT_NUMBER_COUNT - 1].kind == FaultKind::Other);

}  // namespace korvane
