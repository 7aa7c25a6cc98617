#include "textio/channel_internal.h"

namespace korvane {
namespace {

void OpenChannel(TextChannel& channel, ChannelMode wanted) {
    if (channel.mode == ChannelMode::Reading || channel.mode == ChannelMode::Writing) {
        CloseChannel(channel);  // the open goes on whatever the close stored
    } else if (channel.mode != ChannelMode::Closed) {
        PendingIoCode = IO_NOT_BOUND;
        return;
    }
    channel.mode = wanted;
    channel.position = 0;
    channel.end = 0;
    if (channel.openRoutine != nullptr) channel.openRoutine(channel);
    if (PendingIoCode != 0) {
        // When the close before the open failed, the new handle would be
        // left behind by a Closed channel that nothing closes again.
        if (channel.handle != NO_HANDLE && !IsStandardHandle(channel.handle)) ReleaseHandle(channel);
        channel.mode = ChannelMode::Closed;
    }
}

}  // namespace

void OpenForReading(TextChannel& channel) {
    if (PendingIoCode != 0) return;
    OpenChannel(channel, ChannelMode::Reading);
}

void OpenForWriting(TextChannel& channel) {
    if (PendingIoCode != 0) return;
    OpenChannel(channel, ChannelMode::Writing);
}

void OpenBoundFile(TextChannel& channel) {
    OsOpen(channel, channel.mode == ChannelMode::Writing ? OsAccess::Write : OsAccess::Read);
    SetHandleRoutines(channel);
}

void SetHandleRoutines(TextChannel& channel) {
    channel.closeRoutine = ReleaseHandle;
    channel.flushRoutine = nullptr;
    if (channel.mode != ChannelMode::Writing) {
        channel.transferRoutine = FillBuffer;
        return;
    }
    channel.transferRoutine = FlushBuffer;
    // A console shows each line as it ends. A handle that failed to open is
    // not asked.
    if (PendingIoCode == 0 && IsCharacterDevice(channel.handle)) channel.flushRoutine = FlushBuffer;
}

}  // namespace korvane
