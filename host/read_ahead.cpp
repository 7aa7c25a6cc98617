#include "host/read_ahead.h"

#include <cstring>

namespace korvane {
namespace {

constexpr int32_t READ_AHEAD_SIZE = 64 * 1024;

struct ReadAhead {
    OsHandle handle = NO_HANDLE;
    int32_t begin = 0;  // next byte to deliver
    int32_t end = 0;    // bytes held
    // The host ended a read (at the end of the file, or with an error) while
    // bytes were held: the read after them gives that outcome, once.
    bool outcomePending = false;
    uint32_t pendingError = 0;
};

ReadAhead readAhead;
// The buffer has whole pages of its own, apart from the small record.
alignas(4096) uint8_t readAheadData[READ_AHEAD_SIZE];

// Hands the next count held bytes to the reader.
void Deliver(uint8_t* buffer, int32_t count) {
    std::memcpy(buffer, readAheadData + readAhead.begin, static_cast<size_t>(count));
    readAhead.begin += count;
}

}  // namespace

void ReadAheadAttach(OsHandle handle) {
    // One file at a time: a file opened while another is served is read
    // directly, so that the bytes held ahead stay with the file they came from.
    if (readAhead.handle != NO_HANDLE) return;
    readAhead.handle = handle;
    readAhead.begin = 0;
    readAhead.end = 0;
    readAhead.outcomePending = false;
    readAhead.pendingError = 0;
}

void ReadAheadDetach(OsHandle handle) {
    if (readAhead.handle == handle) readAhead.handle = NO_HANDLE;
}

bool ReadAheadServes(OsHandle handle) { return handle != NO_HANDLE && handle == readAhead.handle; }

// Held bytes wait behind an outcome only once they are all delivered, so a
// pending outcome means none are held.
const uint8_t* HostBytesAhead(OsHandle handle, int32_t& count) {
    count = ReadAheadServes(handle) && !readAhead.outcomePending ? readAhead.end - readAhead.begin : 0;
    return readAheadData + readAhead.begin;
}

bool HostTakeAhead(OsHandle handle, uint8_t* buffer, int32_t count) {
    int32_t held;
    HostBytesAhead(handle, held);
    if (count > held) return false;
    Deliver(buffer, count);
    return true;
}

uint32_t ReadAheadRead(uint8_t* buffer, int32_t count, int32_t& done) {
    if (readAhead.outcomePending) {
        readAhead.outcomePending = false;
        done = 0;
        return readAhead.pendingError;
    }
    uint32_t error = 0;
    bool ended = false;
    // Top up until the request can be met whole; a short read that is not
    // the end of the file would otherwise shift every later fill.
    while (readAhead.end - readAhead.begin < count) {
        const int32_t held = readAhead.end - readAhead.begin;
        std::memmove(readAheadData, readAheadData + readAhead.begin, static_cast<size_t>(held));
        readAhead.begin = 0;
        readAhead.end = held;
        int32_t got = 0;
        error = ReadAheadFromHost(readAhead.handle, readAheadData + held, READ_AHEAD_SIZE - held, got);
        if (error != 0 || got == 0) {
            ended = true;
            break;
        }
        readAhead.end += got;
    }
    const int32_t held = readAhead.end - readAhead.begin;
    // Bytes that arrived before the end or an error are delivered first; the
    // end or the error comes back with the read that needs the bytes after
    // them, as a direct read would have met it there. A transient error is
    // not lost by asking again.
    if (ended && held > 0) {
        readAhead.outcomePending = true;
        readAhead.pendingError = error;
        error = 0;
    }
    done = held < count ? held : count;
    Deliver(buffer, done);
    return error;
}

}  // namespace korvane
