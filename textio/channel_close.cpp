/*
 * Closing is skipped while a result code is pending and refused with IO_NOT_OPEN unless the
 * channel is Reading or Writing; otherwise held output is written out, the handle released, and
 * the channel reset to Closed with an empty buffer.
 */
#include "textio/channel_internal.h"

namespace korvane {

void CloseChannel(TextChannel& channel) {
    if (PendingIoCode != 0) return;
    if (channel.mode != ChannelMode::Reading && channel.mode != ChannelMode::Writing) {
        PendingIoCode = IO_NOT_OPEN;
        return;
    }
    // Every step runs even when the last write-out stores a code.
    if (channel.mode == ChannelMode::Writing && channel.transferRoutine != nullptr) {
        channel.transferRoutine(channel);
    }
    // Standard handles are shared process-wide, so they stay open.
    if (!IsStandardHandle(channel.handle) && channel.closeRoutine != nullptr) channel.closeRoutine(channel);
    channel.mode = ChannelMode::Closed;
    channel.position = 0;
    channel.end = 0;
}

void ReleaseHandle(TextChannel& channel) {
    OsClose(channel.handle);
    // NO_HANDLE keeps a later failed open from releasing this handle again.
    channel.handle = NO_HANDLE;
}

}  // namespace korvane
