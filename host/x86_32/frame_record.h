// The frame record of 32-bit x86: x86's.
#pragma once

#include "host/x86/frame_record.h"
