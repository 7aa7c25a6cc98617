// The host seam: the few operating-system services the program uses, in the
// terms the channel layer and the run-time frame expect. Failures come back
// as Windows error numbers of the same meaning, so that the result codes and
// exit statuses read the same on every host. One implementation per system
// lives in its own folder (linux/ with the Unix-like tier unix/, win32/),
// with the processor's part in a folder of its own (processor.h).
#pragma once

#include <cstdint>

#include "facts/report_facts.h"

namespace korvane {

using OsHandle = int32_t;
inline constexpr OsHandle NO_HANDLE = -1;

enum class OsAccess { Read, Write };

// Windows error numbers the program relies on by meaning.
inline constexpr uint32_t OS_ERROR_FILE_NOT_FOUND = 2;
inline constexpr uint32_t OS_ERROR_PATH_NOT_FOUND = 3;
inline constexpr uint32_t OS_ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr uint32_t OS_ERROR_ACCESS_DENIED = 5;
inline constexpr uint32_t OS_ERROR_INVALID_HANDLE = 6;
inline constexpr uint32_t OS_ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr uint32_t OS_ERROR_WRITE_PROTECT = 19;
inline constexpr uint32_t OS_ERROR_NOT_READY = 21;
inline constexpr uint32_t OS_ERROR_WRITE_FAULT = 29;
inline constexpr uint32_t OS_ERROR_READ_FAULT = 30;
inline constexpr uint32_t OS_ERROR_GEN_FAILURE = 31;
inline constexpr uint32_t OS_ERROR_SHARING_VIOLATION = 32;
inline constexpr uint32_t OS_ERROR_INVALID_PARAMETER = 87;
inline constexpr uint32_t OS_ERROR_BROKEN_PIPE = 109;
inline constexpr uint32_t OS_ERROR_DISK_FULL = 112;
inline constexpr uint32_t OS_ERROR_DIR_NOT_EMPTY = 145;
inline constexpr uint32_t OS_ERROR_ALREADY_EXISTS = 183;
inline constexpr uint32_t OS_ERROR_FILENAME_TOO_LONG = 206;
inline constexpr uint32_t OS_ERROR_FILE_TOO_LARGE = 223;
inline constexpr uint32_t OS_ERROR_CANT_RESOLVE_FILENAME = 1921;

// Opens the named file without sharing it: for Read an existing file, for
// Write a file created or cut to length 0. Gives 0 and the handle, or an
// error number and NO_HANDLE.
uint32_t HostOpenFile(const char* name, OsAccess access, OsHandle& handle);

// One read of up to count bytes; done is what arrived (0 at the end of input).
uint32_t HostRead(OsHandle handle, uint8_t* buffer, int32_t count, int32_t& done);

// The bytes that the next reads of handle deliver without asking the
// system, and how many (0: the next read asks it). Reads of at most count
// bytes in all give exactly these, and cannot fail. Valid until the next
// read of the handle.
const uint8_t* HostBytesAhead(OsHandle handle, int32_t& count);

// Moves the first count of those bytes into buffer, as a read of count
// bytes would; false, with nothing moved, when fewer wait ahead.
bool HostTakeAhead(OsHandle handle, uint8_t* buffer, int32_t count);

// Writes all count bytes unless the host refuses; done is what was taken.
uint32_t HostWrite(OsHandle handle, const uint8_t* bytes, int32_t count, int32_t& done);

// Releases the handle; the outcome is not reported.
void HostClose(OsHandle handle);

bool HostIsCharacterDevice(OsHandle handle);

// The process's standard input (0), output (1) or error (2) handle, or
// NO_HANDLE when the process has none there.
OsHandle HostStandardHandle(int which);

// Makes writes to a vanished reader, and writes past the process's
// file-size limit, fail instead of ending the process.
void HostLetWritesFail();

[[noreturn]] void HostExitProcess(uint32_t status);

// The offset at which the program image was loaded: a code address minus it
// is the address that the image file itself gives (0 for a fixed image).
uintptr_t HostImageLoadBias();

// How far below its top the process stack may grow, in bytes.
uintptr_t HostStackReserve();

// The large page a host backs a range with, where it has them.
inline constexpr uintptr_t LARGE_PAGE_SIZE = uintptr_t{2} << 20;

// Asks for the untouched range [begin, begin + bytes) to be backed by large
// pages where the host has them. A hint with no outcome: a host without
// them does nothing.
void HostPreferLargePages(void* begin, uintptr_t bytes);

// FaultKind, the faults of the running thread sorted by meaning, is one of
// the report's facts (facts/report_facts.txt).

// Decides about one fault. True takes it: the thread then goes on in the
// resume routine as though the faulting instruction had called it, with the
// frame pointer of the fault. False leaves the fault to the host's default
// action, which ends the process.
using FaultFilterRoutine = bool (*)(FaultKind kind, const void* instruction);

// Where resumed faults run: the stack that faulted may have no room left.
// Each resume takes the next slice from the top down, so that a fault during
// one stop never overwrites the frames of the stop before it.
struct ResumeStack {
    uint8_t* base;
    uintptr_t sliceSize;  // a multiple of 16
    uint32_t sliceCount;
};

// From now on the program's faults go to filter; HostReleaseFaults restores
// what was there before. A taken fault's stop runs on the resume stack; on a
// Unix-like host the handler itself runs on a signal stack of its own too,
// while Windows runs its handlers on the stack that faulted.
void HostCatchFaults(FaultFilterRoutine filter, void (*resume)(), const ResumeStack& stack);
void HostReleaseFaults();

// Runs body(context); a fault inside it ends it at once, without reaching the
// filter. Gives false when that happened. Not nested.
bool HostRunGuarded(void (*body)(void*), void* context);

// Where a walk of callers begins: the place at which the run stopped (a
// taken fault's instruction, or the place at which a stop continues in its
// routine), the frame pointer of the routine there, and the bounds of the
// stack that the walk may read.
struct CallerWalkStart {
    const void* location;
    uintptr_t framePointer;
    uintptr_t stackLow;
    uintptr_t stackHigh;
};

// Calls visit for each caller, innermost first, beginning with the caller of
// the routine at the start, while visit gives true. routineStart is the
// start of the routine holding returnAddress where the host knows it, else
// null. Each step must lead up the stack, or the walk ends. Where frame
// pointers chain frame records the host follows them (frame_walk.cpp, as the
// processor lays them out); elsewhere (64-bit Windows) the system's unwinder
// finds the callers.
using CallerVisitor = bool (*)(const void* returnAddress, const void* routineStart, void* context);
void HostVisitCallers(const CallerWalkStart& start, CallerVisitor visit, void* context);

}  // namespace korvane
