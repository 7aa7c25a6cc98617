// The channel's view of the host: the empty name stands for the standard
// handles, a broken pipe on a read is the end of input, and every other
// host error becomes a result code through MapOsError.
#include "textio/channel_internal.h"

namespace korvane {

void OsOpen(TextChannel& channel, OsAccess access) {
    channel.handle = NO_HANDLE;
    if (channel.name[0] == '\0') {
        channel.handle = access == OsAccess::Read ? StandardInputHandle : StandardOutputHandle;
        return;
    }
    const uint32_t error = HostOpenFile(channel.name, access, channel.handle);
    if (error != 0) {
        channel.handle = NO_HANDLE;
        MapOsError(error);
    }
}

int32_t OsRead(OsHandle handle, uint8_t* buffer, int32_t count) {
    int32_t done = 0;
    const uint32_t error = HostRead(handle, buffer, count, done);
    if (error != 0 && error != OS_ERROR_BROKEN_PIPE) MapOsError(error);
    return error != 0 ? 0 : done;
}

int32_t OsWrite(OsHandle handle, const uint8_t* bytes, int32_t count) {
    int32_t done = 0;
    const uint32_t error = HostWrite(handle, bytes, count, done);
    if (error != 0) MapOsError(error);
    return done;
}

// A character device is never closed: it may be the console itself.
void OsClose(OsHandle handle) {
    if (!IsCharacterDevice(handle)) HostClose(handle);
}

bool IsCharacterDevice(OsHandle handle) { return HostIsCharacterDevice(handle); }

}  // namespace korvane
