// Process-wide values of the run-time frame, all in static storage.
#include "runtime/frame_internal.h"

namespace korvane {

uint32_t ExitStatus = 0;
uint16_t StopNumber = 0;
const void* StopAddress = nullptr;
const void* StopRecord = nullptr;

TextChannel standardInput;
TextChannel standardOutput;
TextChannel standardError;
TextChannel frameOutput;
TextChannel frameError;

PendingFaultList PendingFaults = {};
uint8_t faultConversions = 0;

ProcessLayout processLayout = {};

}  // namespace korvane
