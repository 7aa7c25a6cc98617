// How the process entry calls the program's body: CALL_WITH_NULL_FRAME(routine)
// calls routine so that every walk of callers ends at this call, and the
// call's return address lies in the entry itself and names it (a macro for
// that reason). How depends on the processor and the calling convention: the
// build names the processor folder's entry_call_<abi>.h, the ABI being this
// build's column of host/platforms.txt.
#pragma once

#include KORVANE_HOST_ENTRY_CALL
