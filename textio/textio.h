// Text channels and integer tokens: the program's only way in and out.
//
// No operation here returns an error or throws. A failing operation stores a
// result code in PendingIoCode and returns; every operation that tests the
// code does nothing while it is nonzero. The caller checks and clears it
// after each step.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "textio/short_text.h"

namespace korvane {

inline constexpr int32_t CHANNEL_BUFFER_SIZE = 256;
inline constexpr int32_t MAX_NAME_LENGTH = 255;
inline constexpr int32_t TOKEN_CAPACITY = 255;

enum class ChannelMode : int32_t {
    Closed = 0xD7B0,
    Reading = 0xD7B1,
    Writing = 0xD7B2,
    // Any other value (0 in a record never bound) marks an unbound channel.
};

// Result codes of the channel layer.
inline constexpr uint16_t IO_WRITE_FAILED = 101;
inline constexpr uint16_t IO_NOT_BOUND = 102;
inline constexpr uint16_t IO_NOT_OPEN = 103;
inline constexpr uint16_t IO_NOT_OPEN_FOR_INPUT = 104;
inline constexpr uint16_t IO_NOT_OPEN_FOR_OUTPUT = 105;
inline constexpr uint16_t IO_INVALID_NUMBER = 106;

struct TextChannel;
using ChannelRoutine = void (*)(TextChannel&);

struct LineEndSequence {
    uint8_t length;
    uint8_t bytes[3];
};

// A channel's record lies with its owner, buffer inside; only the channel
// operations change it. The field order is part of the record's contract;
// keep it.
struct TextChannel {
    OsHandle handle;
    ChannelMode mode;
    int32_t capacity;
    int32_t position;  // reading: next byte to take; writing: bytes held
    int32_t end;       // reading: valid bytes from the last fill; else 0
    uint8_t* bufferAddress;
    ChannelRoutine openRoutine;
    ChannelRoutine transferRoutine;
    ChannelRoutine flushRoutine;
    ChannelRoutine closeRoutine;
    char name[MAX_NAME_LENGTH + 1];
    LineEndSequence lineEnd;
    uint8_t storage[CHANNEL_BUFFER_SIZE];
};

// The one pending result code of the process; 0 when nothing failed.
extern uint16_t PendingIoCode;

// The process's standard handles, set at start-up; CloseChannel spares them
// and an empty name opens them.
extern OsHandle StandardInputHandle;
extern OsHandle StandardOutputHandle;
extern OsHandle StandardErrorHandle;

// Channel operations.
void BindChannel(TextChannel& channel, const ShortText& name);
void OpenForReading(TextChannel& channel);
void OpenForWriting(TextChannel& channel);
void CloseChannel(TextChannel& channel);
void SkipRestOfLine(TextChannel& channel);
// Ends the read of one value: a console channel's flush routine runs. A
// real call: the code after the check that precedes it is RunSolver's own,
// so a stop there resolves to RunSolver's line, not to this body.
void FinishRead(TextChannel& channel);
void WriteLineEnd(TextChannel& channel);
void FlushChannel(TextChannel& channel);
// Fills the slots of a channel whose handle and mode (Reading or Writing)
// are set: how a standard channel is bound to a handle already open.
void SetHandleRoutines(TextChannel& channel);
bool IsCharacterDevice(OsHandle handle);

// Integer tokens. A width right-aligns what is written in blanks: korvane
// writes with 0 only, and the width stays as part of the writers' contract,
// which the channel tests hold.
void ReadInt32Token(TextChannel& channel, int32_t& destination);
void ReadInt64Token(TextChannel& channel, int64_t& destination);
// Reads up to most values in a row, as that many ReadInt64Token calls each
// followed by FinishRead would, storing them at last, last - 1, ... (the
// order the solver fills its slots in). Only the values that cannot fail
// and need no fill are read: plain decimal tokens in place in the buffer,
// on a channel with no flush routine and nothing pending. Gives how many
// it read; the next value, if any, is for ReadInt64Token.
int32_t ReadInt64Run(TextChannel& channel, int64_t* last, int32_t most);
void WriteInt64(int32_t width, TextChannel& channel, int64_t value);
void WriteUInt32(int32_t width, TextChannel& channel, uint32_t value);
void WriteText(int32_t width, TextChannel& channel, const ShortText& text);

}  // namespace korvane
