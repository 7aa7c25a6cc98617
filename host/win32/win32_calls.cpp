/*
 * Builds the table of real kernel32 calls, and the live table that starts as a copy of it.
 */
#include "host/win32/win32_calls.h"

namespace korvane {

// The entries are positional, so each must stay in the order of the Win32Calls fields.
const Win32Calls REAL_WIN32_CALLS = {
    CreateFileA,
    ReadFile,
    WriteFile,
    CloseHandle,
    GetFileType,
    GetLastError,
    GetStdHandle,
    ExitProcess,
    SetUnhandledExceptionFilter,
    AddVectoredExceptionHandler,
    RemoveVectoredExceptionHandler,
    GetCurrentProcess,
    ReadProcessMemory,
    GetModuleHandleA,
    VirtualQuery,
    GetCurrentThreadId,
};

// A test swaps entries here and copies REAL_WIN32_CALLS back afterwards.
Win32Calls win32Calls = REAL_WIN32_CALLS;

}  // namespace korvane
