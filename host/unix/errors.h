// errno values as the Windows error numbers of the same meaning.
#pragma once

#include <cstdint>

namespace korvane {

enum class PosixCallKind { Open, Read, Write, Other };

// The one table from errno to Windows error numbers. An I/O error reads as
// a read fault on a read and a write fault on a write.
uint32_t WindowsErrorFromErrno(int error, PosixCallKind kind);

}  // namespace korvane
