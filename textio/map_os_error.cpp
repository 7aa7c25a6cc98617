#include "textio/channel_internal.h"

namespace korvane {
namespace {

// The device errors, OS_ERROR_WRITE_PROTECT to OS_ERROR_GEN_FAILURE, become
// codes 150 to 162 in the same order.
constexpr uint16_t FIRST_DEVICE_CODE = 150;

}  // namespace

void MapOsError(uint32_t osError) {
    if (osError >= OS_ERROR_WRITE_PROTECT && osError <= OS_ERROR_GEN_FAILURE) {
        PendingIoCode = static_cast<uint16_t>(FIRST_DEVICE_CODE + (osError - OS_ERROR_WRITE_PROTECT));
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
