#include "textio/channel_internal.h"

namespace korvane {

// One read of up to a buffer's worth; 0 bytes is the end of input, and every
// later fill asks the host again.
void FillBuffer(TextChannel& channel) {
    channel.end = OsRead(channel.handle, channel.bufferAddress, channel.capacity);
    channel.position = 0;
}

bool PrepareRead(TextChannel& channel) {
    if (PendingIoCode != 0) return false;
    switch (channel.mode) {
        case ChannelMode::Reading:
            if (channel.position >= channel.end && channel.transferRoutine != nullptr) {
                channel.transferRoutine(channel);
            }
            return true;
        case ChannelMode::Writing:
            PendingIoCode = IO_NOT_OPEN_FOR_INPUT;
            return false;
        default:
            PendingIoCode = IO_NOT_OPEN;
            return false;
    }
}

// A line ends at LF, at CR, or at CR LF taken as one, also when the CR ends
// one fill and the LF begins the next. A byte 26 is never passed.
void SkipRestOfLine(TextChannel& channel) {
    if (!PrepareRead(channel)) return;
    if (AtInputEnd(channel)) return;
    for (;;) {
        const uint8_t taken = channel.bufferAddress[channel.position++];
        if (taken == '\n') return;
        if (channel.position >= channel.end) {
            FillBuffer(channel);
            if (channel.position >= channel.end) return;
        }
        if (CTRL_Z_ENDS_INPUT && channel.bufferAddress[channel.position] == CTRL_Z) return;
        if (taken == '\r') {
            if (channel.bufferAddress[channel.position] == '\n') ++channel.position;
            return;
        }
    }
}

void FinishRead(TextChannel& channel) {
    if (channel.flushRoutine != nullptr) channel.flushRoutine(channel);
}

}  // namespace korvane
