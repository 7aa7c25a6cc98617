// The channel layer's own steps, shared by its files and open to its tests:
// buffers, the routines the slots hold, the host's calls as a channel sees
// them, and the token layer's inner steps. Other folders use textio.h.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "textio/textio.h"

namespace korvane {

// The two fixed settings: a byte 26 ends the input, and lines end in CR LF.
// Nothing turns either; they stay named so that each rule reads as a choice.
inline constexpr bool CTRL_Z_ENDS_INPUT = true;
inline constexpr uint8_t CTRL_Z = 26;
inline constexpr LineEndSequence LINE_END = {2, {'\r', '\n', 0}};

bool IsStandardHandle(OsHandle handle);

bool PrepareRead(TextChannel& channel);
// The position has reached the end of the last fill, or rests on a byte 26.
inline bool AtInputEnd(const TextChannel& channel) {
    if (channel.position >= channel.end) return true;
    return CTRL_Z_ENDS_INPUT && channel.bufferAddress[channel.position] == CTRL_Z;
}
void FillBuffer(TextChannel& channel);
bool PrepareWrite(TextChannel& channel);
void WriteBytes(TextChannel& channel, const uint8_t* bytes, int32_t count);
void WriteBlanks(TextChannel& channel, int32_t count);
void FlushBuffer(TextChannel& channel);

// Routines the slots hold besides FillBuffer and FlushBuffer.
void OpenBoundFile(TextChannel& channel);
void ReleaseHandle(TextChannel& channel);

// The host's calls as the channel sees them.
void OsOpen(TextChannel& channel, OsAccess access);
int32_t OsRead(OsHandle handle, uint8_t* buffer, int32_t count);
int32_t OsWrite(OsHandle handle, const uint8_t* bytes, int32_t count);
void OsClose(OsHandle handle);
void MapOsError(uint32_t osError);

// The token layer's inner steps.
bool ParseIntegerBytes(const uint8_t* text, int32_t length, int bitWidth, int64_t& value);
ShortText FormatInt64(int64_t value);
ShortText FormatUInt32(uint32_t value);

}  // namespace korvane
