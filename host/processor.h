// The seam between a system folder and a processor folder of the host.
//
// A system folder (linux/ with its tier unix/, win32/) makes the system's
// calls: it catches a fault and holds the system's record of the fault's
// registers (fault_record.h). A processor folder (x86_64/, x86_32/, with what
// both x86 kinds share in x86/, arm64/) knows the registers: it reads and
// changes that record, decodes the faulting instruction and clears the
// floating-point control words. The build's line of host/platforms.txt names
// one folder of each kind. A processor folder implements the decoders below
// once, what touches the record in one file per system it runs on
// (registers_<system>.cpp), its frame record (frame_record.h), the entry call
// of host/entry_call.h per calling convention (entry_call_<abi>.h) and,
// where the system's unwinder finds the callers (64-bit Windows), the walk
// of host.h's HostVisitCallers. Only what the system folders it runs with
// call need be defined (the comments below say which systems call each); a
// new processor is a new folder of that shape and a line in
// host/platforms.txt.
#pragma once

#include <cstdint>

namespace korvane {

// The system's record of a fault's registers, as its handler receives it;
// defined by the system folder's fault_record.h.
struct FaultRecord;

// The address of the instruction at which the fault was raised; after a
// breakpoint instruction, the address after it.
const uint8_t* FaultAddress(const FaultRecord& record);

// Changes the record so that the thread, once it goes on, runs routine as
// though the faulting instruction had called it, with stackTop as the top
// of its stack and the frame pointer of the fault. The stop that follows
// runs forward, without single steps, and does not meet the fault's
// floating-point exceptions again, unmasked and pending as they were.
void ResumeAsCall(FaultRecord& record, void (*routine)(), uint8_t* stackTop);

// For systems that report these faults as a memory fault or a divide error
// only. A memory fault near the stack pointer is the stack running out.
uintptr_t FaultStackPointer(const FaultRecord& record);
// The processor divides by zero and overflows a quotient with one divide
// error: whether the divide instruction at the fault has a nonzero divisor,
// which makes the error an overflow. False for a zero divisor, and wherever
// the instruction or its operand cannot be made out.
bool DivideErrorIsOverflow(const FaultRecord& record);
// Whether the instruction at instruction is one that only the system may
// run (Linux reports one as a memory fault on x86-64, as an undefined
// instruction on 64-bit ARM). Its bytes are readable: the processor has just
// fetched them.
bool IsPrivilegedInstruction(const uint8_t* instruction);
// A breakpoint instruction traps after it has run: the start of the one
// that ends at next, or next when the instruction before next is none.
const uint8_t* BreakpointBefore(const uint8_t* next);

// For systems that report a prefetch's refused access as a fault: whether
// the 16 bytes at an instruction hold a prefetch instruction.
bool IsPrefetch(const uint8_t (&bytes)[16]);

// For systems that run code of more than one mode in one process: the mode
// of the running code, and the one the fault arose in (the stack segment on
// x86). A fault of another mode is not the program's.
uintptr_t CurrentCodeMode();
uintptr_t FaultCodeMode(const FaultRecord& record);

}  // namespace korvane
