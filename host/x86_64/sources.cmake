# x86-64: the fault's registers in each system's record, and the decoders of
# the faults that a Unix-like system reports by their kind of fault only. On
# Windows the frame pointer chains no frame records: the callers come from
# the unwinder.
include(${CMAKE_CURRENT_LIST_DIR}/../x86/sources.cmake)
target_sources(korvane_host PRIVATE x86_64/registers_${KORVANE_SYSTEM}.cpp)
if(KORVANE_TIER STREQUAL "unix")
  target_sources(korvane_host PRIVATE x86_64/privileged_instruction.cpp)
endif()
if(KORVANE_CALLERS STREQUAL "unwinder")
  target_sources(korvane_host PRIVATE x86_64/callers_win32.cpp x86_64/unwind_calls_win32.cpp)
endif()
