# 32-bit x86 (Windows only): the fault's registers in the system's record.
include(${CMAKE_CURRENT_LIST_DIR}/../x86/sources.cmake)
target_sources(korvane_host PRIVATE x86_32/registers_${KORVANE_SYSTEM}.cpp)
