// The thread's own record, whose first part names its stack's bounds.
#pragma once

#include <windows.h>

namespace korvane {

inline const NT_TIB* ThreadBlock() { return reinterpret_cast<const NT_TIB*>(NtCurrentTeb()); }

}  // namespace korvane
