# What every cross build for Linux shares (cmake/cross.cmake sets
# KORVANE_CROSS_TRIPLE, Debian's prefix of its compilers and binutils, and
# the emulator).
find_program(CMAKE_C_COMPILER NAMES ${KORVANE_CROSS_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${KORVANE_CROSS_TRIPLE}-g++ REQUIRED)
set(CMAKE_FIND_ROOT_PATH /usr/${KORVANE_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static: the emulator then runs every program as it is, with no -L to the
# cross libc and no loader to find, from ctest and from the tests' own
# child processes alike.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# korvane and its probe too: a plain static program at its fixed address. A
# static PIE linked with -static as well starts without relocating itself
# and crashes before main.
set(KORVANE_STATIC_PIE OFF CACHE BOOL "Link the Linux program as a static position-independent executable")

# The reports' addresses are read back with this machine's addr2line.
find_program(ADDR2LINE_PROGRAM ${KORVANE_CROSS_TRIPLE}-addr2line)
