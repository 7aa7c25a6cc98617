#include <cstring>

#include "textio/channel_internal.h"

namespace korvane {

// Binding forgets whatever the record held: callers close an open channel
// first, or its held bytes and its handle are lost.
void BindChannel(TextChannel& channel, const ShortText& name) {
    std::memset(&channel, 0, sizeof channel);
    channel.handle = NO_HANDLE;
    channel.mode = ChannelMode::Closed;
    channel.capacity = CHANNEL_BUFFER_SIZE;
    channel.bufferAddress = channel.storage;
    channel.openRoutine = OpenBoundFile;
    channel.lineEnd = LINE_END;
    std::memcpy(channel.name, name.bytes, name.length);  // the NUL comes from the clearing
}

}  // namespace korvane
