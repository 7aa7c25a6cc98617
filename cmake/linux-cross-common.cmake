# What every cross build for Linux shares; the toolchain file of each
# processor sets CMAKE_SYSTEM_PROCESSOR, KORVANE_CROSS_TRIPLE (Debian's
# prefix of its compilers and binutils) and KORVANE_QEMU_NAME (QEMU's
# user-mode emulator for it), then includes this.
set(CMAKE_SYSTEM_NAME Linux)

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

# The tests run under the emulator, even where this kernel could run the
# program itself (a 32-bit x86 one on most x86-64 kernels): one way for all.
find_program(KORVANE_QEMU ${KORVANE_QEMU_NAME})
if(KORVANE_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVANE_QEMU})
endif()
