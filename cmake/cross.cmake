# The toolchain file of every cross build: KORVANE_PLATFORM names the preset
# of a line of host/platforms.txt, which gives the system, the processor,
# Debian's triple of the compilers and binutils, and the emulator that runs
# the programs here. The system's part follows in cmake/cross-<system>.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/../host/platform_record.cmake)
# The checks' test projects read this file again: they get the name too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVANE_PLATFORM)
korvane_platform_find(cross preset "${KORVANE_PLATFORM}")
if(NOT cross_FOUND OR KORVANE_PLATFORM STREQUAL "-")
  message(FATAL_ERROR "host/platforms.txt has no build whose preset is [${KORVANE_PLATFORM}]")
endif()
set(CMAKE_SYSTEM_NAME ${cross_cmake})
string(REGEX REPLACE "\\|.*" "" CMAKE_SYSTEM_PROCESSOR "${cross_processors}")
set(KORVANE_CROSS_TRIPLE ${cross_triple})

# The programs run under the emulator, from ctest and from the tests' own
# child processes alike: one way for all, even where this kernel could run
# them itself (a 32-bit x86 one on most x86-64 kernels).
if(NOT cross_emulator STREQUAL "-")
  find_program(KORVANE_EMULATOR ${cross_emulator})
  if(KORVANE_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVANE_EMULATOR})
  endif()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/cross-${cross_system}.cmake)
