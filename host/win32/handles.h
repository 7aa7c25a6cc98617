// Kernel handles carry 32 significant bits on every Windows (the system
// keeps them so for 32-bit processes sharing them), and the program holds
// them in 32 bits. Widening sign-extends, so NO_HANDLE stays
// INVALID_HANDLE_VALUE.
#pragma once

#include <windows.h>

#include "host/host.h"

namespace korvane {

inline HANDLE ToWindowsHandle(OsHandle handle) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
}

inline OsHandle FromWindowsHandle(HANDLE handle) {
    return static_cast<OsHandle>(reinterpret_cast<intptr_t>(handle));
}

}  // namespace korvane
