// The standard handles and the five standard channels.
#include "runtime/frame_internal.h"

namespace korvane {
namespace {

constexpr ShortText NO_NAME = {};

}  // namespace

// The handle is open already: nothing is opened and no code is set.
void BindStandardChannel(TextChannel& channel, ChannelMode mode, OsHandle handle) {
    BindChannel(channel, NO_NAME);
    channel.handle = handle;
    channel.mode = mode;
    SetHandleRoutines(channel);
}

void InitRuntime() {
    // No code is pending while the standard channels are bound.
    PendingIoCode = 0;
    // A missing handle is used like any other: it shows only as output that
    // never arrives.
    StandardInputHandle = HostStandardHandle(0);
    StandardOutputHandle = HostStandardHandle(1);
    StandardErrorHandle = HostStandardHandle(2);
    BindStandardChannel(standardInput, ChannelMode::Reading, StandardInputHandle);
    BindStandardChannel(standardOutput, ChannelMode::Writing, StandardOutputHandle);
    BindStandardChannel(standardError, ChannelMode::Writing, StandardErrorHandle);
    BindStandardChannel(frameOutput, ChannelMode::Writing, StandardOutputHandle);
    BindStandardChannel(frameError, ChannelMode::Writing, StandardErrorHandle);
}

}  // namespace korvane
