#include <cstring>

#include "textio/channel_internal.h"

namespace korvane {
namespace {

LineEndSequence LineEndFor(LineEndStyle style) {
    switch (style) {
        case LineEndStyle::Lf: return {1, {10, 0, 0}};
        case LineEndStyle::Cr: return {1, {13, 0, 0}};
        case LineEndStyle::CrLf: break;
    }
    return {2, {13, 10, 0}};
}

}  // namespace

// Binding forgets whatever the record held: callers close an open channel
// first, or its held bytes and its handle are lost.
void BindChannel(TextChannel& channel, const ShortText& name) {
    std::memset(&channel, 0, sizeof channel);
    channel.handle = NO_HANDLE;
    channel.mode = ChannelMode::Closed;
    channel.capacity = CHANNEL_BUFFER_SIZE;
    channel.bufferAddress = channel.storage;
    channel.openRoutine = OpenBoundFile;
    channel.lineEnd = LineEndFor(DEFAULT_LINE_END_STYLE);
    std::memcpy(channel.name, name.bytes, name.length);  // the NUL comes from the clearing
}

}  // namespace korvane
