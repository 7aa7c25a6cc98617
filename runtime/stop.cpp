// The stop on a run-time error and the end of every run.
#include "runtime/frame_internal.h"

namespace korvane {

void StopWithRuntimeError(uint16_t number, const void* location, const void* callerRecord) {
    StopNumber = number;
    StopAddress = location;
    StopRecord = callerRecord;
    ExitStatus = number & 0xFFu;
    EndRun();
}

// No code is tested here: a standard output that cannot be written loses the
// report, never the status. Nothing is closed; the standard handles stay
// open for whoever started the process.
void EndRun() {
    if (StopAddress != nullptr) WriteStopReport(frameOutput);
    FlushChannel(standardOutput);
    FlushChannel(standardError);
    FlushChannel(frameOutput);
    FlushChannel(frameError);
    HostReleaseFaults();
    HostExitProcess(ExitStatus);
}

}  // namespace korvane
