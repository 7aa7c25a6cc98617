# 32-bit x86: the fault's registers in each system's record, and on a
# Unix-like system the privileged instructions read as 32-bit code.
include(${CMAKE_CURRENT_LIST_DIR}/../x86/sources.cmake)
target_sources(korvane_host PRIVATE x86_32/registers_${KORVANE_SYSTEM}.cpp)
if(KORVANE_TIER STREQUAL "unix")
  target_sources(korvane_host PRIVATE x86_32/privileged_instruction.cpp)
endif()
