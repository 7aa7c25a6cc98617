// Files on Windows: the kernel32 calls as the channel layer describes them.
// Error numbers come from GetLastError unchanged; the channel layer maps them.
#include "host/host.h"
#include "host/read_ahead.h"
#include "host/win32/handles.h"
#include "host/win32/win32_calls.h"

namespace korvane {

// No sharing: while the program holds a file nobody else may open it, and a
// file someone else holds is refused with a sharing violation. The handle is
// inheritable, as the program's own platform opens its files.
uint32_t HostOpenFile(const char* name, OsAccess access, OsHandle& handle) {
    SECURITY_ATTRIBUTES security = {};
    security.nLength = sizeof security;
    security.lpSecurityDescriptor = nullptr;
    security.bInheritHandle = TRUE;
    const bool reading = access == OsAccess::Read;
    const HANDLE opened =
        win32Calls.createFileA(name, reading ? GENERIC_READ : GENERIC_WRITE, 0, &security,
                               reading ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == nullptr || opened == INVALID_HANDLE_VALUE) {
        handle = NO_HANDLE;
        const uint32_t error = win32Calls.getLastError();
        // A failure without a reason must still fail the open.
        return error != 0 ? error : OS_ERROR_GEN_FAILURE;
    }
    handle = FromWindowsHandle(opened);
    // Disk files are read ahead; pipes and consoles give what is there now,
    // and are asked for what the channel asks.
    if (reading && win32Calls.getFileType(opened) == FILE_TYPE_DISK) ReadAheadAttach(handle);
    return 0;
}

uint32_t ReadAheadFromHost(OsHandle handle, uint8_t* into, int32_t room, int32_t& got) {
    DWORD read = 0;
    const bool ok = win32Calls.readFile(ToWindowsHandle(handle), into, static_cast<DWORD>(room), &read, nullptr);
    got = ok ? static_cast<int32_t>(read) : 0;
    if (ok) return 0;
    const uint32_t error = win32Calls.getLastError();
    // A failure without a reason must still fail the read.
    return error != 0 ? error : OS_ERROR_READ_FAULT;
}

uint32_t HostRead(OsHandle handle, uint8_t* buffer, int32_t count, int32_t& done) {
    if (ReadAheadServes(handle)) return ReadAheadRead(buffer, count, done);
    DWORD got = 0;
    if (!win32Calls.readFile(ToWindowsHandle(handle), buffer, static_cast<DWORD>(count), &got, nullptr)) {
        done = 0;
        const uint32_t error = win32Calls.getLastError();
        return error != 0 ? error : OS_ERROR_READ_FAULT;
    }
    done = static_cast<int32_t>(got);
    return 0;
}

// A pipe or a file takes the whole count in one call; a device that takes
// part of it is asked again for the rest, and one that takes nothing and
// reports no error cannot take the rest.
uint32_t HostWrite(OsHandle handle, const uint8_t* bytes, int32_t count, int32_t& done) {
    done = 0;
    while (done < count) {
        DWORD written = 0;
        if (!win32Calls.writeFile(ToWindowsHandle(handle), bytes + done, static_cast<DWORD>(count - done), &written,
                                  nullptr)) {
            const uint32_t error = win32Calls.getLastError();
            return error != 0 ? error : OS_ERROR_WRITE_FAULT;
        }
        if (written == 0) return OS_ERROR_WRITE_FAULT;
        done += static_cast<int32_t>(written);
    }
    return 0;
}

void HostClose(OsHandle handle) {
    ReadAheadDetach(handle);
    win32Calls.closeHandle(ToWindowsHandle(handle));
}

bool HostIsCharacterDevice(OsHandle handle) {
    return win32Calls.getFileType(ToWindowsHandle(handle)) == FILE_TYPE_CHAR;
}

}  // namespace korvane
