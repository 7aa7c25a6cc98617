// The frame record of x86-64: x86's.
#pragma once

#include "host/x86/frame_record.h"
