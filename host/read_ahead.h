// Serves the reads of one disk file from a larger static buffer, so that a
// file costs one system call per 64 KiB instead of one per fill. Each read
// still delivers exactly the bytes a direct read would: as many as asked
// for, fewer only at the end of the file; the end and errors surface at the
// read that needs the bytes past the last ones delivered.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace korvane {

void ReadAheadAttach(OsHandle handle);
void ReadAheadDetach(OsHandle handle);
bool ReadAheadServes(OsHandle handle);
uint32_t ReadAheadRead(uint8_t* buffer, int32_t count, int32_t& done);

// One read of the system into the read-ahead buffer, which each system
// folder provides: 0 and got bytes (0 at the end of the file), or an error
// number and no bytes.
uint32_t ReadAheadFromHost(OsHandle handle, uint8_t* into, int32_t room, int32_t& got);

}  // namespace korvane
