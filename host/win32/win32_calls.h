// The kernel32 calls of the Windows host go through this table, so that a
// test can replace one entry to fail a chosen call with a chosen error or to
// count calls. The entries follow the kernel32 calls' own contracts; a
// replacement that fails sets the error with SetLastError as the real call
// would. Two kinds stay outside it: RtlCaptureContext in HostRunGuarded
// (faults.cpp says why), and the 64-bit unwinder's calls, which have a table
// of their own (host/x86_64/unwind_calls_win32.h).
#pragma once

#include <windows.h>

namespace korvane {

struct Win32Calls {
    HANDLE(WINAPI* createFileA)(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE templateFile);
    BOOL(WINAPI* readFile)(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED overlapped);
    BOOL(WINAPI* writeFile)(HANDLE handle, LPCVOID bytes, DWORD count, LPDWORD done, LPOVERLAPPED overlapped);
    BOOL(WINAPI* closeHandle)(HANDLE handle);
    DWORD(WINAPI* getFileType)(HANDLE handle);
    DWORD(WINAPI* getLastError)();
    HANDLE(WINAPI* getStdHandle)(DWORD which);
    void(WINAPI* exitProcess)(UINT status);
    LPTOP_LEVEL_EXCEPTION_FILTER(WINAPI* setUnhandledExceptionFilter)(LPTOP_LEVEL_EXCEPTION_FILTER filter);
    PVOID(WINAPI* addVectoredExceptionHandler)(ULONG first, PVECTORED_EXCEPTION_HANDLER handler);
    ULONG(WINAPI* removeVectoredExceptionHandler)(PVOID handle);
    HANDLE(WINAPI* getCurrentProcess)();
    BOOL(WINAPI* readProcessMemory)(HANDLE process, LPCVOID address, LPVOID buffer, SIZE_T count, SIZE_T* done);
    HMODULE(WINAPI* getModuleHandleA)(LPCSTR name);
    SIZE_T(WINAPI* virtualQuery)(LPCVOID address, PMEMORY_BASIC_INFORMATION information, SIZE_T size);
    DWORD(WINAPI* getCurrentThreadId)();
};

extern Win32Calls win32Calls;

// The real calls, for restoring the table after a test.
extern const Win32Calls REAL_WIN32_CALLS;

}  // namespace korvane
