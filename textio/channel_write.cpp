#include <cstring>

#include "textio/channel_internal.h"

namespace korvane {
namespace {

// Fills the buffer from produce(destination, count) and writes it out
// whenever more bytes remain than it has room for. A full buffer stays until
// the next byte, a flush or the close. The pending code is not tested: after
// a failed write-out the rest of the run still passes through the buffer.
template <typename Produce>
void PutBytes(TextChannel& channel, int32_t count, Produce produce) {
    int32_t room = channel.capacity - channel.position;
    while (count > room) {
        produce(channel.bufferAddress + channel.position, room);
        channel.position += room;
        if (channel.transferRoutine != nullptr) channel.transferRoutine(channel);
        count -= room;
        room = channel.capacity - channel.position;
    }
    if (count <= 0) return;
    produce(channel.bufferAddress + channel.position, count);
    channel.position += count;
}

}  // namespace

bool PrepareWrite(TextChannel& channel) {
    if (PendingIoCode != 0) return false;
    switch (channel.mode) {
        case ChannelMode::Writing:
            return true;
        case ChannelMode::Reading:
            PendingIoCode = IO_NOT_OPEN_FOR_OUTPUT;
            return false;
        default:
            PendingIoCode = IO_NOT_OPEN;
            return false;
    }
}

void WriteBytes(TextChannel& channel, const uint8_t* bytes, int32_t count) {
    PutBytes(channel, count, [&bytes](uint8_t* destination, int32_t run) {
        std::memcpy(destination, bytes, static_cast<size_t>(run));
        bytes += run;
    });
}

void WriteBlanks(TextChannel& channel, int32_t count) {
    PutBytes(channel, count, [](uint8_t* destination, int32_t run) {
        std::memset(destination, ' ', static_cast<size_t>(run));
    });
}

void WriteLineEnd(TextChannel& channel) {
    if (!PrepareWrite(channel)) return;
    WriteBytes(channel, channel.lineEnd.bytes, channel.lineEnd.length);
    if (channel.flushRoutine != nullptr) channel.flushRoutine(channel);
}

void FlushChannel(TextChannel& channel) {
    if (PendingIoCode != 0) return;
    switch (channel.mode) {
        case ChannelMode::Writing:
            if (channel.transferRoutine != nullptr) channel.transferRoutine(channel);
            return;
        case ChannelMode::Reading:
            PendingIoCode = IO_NOT_OPEN_FOR_OUTPUT;
            return;
        default:
            PendingIoCode = IO_NOT_OPEN;
            return;
    }
}

// A refused write and a short write both end as 101; the held bytes are gone
// either way.
void FlushBuffer(TextChannel& channel) {
    if (channel.position == 0) return;
    const int32_t written = OsWrite(channel.handle, channel.bufferAddress, channel.position);
    if (written != channel.position) PendingIoCode = IO_WRITE_FAILED;
    channel.position = 0;
}

}  // namespace korvane
