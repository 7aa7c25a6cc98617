// The run-time error numbers of the program's own stops and faults, in one
// place. CMake reads FAULT_NUMBERS at configure time, one entry a line in the
// form written here, to give korvane-symbolize its list of fault numbers.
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

struct FaultNumber {
    FaultKind kind;
    uint8_t number;
};

// Other stands last: it also numbers any kind not listed.
inline constexpr FaultNumber FAULT_NUMBERS[] = {
    {FaultKind::IntegerDivideByZero, 200},
    {FaultKind::FloatDivideByZero, 200},
    {FaultKind::FloatSubscript, 201},
    {FaultKind::StackOverflow, 202},
    {FaultKind::FloatOverflow, 205},
    {FaultKind::FloatUnderflow, 206},
    {FaultKind::FloatInexact, 207},
    {FaultKind::FloatInvalid, 207},
    {FaultKind::IntegerOverflow, 215},
    {FaultKind::IllegalInstruction, 216},
    {FaultKind::AccessViolation, 216},
    {FaultKind::PrivilegedInstruction, 218},
    {FaultKind::Trap, 255},
    {FaultKind::Other, 217},
};
inline constexpr size_t FAULT_NUMBER_COUNT = sizeof FAULT_NUMBERS / sizeof FAULT_NUMBERS[0];
static_assert(FAULT_NUMBERS[FAULT_NUMBER_COUNT - 1].kind == FaultKind::Other);

}  // namespace korvane
