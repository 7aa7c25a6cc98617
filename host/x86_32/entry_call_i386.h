// The entry call of host/entry_call.h on Linux on 32-bit x86 (System V):
// the same call as on 32-bit Windows. Both conventions keep ebx, esi, edi
// and ebp across a call and leave the rest to the callee; Linux wants the
// stack aligned to 16 at the call, which that call already gives.
#pragma once

#include "host/x86_32/entry_call_win32.h"
