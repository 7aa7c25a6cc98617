// The entry call of host/entry_call.h on 64-bit Windows. The walk of
// callers ends at the return into the entry, which the unwinder recognises
// by its routine: a plain call does.
#pragma once

#define CALL_WITH_NULL_FRAME(routine) (routine)()
