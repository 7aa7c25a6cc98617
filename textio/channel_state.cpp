// Process-wide values of the channel layer.
#include "textio/channel_internal.h"

namespace korvane {

uint16_t PendingIoCode = 0;

OsHandle StandardInputHandle = 0;
OsHandle StandardOutputHandle = 0;
OsHandle StandardErrorHandle = 0;

bool IsStandardHandle(OsHandle handle) {
    return handle == StandardInputHandle || handle == StandardOutputHandle || handle == StandardErrorHandle;
}

}  // namespace korvane
