// The standard handles and the five standard channels.
#include "runtime/frame_internal.h"

namespace korvane {
namespace {

constexpr ShortText NO_NAME = {};

// A second channel on a handle that is bound already: the same routines,
// without asking the host again what kind of handle it is.
void BindAlongside(TextChannel& channel, const TextChannel& bound) {
    BindChannel(channel, NO_NAME);
    channel.handle = bound.handle;
    channel.mode = bound.mode;
    channel.closeRoutine = bound.closeRoutine;
    channel.transferRoutine = bound.transferRoutine;
    channel.flushRoutine = bound.flushRoutine;
}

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
    BindAlongside(frameOutput, standardOutput);
    BindAlongside(frameError, standardError);
}

}  // namespace korvane
