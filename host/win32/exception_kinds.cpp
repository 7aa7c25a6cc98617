#include "host/win32/exception_kinds.h"

#include "facts/win32_exception_kinds.h"

namespace korvane {

FaultKind KindOfException(uint32_t code) {
    for (const ExceptionKind& entry : EXCEPTION_KINDS) {
        if (entry.code == code) return entry.kind;
    }
    // Error severity (both top bits) is an error of another kind, Ctrl-C
    // included; any lower severity is a notice such as a breakpoint.
    return (code >> 30) == 3 ? FaultKind::Other : FaultKind::Trap;
}

}  // namespace korvane
