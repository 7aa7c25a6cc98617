#include "textio/textio.h"

namespace korvane {

void MapOsError(uint32_t osError) {
    if (osError >= 19 && osError <= 31) {
        PendingIoCode = static_cast<uint16_t>(osError + 131);  // device errors: 150 to 162
        return;
    }
    switch (osError) {
        case OS_ERROR_SHARING_VIOLATION:
        case OS_ERROR_DIR_NOT_EMPTY:
        case OS_ERROR_ALREADY_EXISTS:
            PendingIoCode = OS_ERROR_ACCESS_DENIED;
            return;
        default:
            PendingIoCode = static_cast<uint16_t>(osError & 0xFFFF);
            return;
    }
}

}  // namespace korvane
